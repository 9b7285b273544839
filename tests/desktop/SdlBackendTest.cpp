// The desktop back end's parts that need no window: event translation, the address and path
// rules, the random mapping, and the audio queue on SDL's dummy driver (or on no driver at all).
#include <gtest/gtest.h>

#include <optional>

#include <cstdlib>
#include <filesystem>

#include "platform/headless/HeadlessBackend.h"
#include "platform/sdl/SdlBackend.h"

namespace {

// Keeps log output in memory so that tests can assert on it. `count` returns how many lines
// contain `part`, so a line that holds it twice still counts once.
struct Lines : svc::Log {
    std::vector<std::string> lines;
    void write(std::string_view line) override { lines.emplace_back(line); }
    int count(std::string_view part) const {
        int n = 0;
        for (auto& l : lines)
            n += l.find(part) != std::string::npos;
        return n;
    }
};

// Fills one member of the event union, picked by `type`: motion events take the position and
// `which`, and `button` is dropped for them. Passing SDL_TOUCH_MOUSEID as `which` marks the event
// as SDL's mouse copy of a touch.
SDL_Event mouse(Uint32 type, int x, int y, Uint8 button = SDL_BUTTON_LEFT, Uint32 which = 0) {
    SDL_Event e{};
    e.type = type;
    if (type == SDL_MOUSEMOTION) {
        e.motion.x = x;
        e.motion.y = y;
        e.motion.which = which;
    } else {
        e.button.x = x;
        e.button.y = y;
        e.button.button = button;
        e.button.which = which;
    }
    return e;
}

// `x` and `y` are fractions of the window from 0 to 1, not points. The default touch device 1
// differs from SDL_MOUSE_TOUCHID, the id SDL gives to touches made from the mouse.
SDL_Event finger(Uint32 type, SDL_FingerID id, float x, float y, SDL_TouchID touch = 1) {
    SDL_Event e{};
    e.type = type;
    e.tfinger.touchId = touch;
    e.tfinger.fingerId = id;
    e.tfinger.x = x;
    e.tfinger.y = y;
    return e;
}

// A non-zero `repeat` stands for the automatic repeat of a key that is held down.
SDL_Event key(Uint32 type, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event e{};
    e.type = type;
    e.key.keysym.sym = sym;
    e.key.repeat = repeat;
    return e;
}

SDL_Event text(const char* utf8) {
    SDL_Event e{};
    e.type = SDL_TEXTINPUT;
    // The event holds a fixed array, not a pointer, so the text is copied in, cut to fit if too
    // long and always terminated.
    SDL_strlcpy(e.text.text, utf8, sizeof e.text.text);
    return e;
}

// Window events share one type; what happened is told by the sub-event in `window.event`.
SDL_Event windowEvent(Uint8 which) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = which;
    return e;
}

// A 1080 x 2400 pixel screen shown in a 540 x 1200 point window (a HiDPI screen at 2x):
// buttons L and R share the top half, the name field fills the bottom half.
struct Screen {
    using EventResult = sdl::EventResult;
    eng::Engine engine;
    sdl::EventPump pump;
    // Filled by the handlers in the order they run, so comparing whole vectors checks order and
    // number as well as content.
    std::vector<std::string> taps, ended;
    std::shared_ptr<ui::TextField> field;

    // The handlers registered here capture `this`, so a Screen must stay where it was built: a
    // copied or moved one would have handlers writing to the old object.
    Screen() {
        engine.setDrawing(false);
        engine.setPixelSize(1080, 2400);
        engine.registerScreen("Pads", [this](eng::Scene& s) {
            // The first four numbers are fractions of the parent. On 1080 x 2400 pixels, L covers
            // x 0 to 540 and R x 540 to 1080, both down to y 1200, where the name field begins.
            auto l = s.widget<ui::Button>(s.root(), "L", ui::Placement{0, 0, 0.5f, 0.5f, 0, 0, 0, 0});
            auto r = s.widget<ui::Button>(s.root(), "R", ui::Placement{0.5f, 0, 1, 0.5f, 0, 0, 0, 0});
            l->addAuthoredHandler([this] { taps.push_back("L"); });
            r->addAuthoredHandler([this] { taps.push_back("R"); });
            field = s.widget<ui::TextField>(s.root(), "name", ui::Placement{0, 0.5f, 1, 1, 0, 0, 0, 0});
            field->onEndEdit([this](const std::string& t) { ended.push_back(t); });
        });
        engine.loadScreen("Pads");
        // Two pixels per point on both axes, then the drawable size, matching the engine's pixel
        // size above. Mouse positions need the scale and finger fractions the size.
        pump.setGeometry({2, 2, 1080, 2400});
    }
    // Runs a frame after the event so that its effects can be checked at once. The result is what
    // the pump answered, taken before that frame.
    EventResult feed(const SDL_Event& e) {
        auto r = pump.handle(e, engine);
        engine.frame(0);
        return r;
    }
};

} // namespace

// Finger cases work in fractions: (0.75, 0.1) is pixel (810, 240), on R, and (0.25, 0.1) is (270,
// 240), on L. In the drag case the press is at pixel x 800 on R and the release at x 200 on L, and
// neither button may fire.
TEST(SdlEvents, PointerInputLandsOnTheRightControl) {
    const Uint32 D = SDL_MOUSEBUTTONDOWN, U = SDL_MOUSEBUTTONUP, FD = SDL_FINGERDOWN, FU = SDL_FINGERUP;
    struct Case {
        const char* what;
        std::vector<SDL_Event> events;
        std::vector<std::string> taps;
    } cases[] = {
        // (400, 300) points is (800, 600) pixels: R. Unscaled it would be L.
        {"mouse points scale to drawable pixels", {mouse(D, 400, 300), mouse(U, 400, 300)}, {"R"}},
        {"a drag off the control is no tap",
         {mouse(D, 400, 300), mouse(SDL_MOUSEMOTION, 100, 300), mouse(U, 100, 300)},
         {}},
        {"mouse copies of touches are ignored",
         {mouse(D, 400, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID),
          mouse(U, 400, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID)},
         {}},
        {"other buttons are ignored",
         {mouse(D, 400, 300, SDL_BUTTON_RIGHT), mouse(U, 400, 300, SDL_BUTTON_RIGHT)},
         {}},
        {"finger positions are fractions of the drawable",
         {finger(FD, 7, 0.75f, 0.1f), finger(FU, 7, 0.75f, 0.1f)},
         {"R"}},
        {"a second finger neither presses nor releases",
         {finger(FD, 1, 0.25f, 0.1f), finger(FD, 2, 0.75f, 0.1f), finger(FU, 2, 0.75f, 0.1f),
          finger(FU, 1, 0.25f, 0.1f)},
         {"L"}},
        {"touch copies of the mouse are ignored",
         {finger(FD, 1, 0.75f, 0.1f, SDL_MOUSE_TOUCHID), finger(FU, 1, 0.75f, 0.1f, SDL_MOUSE_TOUCHID)},
         {}},
        {"mouse and finger one after the other",
         {finger(FD, 3, 0.25f, 0.1f), finger(FU, 3, 0.25f, 0.1f), mouse(D, 400, 300), mouse(U, 400, 300)},
         {"L", "R"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A new screen for each case, so a finger or button left down by one case cannot change
        // the next.
        Screen s;
        for (auto& e : c.events)
            s.feed(e);
        EXPECT_EQ(s.taps, c.taps);
    }
}

// SDL drops the mouse's motion while it is ignored: hovering wakes no loop, and a press lets motion
// through until its release (a finger's mouse copy or another button changes nothing).
TEST(SdlEvents, OnlyDragsLetMouseMotionThrough) {
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_EVENTS), 0);
    Screen s;
    s.pump.start();
    // SDL_QUERY reads the state without changing it. The state belongs to SDL, not to the pump,
    // and motion is enabled by default, so the first check would fail if the pump had not switched
    // it off.
    auto motion = [] { return SDL_EventState(SDL_MOUSEMOTION, SDL_QUERY) == SDL_ENABLE; };
    EXPECT_FALSE(motion());
    // The steps share one screen and build on each other: the release only has something to switch
    // off because the left press before it let motion through.
    struct Step {
        SDL_Event event;
        bool motion;
    } steps[] = {
        {mouse(SDL_MOUSEBUTTONDOWN, 400, 300, SDL_BUTTON_RIGHT), false},
        {mouse(SDL_MOUSEBUTTONDOWN, 400, 300, SDL_BUTTON_LEFT, SDL_TOUCH_MOUSEID), false},
        {mouse(SDL_MOUSEBUTTONDOWN, 400, 300), true},
        {mouse(SDL_MOUSEMOTION, 100, 300), true},
        {mouse(SDL_MOUSEBUTTONUP, 100, 300), false},
    };
    for (auto& step : steps) {
        // Events go straight to the pump and not through SDL's queue, so the motion step arrives
        // whatever the state is. The test observes the switch, not SDL's filtering.
        s.feed(step.event);
        EXPECT_EQ(motion(), step.motion) << "after event " << step.event.type;
    }
    EXPECT_TRUE(s.taps.empty()); // the held press slid off R onto L
    SDL_QuitSubSystem(SDL_INIT_EVENTS);
}

// The wheel scrolls what lies under the mouse: one notch is 48 points, toward the user shows what lies
// further down, a flipped wheel the other way.
TEST(SdlEvents, WheelScrollsTheContainerUnderTheMouse) {
    eng::Engine engine;
    engine.setDrawing(false);
    engine.setPixelSize(1080, 2400);
    // Set when the screen is built by `loadScreen`. It is a plain pointer that owns nothing, so it
    // is good only while the scene keeps the widget.
    ui::Element* list = nullptr;
    engine.registerScreen("List", [&](eng::Scene& s) {
        // The list shows 1200 pixels of a 3000 pixel content, which leaves 1800 to scroll, far
        // more than the 96 used below.
        auto l = s.widget<ui::Element>(s.root(), "list", ui::Placement::box(0, 0, 1080, 1200));
        l->setScrolls(true);
        s.widget<ui::Element>(*l, "content", ui::Placement::box(0, 0, 1080, 3000));
        list = l.get();
    });
    engine.loadScreen("List");
    sdl::EventPump pump;
    pump.setGeometry({2, 2, 1080, 2400});
    auto wheel = [&](int x, int y, float notches, Uint32 direction = SDL_MOUSEWHEEL_NORMAL) {
        SDL_Event e{};
        e.type = SDL_MOUSEWHEEL;
        // Only the precise amount is filled in; the whole-notch field stays 0, so the pump has to
        // read this one.
        e.wheel.preciseY = notches;
        e.wheel.direction = direction;
        e.wheel.mouseX = x;
        e.wheel.mouseY = y;
        pump.handle(e, engine);
        engine.frame(0);
    };
    // A huge step back puts the list at its top, the offset 0 from which the numbers below are
    // counted.
    list->scrollBy(-1e9f);
    wheel(100, 100, -1);
    EXPECT_FLOAT_EQ(list->scrollY(), 96); // two pixels a point
    // The same -1 notch with the flipped direction scrolls back the 96 pixels of the step before.
    wheel(100, 100, -1, SDL_MOUSEWHEEL_FLIPPED);
    EXPECT_FLOAT_EQ(list->scrollY(), 0);
    // Mouse positions are in points here too: y 900 is pixel 1800, past the list's lower edge at
    // 1200.
    wheel(100, 900, -1); // below the list
    EXPECT_FLOAT_EQ(list->scrollY(), 0);
}

TEST(SdlEvents, TypingIntoTheNameField) {
    Screen s;
    s.feed(text("ignored")); // no field has focus yet
    // Point (270, 900) is pixel (540, 1800), inside the name field, and a full press and release
    // there gives it focus.
    s.feed(mouse(SDL_MOUSEBUTTONDOWN, 270, 900));
    s.feed(mouse(SDL_MOUSEBUTTONUP, 270, 900));
    // Stops the test if focus is missing, since all the typing below depends on it.
    ASSERT_EQ(s.engine.focusedField(), s.field);
    s.feed(text("Chlo"));
    s.feed(text("e"));
    // Takes the "e" off "Chloe" again, leaving "Chlo" for the accented letter.
    s.feed(key(SDL_KEYDOWN, SDLK_BACKSPACE));
    s.feed(text("\xC3\xA9"));         // é arrives as text, never as a key
    s.feed(key(SDL_KEYDOWN, SDLK_a)); // plain keys type nothing by themselves
    s.feed(key(SDL_KEYDOWN, SDLK_RETURN));
    // A repeat of the held Return must not report a second end of editing: `ended` is expected to
    // hold one entry.
    s.feed(key(SDL_KEYDOWN, SDLK_RETURN, 1));
    s.feed(key(SDL_KEYUP, SDLK_RETURN));
    EXPECT_EQ(s.ended, std::vector<std::string>{"Chloé"});
    EXPECT_FALSE(s.engine.focusedField());
    EXPECT_FALSE(svc::input().returnHeld);

    // The keypad's Enter ends editing too, and holds Return until it is released.
    s.feed(mouse(SDL_MOUSEBUTTONDOWN, 270, 900));
    s.feed(mouse(SDL_MOUSEBUTTONUP, 270, 900));
    s.feed(text("!"));
    s.feed(key(SDL_KEYDOWN, SDLK_KP_ENTER));
    EXPECT_TRUE(svc::input().returnHeld);
    s.feed(key(SDL_KEYUP, SDLK_KP_ENTER));
    EXPECT_FALSE(svc::input().returnHeld);
    // Going back into the field keeps its text, so "!" is added to "Chloé" instead of replacing
    // it.
    EXPECT_EQ(s.ended, (std::vector<std::string>{"Chloé", "Chloé!"}));
}

TEST(SdlEvents, WindowEventsAskTheLoop) {
    struct Case {
        SDL_Event event;
        bool quit, resized, exposed;
        // Three answers: true asks for a pause, false for going on, and none means the event says
        // nothing about it, so the loop should keep the state it has.
        std::optional<bool> paused;
    } cases[] = {
        {windowEvent(SDL_WINDOWEVENT_HIDDEN), false, false, false, true},
        {windowEvent(SDL_WINDOWEVENT_MINIMIZED), false, false, false, true},
        {windowEvent(SDL_WINDOWEVENT_SHOWN), false, false, false, false},
        {windowEvent(SDL_WINDOWEVENT_RESTORED), false, false, false, false},
        // Another window taking the keyboard leaves ours visible: the countdown goes on.
        {windowEvent(SDL_WINDOWEVENT_FOCUS_LOST), false, false, false, std::nullopt},
        {windowEvent(SDL_WINDOWEVENT_SIZE_CHANGED), false, true, false, std::nullopt},
        {windowEvent(SDL_WINDOWEVENT_EXPOSED), false, false, true, std::nullopt},
        {windowEvent(SDL_WINDOWEVENT_CLOSE), true, false, false, std::nullopt},
        {SDL_Event{SDL_QUIT}, true, false, false, std::nullopt},
        {SDL_Event{SDL_APP_DIDENTERBACKGROUND}, false, false, false, true},
        {SDL_Event{SDL_APP_DIDENTERFOREGROUND}, false, false, false, false},
    };
    for (auto& c : cases) {
        // Names the failing row by its sub-event for window events and by its type for the others,
        // as window events would all show the same type.
        SCOPED_TRACE(int(c.event.type == SDL_WINDOWEVENT ? c.event.window.event : c.event.type));
        Screen s;
        auto r = s.feed(c.event);
        EXPECT_EQ(r.quit, c.quit);
        EXPECT_EQ(r.resized, c.resized);
        EXPECT_EQ(r.exposed, c.exposed);
        EXPECT_EQ(r.paused, c.paused);
    }
}

// The rows pin down the rule: http or https in upper or lower case, a host right after the two
// slashes, and no space or line break anywhere.
TEST(SdlLinks, OnlyWebAddressesOpen) {
    struct Case {
        const char* url;
        bool web;
    } cases[] = {
        {"https://discord.gg/abc", true},         {"http://example.org", true},
        {"HTTPS://Example.org/Path?q=1#x", true}, {"https://", false},
        {"https:///etc/passwd", false},           {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},           {"httpx://example.org", false},
        {"mailto:someone@example.org", false},    {"example.org", false},
        {" https://example.org", false},          {"https://example.org/a b", false},
        {"https://example.org/\n--help", false},  {"", false},
    };
    for (auto& c : cases)
        EXPECT_EQ(sdl::isWebAddress(c.url), c.web) << c.url;

    Lines log;
    sdl::Links links(log);
    // `open` applies the same rule: another scheme comes back as Failed and leaves one line in the
    // log.
    EXPECT_TRUE(links.open("file:///etc/passwd").failedWith(svc::Code::Failed));
    EXPECT_EQ(log.count("refused"), 1);
}

// Slashes and plain characters such as - _ . ~ stay, and other bytes become % and two hex digits.
// é is two bytes in UTF-8, hence %C3%A9. Left as they are, # and ? would end the path part of the
// address, and % would start an escape.
TEST(SdlShare, PictureAddressesAreEncoded) {
    struct Case {
        const char* path;
        const char* url;
    } cases[] = {
        {"/home/ana/.cache/brindel/shared img.png", "file:///home/ana/.cache/brindel/shared%20img.png"},
        {"/home/zoé/a#b?c%d.png", "file:///home/zo%C3%A9/a%23b%3Fc%25d.png"},
        {"/home/ana/plain-name_1.~png", "file:///home/ana/plain-name_1.~png"},
    };
    for (auto& c : cases)
        EXPECT_EQ(sdl::fileUrl(c.path), c.url);
}

// An absolute XDG value wins, then `.cache` under an absolute home; with neither there is no base.
// A trailing slash is dropped so that joining a folder name does not double it.
TEST(SdlFiles, CacheFolderFollowsXdg) {
    struct Case {
        const char* xdg;
        const char* home;
        const char* base;
    } cases[] = {
        {"/var/cache/ana", "/home/ana", "/var/cache/ana"},
        {"/var/cache/ana/", "/home/ana", "/var/cache/ana"},
        {nullptr, "/home/ana", "/home/ana/.cache"},
        {"", "/home/ana/", "/home/ana/.cache"},
        {"relative/cache", "/home/ana", "/home/ana/.cache"}, // relative XDG values are ignored
        {nullptr, nullptr, ""},
        {"cache", "home", ""},
    };
    for (auto& c : cases)
        EXPECT_EQ(sdl::xdgCacheBase(c.xdg, c.home), c.base)
            << (c.xdg ? c.xdg : "(unset)") << " " << (c.home ? c.home : "(unset)");
}

TEST(SdlFiles, FoldersAreMadeWhereTheyBelong) {
    namespace fs = std::filesystem;
    // The process id keeps test runs going on at the same time apart; the removal clears what an
    // earlier process with the same id may have left.
    fs::path root = fs::temp_directory_path() / ("brindel-sdl-files-" + std::to_string(::getpid()));
    fs::remove_all(root);
    std::string cache = (root / "xdg-cache").string();
    // Set before Paths is made, so that the cache folder lands under the test's root and not in
    // the user's own cache.
    ASSERT_EQ(::setenv("XDG_CACHE_HOME", cache.c_str(), 1), 0);
    Lines log;
    // Two missing levels and a trailing slash: both folders have to be created, and `dataDir` must
    // give the path back without the slash.
    sdl::Paths paths(log, (root / "saves" / "nested").string() + "/");
    EXPECT_EQ(paths.dataDir(), (root / "saves" / "nested").string());
    EXPECT_EQ(paths.cacheDir(), cache + "/brindel");
    EXPECT_TRUE(fs::is_directory(paths.dataDir()));
    EXPECT_TRUE(fs::is_directory(paths.cacheDir()));
    // Creating the folders is ordinary work and must log nothing.
    EXPECT_TRUE(log.lines.empty());
    ::unsetenv("XDG_CACHE_HOME");
    fs::remove_all(root);
}

TEST(SdlAudio, QueuesOnADeviceAndGoesOnWithout) {
    // Each sound has a tenth of its rate in samples, which keeps the waits below short. The two
    // rates differ so that switching between them is tested.
    svc::Sound beep{"beep", 44100, std::vector<float>(4410, 0.25f)};
    svc::Sound low{"low", 22050, std::vector<float>(2205, -0.25f)};
    // A rate of 0 cannot be played. It is expected to fail with Failed on both drivers, so the
    // sound is judged apart from whether a device exists.
    svc::Sound broken{"broken", 0, {0.f}};
    struct Case {
        const char* driver;
        std::optional<svc::Code> beep, low; // none: played
        int saidUnavailable;
    } cases[] = {
        {"dummy", std::nullopt, std::nullopt, 0},
        {"brindel-no-such-driver", svc::Code::Unsupported, svc::Code::Unsupported, 1},
    };
    // Turns a status into the form the table uses, none for success, so that one comparison covers
    // both outcomes.
    auto codeOf = [](const svc::Status& s) { return s.ok() ? std::nullopt : std::optional(s.error().code); };
    for (auto& c : cases) {
        SCOPED_TRACE(c.driver);
        // SDL reads this variable when its audio starts, so it must be set before `start`.
        ASSERT_EQ(::setenv("SDL_AUDIODRIVER", c.driver, 1), 0);
        Lines log;
        {
            // The inner scope ends the audio before the log is counted, so lines written while it
            // shuts down are counted too, and the log outlives its user.
            sdl::Audio audio(log);
            audio.start();
            EXPECT_EQ(codeOf(audio.play(beep)), c.beep);
            EXPECT_EQ(codeOf(audio.play(low)), c.low); // another rate reopens the device
            EXPECT_EQ(codeOf(audio.play(beep)), c.beep);
            EXPECT_EQ(codeOf(audio.play(broken)), svc::Code::Failed);
            // Once the sound has played out, the device closes, found by a loop that sleeps for as long
            // as it is told (the queue, then the tail): a few wakes, not a poll; the next sound opens it
            // again.
            int wakes = 0;
            // The limit of 50 makes a device that never closes fail the test instead of hanging
            // it. Without a driver nothing is busy and the loop does not run at all.
            for (; wakes < 50 && audio.busy(); ++wakes) {
                audio.settle();
                const int due = audio.settleDueMs();
                // Checked after `settle`, which may have just closed the device: a negative time
                // means there is nothing left to wait for, and must go together with not being
                // busy.
                EXPECT_EQ(due < 0, !audio.busy());
                if (due > 0) SDL_Delay(Uint32(due));
            }
            EXPECT_FALSE(audio.busy());
            EXPECT_LE(wakes, 6);
            EXPECT_EQ(codeOf(audio.play(low)), c.low);
            // Busy exactly when the sound was accepted: `low` holds no code in that case.
            EXPECT_EQ(audio.busy(), !c.low);
        }
        EXPECT_EQ(log.count("audio: no sound"), c.saidUnavailable);
        // The total equals the count above, so no other line was written. Without a driver,
        // starting and five plays, the broken one among them, give a single line.
        EXPECT_EQ(int(log.lines.size()), c.saidUnavailable);
    }
    ::unsetenv("SDL_AUDIODRIVER");
}
