// Headless services: everything the game asks of the platform is written down.
#include "platform/headless/HeadlessBackend.h"

#include <cstdio>
#include <filesystem>

namespace headless {

// Stands in for the platform by handing itself, its seeded random source and its picture loader to
// the game as services, then observing the engine. Sounds, vibrations, links, shares, quit
// requests and loaded screens all become text lines through effect(), while log lines go through
// write(). Calls that record an effect report success, since nothing real is attempted.
Backend::Backend(const Options& options) : options_(options), random_(options.seed) {
    if (!options_.logFile.empty()) logOut_.open(options_.logFile, std::ios::binary);
    if (!options_.effectsFile.empty()) effectsOut_.open(options_.effectsFile, std::ios::binary);
    // The error_code overload keeps a directory that cannot be made from throwing out of the
    // constructor.
    std::error_code ec;
    if (!options_.saveDir.empty()) std::filesystem::create_directories(options_.saveDir, ec);
    if (!options_.cacheDir.empty()) std::filesystem::create_directories(options_.cacheDir, ec);
    svc::Services s;
    s.log = this;
    s.random = &random_;
    s.audio = this;
    s.haptics = this;
    s.preferences = this;
    s.links = this;
    s.share = this;
    s.app = this;
    s.paths = this;
    s.pictures = &pictures_;
    services_.emplace(s);
    engine_.setObserver(this);
    engine_.setPixelSize(options_.width, options_.height);
}

Backend::~Backend() {
    // The records and their streams are declared after engine_, so they are destroyed before it;
    // detaching first keeps a late screenLoaded() from reaching them.
    engine_.setObserver(nullptr);
    services_.reset();
}

void Backend::write(std::string_view line) {
    // keepRecords governs only the copy in memory; file and stderr output continue without it.
    if (options_.keepRecords) log_.emplace_back(line);
    if (logOut_) logOut_ << line << '\n' << std::flush;
    if (options_.echoLog) std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

void Backend::effect(const std::string& line) {
    if (options_.keepRecords) effects_.push_back(line);
    if (effectsOut_) effectsOut_ << line << '\n' << std::flush;
}

svc::Status Backend::play(const svc::Sound& sound) {
    effect("sound " + sound.name);
    return {};
}

svc::Status Backend::vibrate(int milliseconds) {
    if (!options_.canVibrate) return base::fail(base::Code::Unsupported, "no vibrator on this device");
    effect("vibrate " + std::to_string(milliseconds));
    return {};
}

svc::Status Backend::open(std::string_view url) {
    effect("open " + std::string(url));
    return {};
}

svc::Status Backend::show(const svc::ShareRequest& request) {
    if (options_.keepRecords) shares_.push_back(request);
    std::string files;
    // Names are joined with semicolons: "a.png" and "b.png" give "a.png;b.png".
    for (auto& f : request.files)
        files += (files.empty() ? "" : ";") + f;
    effect("share file=" + files + " subject=" + request.subject + " text=" + request.text);
    return {};
}

void Backend::quit() {
    quit_ = true;
    effect("quit");
}

void Backend::screenLoaded(const std::string& name) {
    effect("screen " + name);
}

} // namespace headless
