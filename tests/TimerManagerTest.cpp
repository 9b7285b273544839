// The countdown: display rounding, expiry, the buzzer and the toggle's log lines.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "Scripts/TimerManager.h"
#include "Scripts/TurnManager.h"
#include "save/GameSave.h"
#include "tests/support/Harness.h"

using testing_support::Game;

TEST(TimerManagerTest, DisplayRounding) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // Halves round up, so 2.5 gives 3 where rounding to even would give 2, and a value just below
    // zero gives a plain 0 without a minus sign.
    for (Case c : {Case{7.0f, "7"}, Case{6.5f, "7"}, Case{6.49f, "6"}, Case{0.5f, "1"}, Case{0.3f, "0"},
                   Case{0.0f, "0"}, Case{-0.3f, "0"}, Case{2.5f, "3"}, Case{1.499f, "1"},
                   Case{1.4999999f, "2"} /* 1.49999988 is 1.500000 at 7 digits */}) {
        EXPECT_EQ(TimerManager::Display(c.seconds), c.shown) << c.seconds;
    }
}

TEST(TimerManagerTest, ExpiryBuzzesOnceAndResets) {
    struct Case {
        const char* name;
        std::vector<float> frames; // after the reveal
        bool expired;
    };
    // 3.5 + 3.5 takes the countdown to exactly 0, which already counts as expired; 3.5 + 3.4
    // leaves about 0.1 s.
    std::vector<Case> cases = {
        {"exactly seven seconds in two frames", {3.5f, 3.5f}, true},
        {"one frame longer than seven seconds", {9.0f}, true},
        {"just short of the end", {3.5f, 3.4f}, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        Game g("expiry");
        g.play({"A", "B"});
        auto timer = g.object<TimerManager>("TimerManager");
        g.object<TurnManager>("TurnManager")->BeginTimer();
        ASSERT_TRUE(timer->timer_on);
        for (float f : c.frames)
            g.backend().frame(f);
        int buzzers = 0;
        for (auto& e : g.backend().effects())
            buzzers += e == "sound buzzer";
        EXPECT_EQ(buzzers, c.expired ? 1 : 0);
        EXPECT_EQ(timer->timer_on, !c.expired);
        if (c.expired) {
            // Expiry refills currentTimer at once but leaves the text at 0, so the field and the
            // screen differ here.
            EXPECT_EQ(timer->currentTimer, 7.0f);
            EXPECT_EQ(g.text("timerText"), "0");
        }
        // Effects accumulate over the game. The unfinished row has about 0.1 s left, so this frame
        // gives it its first buzz, while the expired rows keep theirs: one each.
        g.backend().frame(5); // nothing more once stopped
        buzzers = 0;
        for (auto& e : g.backend().effects())
            buzzers += e == "sound buzzer";
        EXPECT_EQ(buzzers, 1);
    }
}

// Frames only when the digit changes: a back end that sleeps until each wake the countdown asks for
// still shows every digit, buzzes on time, and wakes 8 times in 7 seconds.
TEST(TimerManagerTest, WakesOnlyWhenTheDigitChanges) {
    Game g("wakes");
    g.play({"A", "B"});
    auto timer = g.object<TimerManager>("TimerManager");
    g.object<TurnManager>("TurnManager")->BeginTimer();
    g.backend().frame(0);
    // Time spent in the opening frames belongs to the countdown, so it is added here too. Their
    // loop stops after 600 frames, or 10 s, in case the engine does not go quiet.
    float slept = 0;
    // A new turn's first moments run at the display's rate; only then does the countdown sleep.
    for (int i = 0; i < 600 && g.engine().wantsFrames(); ++i)
        g.backend().frame(1 / 60.f), slept += 1 / 60.f;
    std::vector<std::string> shown;
    int wakes = 0;
    while (timer->timer_on && wakes < 50) {
        const float wait = g.engine().nextWakeIn();
        // An infinite wait means no wake is planned, and passing it to frame would make the rest
        // meaningless, so the test stops here.
        ASSERT_TRUE(std::isfinite(wait)) << "the countdown asked for no wake";
        // The digit changes at 6.5, 5.5 and so on down to 0.5, then time runs out half a second
        // later, so the shortest full wait is 0.5 s. The first wait is exempt because the opening
        // frames have used up part of it.
        if (wakes > 0) {
            ASSERT_GE(wait, 0.49f) << "woken early at " << timer->currentTimer;
        }
        g.backend().frame(wait);
        slept += wait, ++wakes;
        // The eighth wake is the expiry, after which nothing is recorded: seven digits, eight
        // wakes.
        if (timer->timer_on) shown.push_back(g.text("timerText"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"6", "5", "4", "3", "2", "1", "0"}));
    EXPECT_EQ(wakes, 8);
    EXPECT_NEAR(slept, 7.0f, 0.02f);
    EXPECT_TRUE(std::isinf(g.engine().nextWakeIn())) << "no wake once the time is up";
}

TEST(TimerManagerTest, CountsDownWholeSecondsWhileRunning) {
    Game g("countdown");
    g.play({"A", "B"});
    g.object<TurnManager>("TurnManager")->BeginTimer();
    std::vector<std::string> shown;
    // 14 frames of 0.5 s make 7 s. The first leaves 6.5, still shown as 7, the second 6.0, shown
    // as 6, and the last reaches 0.
    for (int i = 0; i < 14; ++i) {
        g.backend().frame(0.5f);
        // Digits 6 to 1 each stay for two frames, so repeats are skipped; the empty test guards
        // back().
        if (shown.empty() || shown.back() != g.text("timerText")) shown.push_back(g.text("timerText"));
    }
    EXPECT_EQ(shown, (std::vector<std::string>{"7", "6", "5", "4", "3", "2", "1", "0"}));
}

TEST(TimerManagerTest, SwitchingTwiceLogsBothAndSoundsNothing) {
    Game g("switch");
    g.play({"A", "B"});
    auto timer = g.object<TimerManager>("TimerManager");
    // Only the lines logged after this mark are compared, whatever starting the game wrote.
    size_t before = g.log().size();
    timer->SwitchTimer();
    timer->SwitchTimer();
    auto log = g.log();
    EXPECT_EQ(std::vector<std::string>(log.begin() + long(before), log.end()),
              (std::vector<std::string>{"timer_on : True", "timer_on : False"}));
    EXPECT_EQ(timer->currentTimer, 7.0f);
    // Switching off refills the timer and leaves the text at 0, as expiry does, but without the
    // sound.
    EXPECT_EQ(g.text("timerText"), "0");
    EXPECT_TRUE(g.backend().effects().end() ==
                std::find(g.backend().effects().begin(), g.backend().effects().end(), "sound buzzer"));
}

// The length chosen in the settings: counted from it, expiring at it with one buzzer and one buzz,
// each of them silenced by its own switch; the first panel says the length.
TEST(TimerManagerTest, ChosenLengthWithSoundAndVibrationSwitches) {
    struct Case {
        int seconds;
        bool sound, vibration;
    };
    for (Case c : {Case{10, true, true}, Case{5, false, true}, Case{20, true, false}, Case{7, true, true}}) {
        SCOPED_TRACE(c.seconds);
        Game g("length");
        // Only values that differ from the defaults are saved, so the 7 row, with both switches
        // on, checks a game for which the test stored nothing.
        if (c.seconds != 7) {
            ASSERT_TRUE(save::saveInt("countdown", c.seconds).ok());
        }
        if (!c.sound) {
            ASSERT_TRUE(save::saveBool("sound", false).ok());
        }
        if (!c.vibration) {
            ASSERT_TRUE(save::saveBool("vibration", false).ok());
        }
        g.play({"A", "B"});
        auto timer = g.object<TimerManager>("TimerManager");
        EXPECT_EQ(timer->maxTimer, float(c.seconds));
        EXPECT_EQ(g.text("timerText"), std::to_string(c.seconds));
        EXPECT_NE(g.text("firstText").find("il a " + std::to_string(c.seconds) + " secondes"),
                  std::string::npos);
        g.object<TurnManager>("TurnManager")->BeginTimer();
        int frames = 0;
        // 1800 frames are 30 s, above the longest choice of 20 s, so a countdown that does not
        // stop fails instead of hanging.
        while (timer->timer_on && frames < 60 * 30) {
            g.backend().frame(1.f / 60);
            ++frames;
            // One second before the end, such as frame 540 for 10 s: about 1.0 remains, far enough
            // from 0.5 and 1.5 that summed float error does not alter the digit.
            if (frames == 60 * c.seconds - 60) {
                EXPECT_EQ(g.text("timerText"), "1");
            }
        }
        // Adding 1/60 many times drifts slightly, so expiry may fall a frame early or late.
        EXPECT_NEAR(frames / 60.0, c.seconds, 1.5 / 60);
        EXPECT_EQ(timer->currentTimer, float(c.seconds));
        int buzzers = 0, buzzes = 0;
        for (auto& e : g.backend().effects()) {
            buzzers += e == "sound buzzer";
            buzzes += e == "vibrate 200";
        }
        EXPECT_EQ(buzzers, c.sound ? 1 : 0);
        EXPECT_EQ(buzzes, c.vibration ? 1 : 0);
        std::vector<std::string> toggles;
        for (auto& line : g.log())
            if (line.rfind("timer_on : ", 0) == 0) toggles.push_back(line);
        // The start and the expiry log one line each over the whole game.
        EXPECT_EQ(toggles, (std::vector<std::string>{"timer_on : True", "timer_on : False"}));
    }
}

TEST(TimerManagerTest, TimeOutIsSeenWhereItCannotBeFelt) {
    struct Case {
        const char* name;
        bool canVibrate, reducedMotion;
        bool alertAtZero, alertLater; // the card's colour at the time-out, and half a second on
    };
    const Case cases[] = {
        {"a phone that buzzes", true, false, false, false},
        {"no vibrator: one flash", false, false, true, false},
        {"no vibrator, less motion: a steady colour", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Game g("alert");
        g.backend().setDevice(c.canVibrate, c.reducedMotion);
        g.play({"A", "B"});
        auto timer = g.object<TimerManager>("TimerManager");
        auto card = timer->card.lock();
        ASSERT_TRUE(card);
        // Taken before any alert, as the reference for the colour the next reveal must bring back.
        const ui::Color packTint = card->tint();
        g.script("tap CloseFirstPanel\ntap hiddenPanel");
        g.backend().frame(7.5f);
        ASSERT_FALSE(timer->timer_on);
        auto isAlert = [&] {
            return card->tint().r == TimerManager::kAlertTint.r &&
                   card->tint().g == TimerManager::kAlertTint.g;
        };
        EXPECT_EQ(isAlert(), c.alertAtZero);
        EXPECT_EQ(timer->Alerting(), c.alertAtZero);
        // The flash asks for the frames that end it.
        EXPECT_EQ(g.engine().wantsFrames(), c.alertAtZero && !c.reducedMotion);
        // Half a second in all: the flash is over by then, while the steady colour, which asked
        // for no frames, stays.
        g.backend().frame(0.25f);
        g.backend().frame(0.25f);
        EXPECT_EQ(isAlert(), c.alertLater);
        // The next reveal shows the pack's colour whatever happened.
        g.script("tap Valide\ntap hiddenPanel");
        EXPECT_EQ(card->tint().r, packTint.r);
        EXPECT_EQ(card->tint().g, packTint.g);
        EXPECT_EQ(card->tint().b, packTint.b);
        EXPECT_FALSE(timer->Alerting());
    }
}
