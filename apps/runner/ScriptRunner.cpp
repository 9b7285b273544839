// Script commands: tap, drag, wheel, type, key, frames, print, expect, screen, shown, hidden, list, shot.
#include "apps/runner/ScriptRunner.h"

#include <cmath>
#include <fstream>
#include <iostream>
#include <sstream>

#include "Scripts/GameManager.h"
#include "Scripts/MenuSelector.h"
#include "scenes/Scenes.h"

namespace runner {
namespace {

// "\n" and "\\" in expected texts.
std::string unescape(const std::string& s) {
    // A backslash takes the character after it: n gives a line break, t gives a tab, and anything
    // else stands for itself, so two backslashes give one. The four characters a\nb come out as
    // three. A backslash at the very end has nothing to take and is kept as it is.
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '\\' && i + 1 < s.size()) {
            char c = s[++i];
            out += c == 'n' ? '\n' : c == 't' ? '\t' : c;
        } else {
            out += s[i];
        }
    }
    return out;
}

// Controls go by the operation scripts tap them by; anything else by its name.
std::string nameOf(const ui::Element& e) {
    // A button with an empty operation falls back to its element name, so messages and lists still
    // have something to call it by.
    auto* b = dynamic_cast<const ui::Button*>(&e);
    return b && !b->operation().empty() ? b->operation() : e.name();
}

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}
} // namespace

// The runner keeps references, not copies, so the backend and both streams must outlive it.
ScriptRunner::ScriptRunner(headless::Backend& backend, std::ostream& out, std::ostream& err)
    : backend_(backend), out_(out), err_(err) {}

// With no scene loaded the list is empty, so a caller reports a missing control instead of
// following a null scene.
std::vector<ui::Element*> ScriptRunner::controls(const std::string& name) {
    eng::Scene* scene = backend_.engine().scene();
    return scene ? ui::controlsNamed(scene->root(), name) : std::vector<ui::Element*>{};
}

ui::Element* ScriptRunner::element(const std::string& name) {
    eng::Scene* scene = backend_.engine().scene();
    return scene ? scene->root().find(name) : nullptr;
}

// Rectangles are in canvas units and the pointer works in pixels, hence the scale. The centre is
// worked out before the press, so the release lands on the same spot even if the press moves the
// control. One frame runs after each half, so the game sees the finger down before it sees it
// lifted. A scene must be loaded, and reachability is not tested here: doTap does that first.
void ScriptRunner::tap(ui::Element& control) {
    eng::Engine& engine = backend_.engine();
    ui::Rect r = control.rect();
    float s = engine.scene()->canvas().scale();
    float x = r.cx() * s, y = r.cy() * s;
    engine.pointerDown(x, y);
    backend_.frame(frameSeconds);
    engine.pointerUp(x, y);
    backend_.frame(frameSeconds);
}

// Hands its code back so that a handler can report and leave in a single return statement.
int ScriptRunner::fail(int code, int lineNo, const std::string& message) {
    err_ << "line " << lineNo << ": " << message << "\n";
    return code;
}

// One script line split into its command and the rest, with the rest also as a stream of words.
struct ScriptRunner::Line {
    // Reading from args moves along the words while rest stays whole, so a handler can take a name
    // from the stream and still cut exact text out of rest.
    std::string cmd, rest;
    std::istringstream args;
    int number;
};

const std::vector<std::pair<std::string, int (ScriptRunner::*)(ScriptRunner::Line&)>>&
ScriptRunner::commands() {
    // Built once, on first use. Where two words share a handler (print and expect, shown and
    // hidden, drag and wheel), the handler tells them apart by the line's cmd, so a new pair needs
    // both an entry here and a test there.
    static const std::vector<std::pair<std::string, int (ScriptRunner::*)(Line&)>> table = {
        {"tap", &ScriptRunner::doTap},       {"type", &ScriptRunner::doType},
        {"key", &ScriptRunner::doKey},       {"frames", &ScriptRunner::doFrames},
        {"print", &ScriptRunner::doText},    {"expect", &ScriptRunner::doText},
        {"screen", &ScriptRunner::doScreen}, {"shown", &ScriptRunner::doShown},
        {"hidden", &ScriptRunner::doShown},  {"list", &ScriptRunner::doList},
        {"shot", &ScriptRunner::doShot},     {"drag", &ScriptRunner::doScroll},
        {"wheel", &ScriptRunner::doScroll},
    };
    return table;
}

int ScriptRunner::runLine(const std::string& raw, int lineNo) {
    std::string line = raw;
    // runFile reads in binary mode, so files with Windows line ends arrive with a carriage return
    // that would otherwise become part of a typed or expected text.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    // Blank lines and lines whose first visible character is # count as successes and do nothing.
    if (start == std::string::npos || line[start] == '#') return Ok;
    line = line.substr(start);
    // With no space in the line, sp is npos and substr(0, npos) takes the whole line as the
    // command.
    size_t sp = line.find(' ');
    Line l;
    l.cmd = line.substr(0, sp);
    l.number = lineNo;
    // Typed and expected texts are taken exactly, trailing spaces included.
    if (l.cmd != "type" && l.cmd != "expect") line = trimRight(line);
    // sp was found before the trimming, so it can now lie at the end of the line. "screen"
    // followed by one space has sp at 6 and is trimmed to 6 characters; without the size test,
    // substr(7) would throw.
    l.rest = sp == std::string::npos || sp >= line.size() ? "" : line.substr(sp + 1);
    l.args.str(l.rest);
    for (auto& [name, handler] : commands())
        if (name == l.cmd) return (this->*handler)(l);
    return fail(BadScript, lineNo, "unknown command '" + l.cmd + "'");
}

int ScriptRunner::doTap(Line& l) {
    std::string name;
    int n = 1;
    l.args >> name;
    if (name.empty()) return fail(BadScript, l.number, "tap needs a control name");
    // Skipping blanks reaches the end of the stream when no index was given, and n keeps its 1.
    // Otherwise a number has to follow: "tap Valide 2" takes the second match and "tap Valide x"
    // is a script error.
    if (!(l.args >> std::ws).eof() && !(l.args >> n)) return fail(BadScript, l.number, "tap: bad index");
    if (n < 1) return fail(BadScript, l.number, "tap: index counts from 1");
    auto found = controls(name);
    // Too few matches is a fault of the script, not a mismatch, because nothing was compared. The
    // number appears in the message only when it is above 1.
    if (int(found.size()) < n)
        return fail(BadScript, l.number,
                    "no visible control '" + name + "'" + (n > 1 ? " number " + std::to_string(n) : "") +
                        " on screen " + backend_.engine().screenName());
    ui::Element& control = *found[n - 1];
    // Only what a finger at its centre would press: a control under a panel or off screen is no tap.
    if (std::string why = unreachable(control); !why.empty())
        return fail(BadScript, l.number,
                    "control '" + name + "'" + (n > 1 ? " number " + std::to_string(n) : "") + " " + why +
                        " on screen " + backend_.engine().screenName());
    tap(control);
    return Ok;
}

// drag NAME DY [N]: a finger pressed on the N-th shown element called NAME moves DY px down (up when
// negative) over ten frames and lifts. wheel NAME DY [N]: the wheel over it, DY px further down.
int ScriptRunner::doScroll(Line& l) {
    std::string name;
    float dy = 0;
    int n = 1;
    // Name and distance are both required; only the index that follows may be left out.
    if (!(l.args >> name >> dy))
        return fail(BadScript, l.number, l.cmd + " needs an element name and a distance");
    if (!(l.args >> std::ws).eof() && !(l.args >> n)) return fail(BadScript, l.number, l.cmd + ": bad index");
    if (n < 1) return fail(BadScript, l.number, l.cmd + ": index counts from 1");
    eng::Engine& engine = backend_.engine();
    std::vector<ui::Element*> shown;
    // Hidden elements are dropped before counting, so N means the N-th one a player could see.
    // doShown counts hidden ones too, so the same N can mean different elements in the two
    // commands.
    if (eng::Scene* scene = engine.scene())
        for (ui::Element* e : ui::elementsNamed(scene->root(), name))
            if (e->isShown()) shown.push_back(e);
    if (int(shown.size()) < n)
        return fail(BadScript, l.number, "no shown element '" + name + "' on screen " + engine.screenName());
    ui::Element& e = *shown[n - 1];
    // Only being off screen stops a drag or wheel. Unlike a tap, it may start on an element that
    // is covered at its centre, and the event then goes to whatever the engine finds there.
    if (engine.scene()->canvas().reach(e).offScreen)
        return fail(BadScript, l.number,
                    "element '" + name + "' is off screen on screen " + engine.screenName());
    const ui::Rect r = e.rect();
    // The centre is scaled from canvas units to pixels, while DY is already in pixels and is added
    // or passed on unscaled.
    const float s = engine.scene()->canvas().scale(), x = r.cx() * s, y = r.cy() * s;
    if (l.cmd == "wheel") {
        engine.wheel(x, y, dy);
        backend_.frame(frameSeconds);
        return Ok;
    }
    engine.pointerDown(x, y);
    backend_.frame(frameSeconds);
    // The moves are even tenths of the distance: for DY -200 the finger is at -20, -40 and so on
    // down to -200. The last move is already at the release point, so lifting adds no jump.
    for (int i = 1; i <= 10; ++i) {
        engine.pointerMove(x, y + dy * float(i) / 10);
        backend_.frame(frameSeconds);
    }
    engine.pointerUp(x, y + dy);
    backend_.frame(frameSeconds);
    return Ok;
}

// The first reason that applies wins, with off screen tested before covered and covered before
// missed. A scene must be loaded; doTap has already found a control in it by then.
std::string ScriptRunner::unreachable(ui::Element& e) {
    ui::Canvas::Reach r = backend_.engine().scene()->canvas().reach(e);
    if (r.offScreen) return "is off screen";
    if (r.coveredBy) return "is covered by '" + nameOf(*r.coveredBy) + "'";
    if (r.missed) return "takes no press at its centre";
    return {};
}

// Uses rest and not the word stream, so inner and trailing spaces reach the game as written.
int ScriptRunner::doType(Line& l) {
    backend_.engine().typeText(l.rest);
    backend_.frame(frameSeconds);
    return Ok;
}

int ScriptRunner::doKey(Line& l) {
    eng::Engine& engine = backend_.engine();
    // Return is the one key here with separate press and release calls, and each gets its own
    // frame so that the held state lasts for one.
    if (l.rest == "return") {
        engine.keyReturn(true);
        backend_.frame(frameSeconds);
        engine.keyReturn(false);
        backend_.frame(frameSeconds);
    } else if (l.rest == "backspace") {
        engine.keyBackspace();
        backend_.frame(frameSeconds);
    } else if (l.rest == "tab" || l.rest == "shift+tab") {
        // The argument is true for shift+tab and false for plain tab.
        engine.keyTab(l.rest != "tab");
        backend_.frame(frameSeconds);
    } else if (l.rest == "space") {
        engine.keySpace();
        backend_.frame(frameSeconds);
    } else if (l.rest == "escape") {
        engine.keyEscape();
        backend_.frame(frameSeconds);
    } else {
        return fail(BadScript, l.number,
                    "unknown key '" + l.rest + "' (return, backspace, tab, shift+tab, space, escape)");
    }
    return Ok;
}

int ScriptRunner::doFrames(Line& l) {
    long n = 0;
    float seconds = frameSeconds;
    // A count of 0 is accepted and runs nothing.
    if (!(l.args >> n) || n < 0) return fail(BadScript, l.number, "frames needs a count");
    // The optional second number replaces frameSeconds for this command alone: "frames 1 7.5" runs
    // a single frame of seven and a half seconds.
    if (!(l.args >> std::ws).eof() && !(l.args >> seconds))
        return fail(BadScript, l.number, "frames: bad seconds");
    for (long i = 0; i < n; ++i)
        backend_.frame(seconds);
    return Ok;
}

// print NAME, expect NAME TEXT
int ScriptRunner::doText(Line& l) {
    std::string name;
    l.args >> name;
    if (name.empty()) return fail(BadScript, l.number, l.cmd + " needs a label name");
    ui::Element* e = element(name);
    // A missing element and one that carries no text are treated alike, as a script error;
    // Mismatch is kept for a label that exists but reads differently.
    if (!e || !ui::hasText(*e))
        return fail(BadScript, l.number,
                    "no label '" + name + "' on screen " + backend_.engine().screenName());
    if (l.cmd == "print") {
        out_ << ui::textOf(*e) << "\n";
        return Ok;
    }
    // Skips the name and the one space after it: for "Score 12" the name has 5 characters, so the
    // text starts at 6 and is "12". With nothing after the name, the label is expected to be
    // empty.
    std::string expected = unescape(l.rest.size() > name.size() ? l.rest.substr(name.size() + 1) : "");
    if (ui::textOf(*e) != expected)
        return fail(Mismatch, l.number,
                    "label '" + name + "' reads \"" + ui::textOf(*e) + "\", expected \"" + expected + "\"");
    return Ok;
}

int ScriptRunner::doScreen(Line& l) {
    const std::string& screen = backend_.engine().screenName();
    if (l.rest.empty()) return fail(BadScript, l.number, "screen needs a name");
    // The whole rest of the line is compared, so the screen name must match exactly, case
    // included.
    if (screen != l.rest) return fail(Mismatch, l.number, "screen is " + screen + ", expected " + l.rest);
    return Ok;
}

// shown NAME [N], hidden NAME [N]: the N-th element of that name in tree order, shown or not.
int ScriptRunner::doShown(Line& l) {
    eng::Engine& engine = backend_.engine();
    std::string name;
    int n = 1;
    l.args >> name;
    if (name.empty()) return fail(BadScript, l.number, l.cmd + " needs an element name");
    if (!(l.args >> std::ws).eof() && (!(l.args >> n) || n < 1))
        return fail(BadScript, l.number, l.cmd + ": bad index");
    // Takes every element of that name, hidden ones included, since "hidden" could not otherwise
    // find what it checks.
    auto all = ui::elementsNamed(engine.scene()->root(), name);
    std::string what = "'" + name + "'" + (n > 1 ? " number " + std::to_string(n) : "");
    if (int(all.size()) < n)
        return fail(BadScript, l.number, "no element " + what + " on screen " + engine.screenName());
    ui::Element* e = all[n - 1];
    // One comparison serves both commands: the right-hand side is true for "shown" and false for
    // "hidden", and differing from the actual state is the mismatch.
    if (e->isShown() != (l.cmd == "shown"))
        return fail(Mismatch, l.number, what + " is " + (e->isShown() ? "shown" : "hidden"));
    return Ok;
}

int ScriptRunner::doList(Line&) {
    eng::Engine& engine = backend_.engine();
    ui::Canvas& canvas = engine.scene()->canvas();
    const float s = canvas.scale();
    out_ << "screen " << engine.screenName() << "\n";
    ui::walk(engine.scene()->root(), [&](ui::Element& e) {
        // The order of the tests picks the heading: a button that also has text is listed as a
        // control, and a text field as a field, before the general text test can call either a
        // label. Elements of no such kind print nothing, but the walk goes on past them.
        auto* b = dynamic_cast<ui::Button*>(&e);
        if (b)
            out_ << "control " << (b->operation().empty() ? e.name() : b->operation());
        else if (dynamic_cast<ui::TextField*>(&e))
            out_ << "field " << e.name();
        else if (ui::hasText(e))
            out_ << "label " << e.name();
        else
            return ui::Visit::Continue;
        out_ << (e.isShown() ? "" : " (hidden)");
        if (ui::hasText(e)) {
            // Line breaks become bars in this copy, so each element keeps to one line of output.
            std::string t = ui::textOf(e);
            for (auto& c : t)
                if (c == '\n') c = '|';
            out_ << " \"" << t << "\"";
        }
        // Characters neither the game's font nor the text fallback could draw.
        if (auto* l = dynamic_cast<ui::Label*>(&e)) out_ << " nodraw=" << l->fit().nodraw;
        // Where it sits on screen, in pixels, and whether a press at its centre would reach it.
        ui::Rect r = e.rect();
        out_ << " rect=" << std::lround(r.x * s) << "," << std::lround(r.y * s) << "," << std::lround(r.w * s)
             << "," << std::lround(r.h * s);
        if (e.isShown()) {
            // Reach is asked only for shown elements. Each flag is printed on its own, so one
            // element can carry several, where unreachable() gives just the first reason.
            ui::Canvas::Reach reach = canvas.reach(e);
            if (reach.offScreen) out_ << " offscreen";
            if (reach.coveredBy) out_ << " covered=" << nameOf(*reach.coveredBy);
            if (reach.missed) out_ << " unreachable";
        }
        out_ << "\n";
        return ui::Visit::Continue;
    });
    return Ok;
}

int ScriptRunner::doShot(Line& l) {
    if (l.rest.empty()) return fail(BadScript, l.number, "shot needs a file name");
    if (!writeShot(backend_.engine().framebuffer(), l.rest))
        return fail(BadScript, l.number, "could not write " + l.rest);
    return Ok;
}

// Stops at the first line that does not return Ok and passes its status on. Blank and comment
// lines are numbered too, so the number in a message is the line's place in the text, counted from
// 1.
int ScriptRunner::runText(const std::string& text) {
    std::istringstream in(text);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        int rc = runLine(line, ++n);
        if (rc != Ok) return rc;
    }
    return Ok;
}

int ScriptRunner::runFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened ends with the same status as a faulty script. An empty one
    // gives an empty text and passes.
    if (!in) {
        err_ << "cannot read " << path << "\n";
        return BadScript;
    }
    std::stringstream ss;
    ss << in.rdbuf();
    return runText(ss.str());
}

std::vector<std::string> splitList(const std::string& text) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : text) {
        if (c == ',') {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    // The last piece has no comma to push it. "a,,b" gives three entries with an empty one in the
    // middle, "a," gives two, and an empty text gives none. Spaces are kept.
    if (!cur.empty() || !text.empty()) out.push_back(cur);
    return out;
}

void setSharedState(const std::vector<std::string>& players, const std::vector<std::string>& packs) {
    // Holders outside any screen count as destroyed, so the next real screen takes over.
    auto gm = std::make_shared<GameManager>();
    for (auto& p : players)
        gm->PlayerList.push_back(std::make_shared<PlayerData>(p, 0, 0, false));
    gm->currentPlayer = int32_t(players.size());
    auto menu = std::make_shared<MenuSelector>();
    menu->ModeList = scenes::authoredModeList();
    menu->CustomList = MenuSelector::LoadCustomList(&menu->customUsed);
    // An empty pack list leaves the authored selection alone. Otherwise every pack is switched off
    // first and only exact name matches come back on, so a misspelt name selects nothing and
    // raises no error.
    if (!packs.empty())
        for (auto& m : menu->ModeList) {
            m->selected = false;
            for (auto& p : packs)
                if (p == m->name) m->selected = true;
        }
    GameManager::Instance.ptr = gm;
    MenuSelector::Instance.ptr = menu;
    eng::detach(*gm);
    eng::detach(*menu);
}

// Only success or failure is passed on; doShot turns a failure into a script error.
bool writeShot(const gfx::Framebuffer& fb, const std::string& path) {
    return svc::writeFramePicture(path, fb).ok();
}

} // namespace runner
