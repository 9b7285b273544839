// The scripted runner taps only what a finger could reach, and `list` says where each element is and
// whether a press at its centre would reach it.
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "apps/runner/ScriptRunner.h"

namespace {

using ui::Placement;

struct ScriptRunnerTest : ::testing::Test {
    headless::Backend backend{[] {
        headless::Backend::Options o;
        o.width = 540; // half the design width: rectangles on screen are half their design size
        o.height = 1200;
        return o;
    }()};
    std::ostringstream out, err;
    runner::ScriptRunner run{backend, out, err};
    std::map<std::string, int> clicks;

    void SetUp() override {
        backend.engine().registerScreen("Reach", [this](eng::Scene& s) {
            auto button = [&](ui::Element& parent, const std::string& op, Placement p) {
                auto b = s.widget<ui::Button>(parent, op + "Button", p);
                b->setOperation(op);
                b->addAuthoredHandler([this, op] { ++clicks[op]; });
                return b;
            };
            auto open = button(s.root(), "Open", Placement::box(100, 100, 300, 200));
            s.widget<ui::Label>(*open, "openText", Placement::fill(10, 10, 10, 10))->setText("Ouvrir");
            button(s.root(), "Under", Placement::box(100, 400, 300, 200));
            button(s.root(), "Away", Placement::box(1200, 100, 300, 200));
            button(s.root(), "Below", Placement::box(500, 400, 300, 200));
            button(s.root(), "Above", Placement::box(600, 450, 300, 200));
            // A blocking panel over "Under", with a card of its own that is part of it.
            auto cover = s.widget<ui::Image>(s.root(), "cover", Placement::box(0, 350, 450, 400));
            cover->setRaycastTarget(true);
            s.widget<ui::Image>(*cover, "coverCard", Placement::fill(20, 20, 20, 20))->setRaycastTarget(true);
        });
        backend.engine().loadScreen("Reach");
        backend.frame();
    }

    std::string listed(const std::string& name) {
        out.str("");
        EXPECT_EQ(run.runLine("list", 1), runner::Ok);
        std::istringstream lines(out.str());
        for (std::string line; std::getline(lines, line);)
            if (line.rfind(name + " ", 0) == 0) return line;
        return {};
    }
};

} // namespace

TEST_F(ScriptRunnerTest, TapsOnlyWhatAPressAtItsCentreReaches) {
    struct Case {
        std::string line;
        int status;
        std::string message; // part of the error, empty when the tap goes through
        std::string clicked; // the operation that ran, if any
    } cases[] = {
        {"tap Open", runner::Ok, "", "Open"},
        {"tap Under", runner::BadScript, "'Under' is covered by 'cover'", ""},
        {"tap Away", runner::BadScript, "'Away' is off screen", ""},
        {"tap Below", runner::BadScript, "'Below' is covered by 'Above'", ""},
        {"tap Above", runner::Ok, "", "Above"},
        {"tap cover", runner::Ok, "", ""}, // its card is part of it
    };
    for (const Case& c : cases) {
        clicks.clear();
        err.str("");
        EXPECT_EQ(run.runLine(c.line, 7), c.status) << c.line;
        if (c.message.empty()) {
            EXPECT_EQ(err.str(), "") << c.line;
        } else {
            EXPECT_NE(err.str().find("line 7: control " + c.message), std::string::npos) << err.str();
        }
        int total = 0;
        for (auto& [op, n] : clicks)
            total += n;
        EXPECT_EQ(total, c.clicked.empty() ? 0 : 1) << c.line;
        if (!c.clicked.empty()) {
            EXPECT_EQ(clicks[c.clicked], 1) << c.line;
        }
    }
}

TEST_F(ScriptRunnerTest, ListGivesRectanglesOnScreenAndWhatCoversEach) {
    struct Case {
        std::string line; // how the element's line starts
        std::string tail; // how it ends
    } cases[] = {
        {"control Open", " rect=50,50,150,100"},
        {"label openText \"Ouvrir\"", " rect=55,55,140,90"}, // on its own button: not covered
        {"control Under", " covered=cover"},
        {"control Away", " rect=600,50,150,100 offscreen"},
        {"control Below", " covered=Above"},
        {"control Above", " rect=300,225,150,100"},
    };
    for (const Case& c : cases) {
        std::string line = listed(c.line);
        ASSERT_FALSE(line.empty()) << c.line << " in\n" << out.str();
        EXPECT_TRUE(line.size() >= c.tail.size() &&
                    line.compare(line.size() - c.tail.size(), c.tail.size(), c.tail) == 0)
            << line;
    }
}
