// Checked calls from the game to whatever back end is installed.
#include "platform/services/Services.h"

#include <cstdio>
#include <string>

namespace svc {
namespace {
// Holds bare pointers and owns nothing, so each installed service must outlive its time in this
// set.
Services g_services;
InputState g_input;

// A back end without a service still answers: logged once per service, never a crash.
Status unsupported(const char* what) {
    static std::vector<std::string> said;
    const std::string line = std::string("unsupported on this back end: ") + what;
    for (auto& s : said)
        if (s == what) return base::fail(Code::Unsupported, line);
    // Remembered even when no log is installed, so a log that arrives later does not get the line
    // for this service.
    said.emplace_back(what);
    if (g_services.log) g_services.log->write(line);
    return base::fail(Code::Unsupported, line);
}
} // namespace

void install(const Services& services) {
    g_services = services;
}
// The old set is copied before install overwrites it. Nested scopes must therefore end in reverse
// order, or an outer set comes back too early.
ScopedServices::ScopedServices(const Services& services) : previous_(g_services) {
    install(services);
    // Cleared so that a pointer or key held under the previous set does not count as held under
    // this one.
    g_input = {};
}
ScopedServices::~ScopedServices() {
    install(previous_);
    g_input = {};
}

// Refers to the live set, so what the caller sees through it changes with the next install.
const Services& installed() {
    return g_services;
}
InputState& mutableInput() {
    return g_input;
}
const InputState& input() {
    return g_input;
}

void log(std::string_view line) {
    // The fallback prints by length, since a string_view need not end in a null byte.
    if (g_services.log)
        g_services.log->write(line);
    else
        std::fprintf(stderr, "%.*s\n", int(line.size()), line.data());
}

int randomRange(int low, int high) {
    // An empty range answers without drawing, so it does not advance the random sequence.
    if (high <= low) return low;
    if (!g_services.random) return low;
    int v = g_services.random->range(low, high);
    // A scripted sequence can hold values outside the range. For [0, 6), a 9 becomes 5 and a -1
    // becomes 0.
    return v < low ? low : (v >= high ? high - 1 : v);
}

Status playSound(const Sound& sound) {
    if (!g_services.audio) return unsupported("audio");
    return g_services.audio->play(sound);
}

Status vibrate(int milliseconds) {
    // Checked before the service, so a bad length is Failed even on a back end without vibration.
    if (milliseconds <= 0)
        return base::fail(Code::Failed, "no vibration of " + std::to_string(milliseconds) + " ms");
    if (!g_services.haptics) return unsupported("vibration");
    return g_services.haptics->vibrate(milliseconds);
}

bool prefersReducedMotion() {
    return g_services.preferences && g_services.preferences->reducedMotion();
}

Status openUrl(std::string_view url) {
    if (url.empty()) return base::fail(Code::Failed, "no address to open");
    if (!g_services.links) return unsupported("links");
    return g_services.links->open(url);
}

Status share(const ShareRequest& request) {
    if (!g_services.share) return unsupported("share sheet");
    return g_services.share->show(request);
}

void quit() {
    if (!g_services.app) {
        (void)unsupported("quit");
        return;
    }
    g_services.app->quit();
}

bool canQuit() {
    return g_services.app && g_services.app->canQuit();
}

Status keepScreenAwake(bool on) {
    // Nothing logged: the screen dims as usual.
    if (!g_services.keepAwake) return base::fail(Code::Unsupported, "no keep-awake on this back end");
    return g_services.keepAwake->keepAwake(on);
}

base::FileSystem* files() {
    return g_services.files;
}

std::string dataDir() {
    return g_services.paths ? g_services.paths->dataDir() : std::string(".");
}
std::string cacheDir() {
    return g_services.paths ? g_services.paths->cacheDir() : std::string(".");
}

Status writeFramePicture(const std::string& path, const gfx::Framebuffer& frame) {
    if (!g_services.pictures) return unsupported("PNG pictures");
    return g_services.pictures->writeFrame(path, frame);
}

std::string joinPath(std::string_view dir, std::string_view name) {
    std::string out(dir);
    // "saves" and "a" give "saves/a", "saves/" gives the same, and an empty directory leaves the
    // name alone, without a leading slash.
    if (!out.empty() && out.back() != '/') out += '/';
    out += name;
    return out;
}

} // namespace svc

#include <chrono>

#include "platform/services/PortableRandom.h"

// Two words from the device and the low 32 bits of the clock are mixed by seed_seq into one word.
uint32_t svc::PortableRandom::systemSeed() {
    std::random_device device;
    std::seed_seq seq{device(), device(),
                      uint32_t(std::chrono::steady_clock::now().time_since_epoch().count())};
    uint32_t seed;
    // The range is exactly one word long, so this call is what gives seed its value.
    seq.generate(&seed, &seed + 1);
    return seed;
}
