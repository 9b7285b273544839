// Script commands: tap, type, key, frames, print, expect, screen, shown, hidden, list, shot.
#include "apps/runner/ScriptRunner.h"

#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "Scripts/GameManager.h"
#include "Scripts/MenuSelector.h"
#include "scenes/Scenes.h"

namespace runner {
namespace {

void walk(ui::Element& e, const std::function<void(ui::Element&)>& f) {
    f(e);
    for (auto& c : e.children())
        walk(*c, f);
}

std::string labelText(ui::Element& e) {
    if (auto* l = dynamic_cast<ui::Label*>(&e)) return l->text();
    if (auto* t = dynamic_cast<ui::TextField*>(&e)) return t->text();
    return {};
}

bool hasText(ui::Element& e) {
    return dynamic_cast<ui::Label*>(&e) || dynamic_cast<ui::TextField*>(&e);
}

// "\n" and "\\" in expected texts.
std::string unescape(const std::string& s) {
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

std::string trimRight(std::string s) {
    while (!s.empty() && (s.back() == '\r' || s.back() == ' ' || s.back() == '\t'))
        s.pop_back();
    return s;
}
} // namespace

ScriptRunner::ScriptRunner(headless::Backend& backend, std::ostream& out, std::ostream& err)
    : backend_(backend), out_(out), err_(err) {}

std::vector<ui::Element*> ScriptRunner::controls(const std::string& name) {
    std::vector<ui::Element*> found;
    eng::Scene* scene = backend_.engine().scene();
    if (!scene) return found;
    walk(scene->root(), [&](ui::Element& e) {
        if (!e.isShown()) return;
        auto* b = dynamic_cast<ui::Button*>(&e);
        bool match = (b && b->operation() == name) ||
                     ((b || dynamic_cast<ui::TextField*>(&e) || e.raycastTarget()) && e.name() == name);
        if (match) found.push_back(&e);
    });
    return found;
}

ui::Element* ScriptRunner::element(const std::string& name) {
    eng::Scene* scene = backend_.engine().scene();
    return scene ? scene->root().find(name) : nullptr;
}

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

int ScriptRunner::fail(int code, int lineNo, const std::string& message) {
    err_ << "line " << lineNo << ": " << message << "\n";
    return code;
}

int ScriptRunner::runLine(const std::string& raw, int lineNo) {
    std::string line = raw;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line[start] == '#') return Ok;
    line = line.substr(start);
    size_t sp = line.find(' ');
    std::string cmd = line.substr(0, sp);
    // Typed and expected texts are taken exactly, trailing spaces included.
    if (cmd != "type" && cmd != "expect") line = trimRight(line);
    std::string rest = sp == std::string::npos || sp >= line.size() ? "" : line.substr(sp + 1);
    std::istringstream args(rest);
    eng::Engine& engine = backend_.engine();

    if (cmd == "tap") {
        std::string name;
        int n = 1;
        args >> name;
        if (name.empty()) return fail(BadScript, lineNo, "tap needs a control name");
        if (!(args >> std::ws).eof() && !(args >> n)) return fail(BadScript, lineNo, "tap: bad index");
        if (n < 1) return fail(BadScript, lineNo, "tap: index counts from 1");
        auto found = controls(name);
        if (int(found.size()) < n)
            return fail(BadScript, lineNo,
                        "no visible control '" + name + "'" + (n > 1 ? " number " + std::to_string(n) : "") +
                            " on screen " + engine.screenName());
        tap(*found[n - 1]);
        return Ok;
    }
    if (cmd == "type") {
        engine.typeText(rest);
        backend_.frame(frameSeconds);
        return Ok;
    }
    if (cmd == "key") {
        if (rest == "return") {
            engine.keyReturn(true);
            backend_.frame(frameSeconds);
            engine.keyReturn(false);
            backend_.frame(frameSeconds);
        } else if (rest == "backspace") {
            engine.keyBackspace();
            backend_.frame(frameSeconds);
        } else {
            return fail(BadScript, lineNo, "unknown key '" + rest + "' (return, backspace)");
        }
        return Ok;
    }
    if (cmd == "frames") {
        long n = 0;
        float seconds = frameSeconds;
        if (!(args >> n) || n < 0) return fail(BadScript, lineNo, "frames needs a count");
        if (!(args >> std::ws).eof() && !(args >> seconds))
            return fail(BadScript, lineNo, "frames: bad seconds");
        for (long i = 0; i < n; ++i)
            backend_.frame(seconds);
        return Ok;
    }
    if (cmd == "print" || cmd == "expect") {
        std::string name;
        args >> name;
        if (name.empty()) return fail(BadScript, lineNo, cmd + " needs a label name");
        ui::Element* e = element(name);
        if (!e || !hasText(*e))
            return fail(BadScript, lineNo, "no label '" + name + "' on screen " + engine.screenName());
        if (cmd == "print") {
            out_ << labelText(*e) << "\n";
            return Ok;
        }
        std::string expected = unescape(rest.size() > name.size() ? rest.substr(name.size() + 1) : "");
        if (labelText(*e) != expected)
            return fail(Mismatch, lineNo,
                        "label '" + name + "' reads \"" + labelText(*e) + "\", expected \"" + expected +
                            "\"");
        return Ok;
    }
    if (cmd == "screen") {
        if (rest.empty()) return fail(BadScript, lineNo, "screen needs a name");
        if (engine.screenName() != rest)
            return fail(Mismatch, lineNo, "screen is " + engine.screenName() + ", expected " + rest);
        return Ok;
    }
    if (cmd == "shown" || cmd == "hidden") {
        std::string name;
        int n = 1;
        args >> name;
        if (name.empty()) return fail(BadScript, lineNo, cmd + " needs an element name");
        if (!(args >> std::ws).eof() && (!(args >> n) || n < 1))
            return fail(BadScript, lineNo, cmd + ": bad index");
        // The N-th element of that name in tree order, shown or not.
        ui::Element* e = nullptr;
        int seen = 0;
        walk(engine.scene()->root(), [&](ui::Element& x) {
            if (!e && x.name() == name && ++seen == n) e = &x;
        });
        std::string what = "'" + name + "'" + (n > 1 ? " number " + std::to_string(n) : "");
        if (!e) return fail(BadScript, lineNo, "no element " + what + " on screen " + engine.screenName());
        if (e->isShown() != (cmd == "shown"))
            return fail(Mismatch, lineNo, what + " is " + (e->isShown() ? "shown" : "hidden"));
        return Ok;
    }
    if (cmd == "list") {
        out_ << "screen " << engine.screenName() << "\n";
        walk(engine.scene()->root(), [&](ui::Element& e) {
            auto* b = dynamic_cast<ui::Button*>(&e);
            if (b)
                out_ << "control " << (b->operation().empty() ? e.name() : b->operation());
            else if (dynamic_cast<ui::TextField*>(&e))
                out_ << "field " << e.name();
            else if (hasText(e))
                out_ << "label " << e.name();
            else
                return;
            out_ << (e.isShown() ? "" : " (hidden)");
            if (hasText(e)) {
                std::string t = labelText(e);
                for (auto& c : t)
                    if (c == '\n') c = '|';
                out_ << " \"" << t << "\"";
            }
            // Characters neither the game's font nor the text fallback could draw.
            if (auto* l = dynamic_cast<ui::Label*>(&e)) out_ << " nodraw=" << l->fit().nodraw;
            out_ << "\n";
        });
        return Ok;
    }
    if (cmd == "shot") {
        if (rest.empty()) return fail(BadScript, lineNo, "shot needs a file name");
        if (!writeShot(engine.framebuffer(), rest)) return fail(BadScript, lineNo, "could not write " + rest);
        return Ok;
    }
    return fail(BadScript, lineNo, "unknown command '" + cmd + "'");
}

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

bool writeShot(const gfx::Framebuffer& fb, const std::string& path) {
    std::vector<uint8_t> rgb = gfx::toRgb(fb);
    return svc::writePicture(path, rgb.data(), fb.width, fb.height) == svc::Status::Ok;
}

} // namespace runner
