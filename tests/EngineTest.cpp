// The engine's lifecycle: step order, the Instance rule across loads, taps, deferred steps, the clock.
#include <gtest/gtest.h>

#include <cmath>

#include "Scripts/GameManager.h"
#include "Scripts/MenuSelector.h"
#include "Scripts/PhraseMaker.h"
#include "platform/headless/HeadlessBackend.h"

namespace {

std::vector<std::string> g_calls;

struct Probe : eng::Behaviour {
    static eng::Instance<Probe> Instance;
    std::vector<int> data{1, 2, 3};
    void Awake() override {
        g_calls.push_back(objectName() + ".Awake");
        Instance.claim(std::static_pointer_cast<Probe>(shared_from_this()));
    }
    void Start() override { g_calls.push_back(objectName() + ".Start"); }
    void Update() override { g_calls.push_back(objectName() + ".Update"); }
    void OnApplicationPause(bool paused) override {
        g_calls.push_back(objectName() + (paused ? ".Hidden" : ".Shown"));
    }
};
eng::Instance<Probe> Probe::Instance;

struct Fixture : ::testing::Test {
    headless::Backend backend{headless::Backend::Options{}};
    eng::Engine& engine = backend.engine();
    void SetUp() override {
        g_calls.clear();
        Probe::Instance.ptr.reset();
        engine.registerScreen("One", [](eng::Scene& s) {
            s.add<Probe>("a");
            s.add<Probe>("b");
        });
        engine.registerScreen("Two", [](eng::Scene& s) { s.add<Probe>("c"); });
    }
};

} // namespace

TEST_F(Fixture, WakeUpsThenStartUpsBeforeTheFirstFrame) {
    engine.loadScreen("One");
    EXPECT_EQ(g_calls, (std::vector<std::string>{"a.Awake", "b.Awake", "a.Start", "b.Start"}));
    backend.frame();
    EXPECT_EQ(g_calls.back(), "b.Update");
}

TEST_F(Fixture, InstanceRuleAcrossScreenLoads) {
    engine.loadScreen("One");
    auto first = Probe::Instance.ptr;
    EXPECT_EQ(first->objectName(), "a"); // b woke while a was alive
    engine.loadScreen("Two");
    backend.frame();
    EXPECT_EQ(engine.screenName(), "Two");
    // a was destroyed with its screen; c replaced it, and a's data is still readable through the old pointer.
    EXPECT_TRUE(first->destroyed());
    EXPECT_EQ(first->data.size(), 3u);
    EXPECT_EQ(Probe::Instance->objectName(), "c");
    g_calls.clear();
    backend.frame();
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Update"})); // destroyed objects get no steps
}

TEST_F(Fixture, DestroyedHolderStaysReadableUntilReplaced) {
    engine.loadScreen("Two");
    engine.registerScreen("Empty", [](eng::Scene&) {});
    engine.loadScreen("Empty");
    backend.frame();
    ASSERT_TRUE(Probe::Instance);
    EXPECT_TRUE(Probe::Instance->destroyed());
    EXPECT_EQ(Probe::Instance->data.size(), 3u);
}

TEST_F(Fixture, TapsReachTheTopmostControlAndPanelsBlockThem) {
    int clicks = 0;
    engine.registerScreen("Tap", [&](eng::Scene& s) {
        auto b = s.widget<ui::Button>(s.root(), "b", ui::Placement::box(0, 0, 500, 500));
        b->addAuthoredHandler([&] { ++clicks; });
        auto cover = s.widget<ui::Image>(s.root(), "cover", ui::Placement::box(250, 0, 500, 500));
        cover->setRaycastTarget(true);
    });
    engine.loadScreen("Tap");
    auto tap = [&](float x, float y) {
        engine.pointerDown(x, y);
        backend.frame();
        engine.pointerUp(x, y);
        backend.frame();
    };
    tap(100, 100);
    EXPECT_EQ(clicks, 1);
    tap(300, 100); // under the cover
    EXPECT_EQ(clicks, 1);
    engine.pointerDown(100, 100); // slid off before release
    backend.frame();
    engine.pointerUp(900, 900);
    backend.frame();
    EXPECT_EQ(clicks, 1);
}

// A scrolling container: children show and take presses only inside it; a drag past a tremble or the
// wheel scrolls it and taps nothing; a child scrolled away counts as off screen; the newest child is in
// view; the keyboard's ring scrolls to the row it goes to.
TEST_F(Fixture, ScrollingContainerClipsScrollsByDragAndWheelAndTapsOnlyWhatShows) {
    std::vector<int> clicks;
    ui::Element* list = nullptr;
    std::vector<ui::Element*> rows;
    engine.registerScreen("List", [&](eng::Scene& s) {
        auto l = s.widget<ui::Element>(s.root(), "list", ui::Placement::box(0, 0, 500, 400));
        l->setLayout(ui::Layout::VerticalStack, 0);
        l->setScrolls(true);
        list = l.get();
        for (int i = 0; i < 5; ++i) {
            auto b = s.widget<ui::Button>(*l, "row", ui::Placement::box(0, 0, 500, 200));
            b->setColor({1, 0, 0, 1});
            b->addAuthoredHandler([&clicks, i] { clicks.push_back(i); });
            rows.push_back(b.get());
        }
    });
    engine.loadScreen("List");
    backend.frame();
    ASSERT_FLOAT_EQ(list->scrollRange(), 600);
    EXPECT_FLOAT_EQ(list->scrollY(), 600) << "the last row added is in view";
    auto press = [&](std::vector<std::pair<float, float>> path) {
        engine.pointerDown(path[0].first, path[0].second);
        backend.frame();
        for (size_t i = 1; i + 1 < path.size(); ++i) {
            engine.pointerMove(path[i].first, path[i].second);
            backend.frame();
        }
        engine.pointerUp(path.back().first, path.back().second);
        backend.frame();
    };
    engine.wheel(100, 100, -5000);
    backend.frame();
    EXPECT_FLOAT_EQ(list->scrollY(), 0);
    press({{100, 100}, {100, 106}, {100, 106}}); // a tremble is still a tap
    press({{100, 450}, {100, 450}});             // where row 2 would lie outside the list
    EXPECT_EQ(clicks, (std::vector<int>{0}));
    const gfx::Framebuffer& fb = engine.framebuffer();
    EXPECT_EQ(fb.pixels[(size_t(450) * fb.width + 100) * 4], 245) << "nothing drawn outside the list";
    EXPECT_TRUE(engine.scene()->canvas().reach(*rows[2]).offScreen);

    press({{100, 300}, {100, 295}, {100, 0}, {100, 0}}); // the drag starts past the tremble
    EXPECT_FLOAT_EQ(list->scrollY(), 295);
    EXPECT_EQ(clicks, (std::vector<int>{0})) << "a drag taps nothing";
    EXPECT_TRUE(engine.scene()->canvas().reach(*rows[2]).clear());
    engine.wheel(100, 100, 40);
    backend.frame();
    EXPECT_FLOAT_EQ(list->scrollY(), 335);
    engine.wheel(700, 100, 40); // beside the list
    backend.frame();
    EXPECT_FLOAT_EQ(list->scrollY(), 335);

    // The keyboard's ring goes to the rows scrolled away too, and brings each into view.
    engine.wheel(100, 100, -5000);
    for (ui::Element* row : rows) {
        engine.keyTab(false);
        backend.frame();
        EXPECT_EQ(engine.scene()->canvas().focusRing(), row);
        EXPECT_TRUE(engine.scene()->canvas().reach(*row).clear());
    }
    EXPECT_FLOAT_EQ(list->scrollY(), 600);
}

TEST_F(Fixture, PressIsHeldForTheFrameItArrivesInEvenWithItsRelease) {
    std::vector<bool> held;
    struct Watch : eng::Behaviour {
        std::vector<bool>* out;
        void Update() override { out->push_back(svc::input().pointerHeld); }
    };
    engine.registerScreen("Held", [&](eng::Scene& s) { s.add<Watch>("w")->out = &held; });
    engine.loadScreen("Held");
    engine.pointerDown(10, 10);
    engine.pointerUp(10, 10); // same frame
    backend.frame();
    backend.frame();
    EXPECT_EQ(held, (std::vector<bool>{true, false}));
}

TEST_F(Fixture, DeferredStepsRunAfterTheFrameIsDrawn) {
    engine.loadScreen("One");
    long drawnWhenRun = -1;
    engine.deferToEndOfFrame([&] { drawnWhenRun = engine.framesDrawn(); });
    backend.frame();
    EXPECT_EQ(drawnWhenRun, 1);
    EXPECT_FALSE(engine.lastRedraw().empty());
    backend.frame(); // nothing changed: nothing drawn
    EXPECT_TRUE(engine.lastRedraw().empty());
    EXPECT_EQ(engine.framesDrawn(), 1);
}

TEST_F(Fixture, EditingTheTreeDuringAWalkFailsWithTheFix) {
    engine.loadScreen("One");
    ui::Canvas& canvas = engine.scene()->canvas();
    ui::Canvas::WalkGuard guard(canvas);
    try {
        canvas.root().addChild(std::make_shared<ui::Element>("late"));
        FAIL() << "no error";
    } catch (const std::logic_error& e) {
        EXPECT_NE(std::string(e.what()).find("deferred step"), std::string::npos);
    }
}

TEST_F(Fixture, HiddenTimeIsNotCounted) {
    engine.loadScreen("One");
    engine.setPaused(true);
    backend.frame(3);
    EXPECT_EQ(engine.deltaTime(), 0);
    engine.setPaused(false);
    backend.frame(30); // the back end's first delta after resuming spans the hidden time
    EXPECT_EQ(engine.deltaTime(), 0);
    backend.frame(0.5f);
    EXPECT_EQ(engine.deltaTime(), 0.5f);
}

// The clock of back ends with a real one: timestamps in, steps out.
TEST_F(Fixture, ClockTurnsTimestampsIntoSteps) {
    struct Step {
        const char* what;
        double at;
        bool paused;
        double step;
    } steps[] = {
        {"the first frame has no step", 100.0, false, 0},
        {"a frame later", 100.016, false, 0.016},
        {"a stall counts a quarter second at most", 103.0, false, 0.25},
        {"still moving", 103.5, false, 0.25},
        {"the last moving frame", 103.9, false, 0.25},
        {"nothing moves any more after this one", 104.2, false, 0.25},
        {"woken after a long sleep: one display frame", 160.0, false, 1.0 / 60},
        {"woken again", 160.5, false, 1.0 / 60},
        {"hidden", 170.0, true, 0},
        {"the first frame after showing again", 175.0, false, 0},
        {"a short step", 175.01, false, 0.01},
        {"a clock that went back counts nothing", 174.0, false, 0},
    };
    engine.loadScreen("One");
    engine.requestFrames(1.f); // moving for one second of game time
    for (const Step& st : steps) {
        SCOPED_TRACE(st.what);
        engine.setPaused(st.paused);
        engine.frameAt(st.at);
        EXPECT_NEAR(engine.deltaTime(), st.step, 1e-5);
    }
}

TEST_F(Fixture, HidingTellsTheLiveObjectsAtOnceAndOnlyOnChange) {
    engine.loadScreen("One");
    engine.loadScreen("Two");
    backend.frame(); // a and b are gone
    g_calls.clear();
    engine.setPaused(true);
    engine.setPaused(true);
    EXPECT_EQ(g_calls, (std::vector<std::string>{"c.Hidden"}));
    engine.setPaused(false);
    EXPECT_EQ(g_calls.back(), "c.Shown");
}

// A wake asked for counts down with the frames' time, the earliest request wins, and a due one is gone.
TEST_F(Fixture, WakeRequestsCountDownWithTheClock) {
    engine.loadScreen("One");
    backend.frame(0);
    backend.frame(0); // drawn: nothing moves
    ASSERT_FALSE(engine.wantsFrames());
    EXPECT_TRUE(std::isinf(engine.nextWakeIn()));
    engine.wakeIn(2);
    engine.wakeIn(0.8f);
    engine.wakeIn(1.5f);
    EXPECT_FLOAT_EQ(engine.nextWakeIn(), 0.8f);
    EXPECT_FALSE(engine.wantsFrames()) << "a wake is no reason to run every frame";
    backend.frame(0.3f);
    EXPECT_FLOAT_EQ(engine.nextWakeIn(), 0.5f);
    backend.frame(0.6f);
    EXPECT_TRUE(std::isinf(engine.nextWakeIn()));
    engine.wakeIn(std::nanf(""));
    EXPECT_EQ(engine.nextWakeIn(), 0.f);
    engine.requestFrames(1);
    EXPECT_EQ(engine.nextWakeIn(), 0.f) << "something moves: a frame is wanted now";
}

// Asleep until a wake it asked for, the clock counts the real time (the countdown runs on), up to the
// wake plus one stall.
TEST_F(Fixture, ClockCountsTheSleepUntilAWake) {
    engine.loadScreen("One");
    engine.frameAt(10.0);
    engine.frameAt(10.1); // drawn: nothing moves
    ASSERT_FALSE(engine.wantsFrames());
    struct Case {
        const char* what;
        float wake;
        double at, step;
    } cases[] = {
        {"woken by the wake", 1.f, 11.1, 1.0},
        {"woken earlier by an event", 1.f, 11.5, 0.4},
        {"woken late", 0.5f, 20.0, 0.75},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        engine.wakeIn(c.wake);
        engine.frameAt(c.at);
        EXPECT_NEAR(engine.deltaTime(), c.step, 1e-5);
    }
}

TEST_F(Fixture, FirstScreenRequestOfAFrameWins) {
    engine.loadScreen("One");
    engine.loadScreen("Two");
    engine.loadScreen("One");
    backend.frame();
    EXPECT_EQ(engine.screenName(), "Two");
}

TEST(SharedStateTest, CataloguePlacedTwiceKeepsTheFirstOwner) {
    auto first = std::make_shared<PhraseMaker>();
    PhraseMaker::Instance.ptr.reset();
    first->Awake();
    first->Start();
    auto second = std::make_shared<PhraseMaker>();
    second->Awake();
    second->Start();
    EXPECT_EQ(PhraseMaker::Instance.get(), first.get());
    EXPECT_EQ(second->PhraseList.size(), first->PhraseList.size());
    first->InitializeNoLimit();
    EXPECT_GT(first->PhraseList.size(), second->PhraseList.size());
    eng::detach(*first); // as if its screen were unloaded, so later screens take over
    eng::detach(*second);
}

// Tab rings the controls a press could reach, in tree order, wrapping both ways; Return and Space press
// the ringed one, a tap takes the ring away; Escape runs the action of the front panel, else ends editing.
TEST_F(Fixture, KeyboardRingsReachableControlsAndEscapeClosesTheFrontPanel) {
    std::vector<std::string> pressed;
    std::shared_ptr<ui::Image> sheet;
    engine.registerScreen("Keys", [&](eng::Scene& s) {
        auto button = [&](ui::Element& parent, const std::string& name, ui::Placement p) {
            auto b = s.widget<ui::Button>(parent, name, p);
            b->addAuthoredHandler([&pressed, name] { pressed.push_back(name); });
            return b;
        };
        button(s.root(), "a", ui::Placement::box(0, 0, 300, 200));
        s.widget<ui::TextField>(s.root(), "field", ui::Placement::box(0, 300, 600, 200));
        button(s.root(), "b", ui::Placement::box(0, 600, 300, 200));
        button(s.root(), "c", ui::Placement::box(0, 900, 300, 200))->setInteractable(false);
        // A panel over "b" only, with its own button and an escape action that closes it.
        sheet = s.widget<ui::Image>(s.root(), "sheet", ui::Placement::box(0, 550, 1080, 1000));
        sheet->setRaycastTarget(true);
        button(*sheet, "close", ui::Placement::box(700, 100, 300, 200));
        sheet->onEscape([&] { sheet->setActive(false); });
        sheet->setActive(false);
    });
    engine.loadScreen("Keys");
    backend.frame();
    ui::Canvas& canvas = engine.scene()->canvas();
    auto ringed = [&] { return canvas.focusRing() ? canvas.focusRing()->name() : std::string("-"); };
    auto key = [&](auto press) {
        press();
        backend.frame();
    };
    auto field = engine.scene()->root().findAs<ui::TextField>("field");

    std::vector<std::string> forward;
    for (int i = 0; i < 4; ++i) {
        key([&] { engine.keyTab(false); });
        forward.push_back(ringed());
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"a", "field", "b", "a"})); // "c" takes no press
    key([&] { engine.keyTab(true); });
    EXPECT_EQ(ringed(), "b"); // backwards past the end
    key([&] { engine.keyTab(true); });
    EXPECT_TRUE(field->focused()); // ringed field takes the typing
    key([&] { engine.typeText("x "); });
    key([&] { engine.keySpace(); }); // typed as text while editing, not a press
    EXPECT_EQ(field->text(), "x ");
    EXPECT_TRUE(pressed.empty());
    key([&] { engine.keyTab(true); });
    EXPECT_FALSE(field->focused());
    EXPECT_EQ(ringed(), "a");
    key([&] { engine.keyReturn(true); });
    key([&] { engine.keyReturn(false); });
    key([&] { engine.keySpace(); });
    EXPECT_EQ(pressed, (std::vector<std::string>{"a", "a"}));

    // With the panel open only its own control and what it leaves uncovered are rung.
    sheet->setActive(true);
    backend.frame();
    forward.clear();
    for (int i = 0; i < 3; ++i) {
        key([&] { engine.keyTab(false); });
        forward.push_back(ringed());
    }
    EXPECT_EQ(forward, (std::vector<std::string>{"field", "close", "a"}));
    key([&] { engine.keyEscape(); });
    EXPECT_FALSE(sheet->active());
    key([&] { engine.keyEscape(); }); // no panel: nothing else happens
    EXPECT_EQ(ringed(), "a");

    // Escape with no panel ends the editing; a press anywhere takes the ring away.
    key([&] { engine.keyTab(false); });
    EXPECT_TRUE(field->focused());
    key([&] { engine.keyEscape(); });
    EXPECT_FALSE(field->focused());
    engine.pointerDown(1000, 2300);
    key([&] { engine.pointerUp(1000, 2300); });
    EXPECT_EQ(ringed(), "-");
    EXPECT_EQ(pressed, (std::vector<std::string>{"a", "a"}));
}
