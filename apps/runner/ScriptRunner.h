// The scripted runner: drives the game line by line through taps, typing and frames, like a player.
#pragma once
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

#include "platform/headless/HeadlessBackend.h"

namespace runner {

// Exit statuses of a run.
enum Exit { Ok = 0, Mismatch = 1, BadScript = 2 };

class ScriptRunner {
  public:
    ScriptRunner(headless::Backend& backend, std::ostream& out, std::ostream& err);
    // Runs one script line; numbering is for messages. Returns Ok, Mismatch or BadScript.
    int runLine(const std::string& line, int lineNo);
    int runText(const std::string& text);
    int runFile(const std::string& path);

    void tap(ui::Element& control);
    // Controls (buttons, the name field, blocking panels) and labels of the loaded screen.
    std::vector<ui::Element*> controls(const std::string& name);
    ui::Element* element(const std::string& name);
    // Empty when a press at the element's centre reaches it; else why not ("is covered by 'X'").
    std::string unreachable(ui::Element& e);
    float frameSeconds = 1.f / 60;

  private:
    // The commands: one handler each, looked up by the line's first word.
    struct Line;
    static const std::vector<std::pair<std::string, int (ScriptRunner::*)(Line&)>>& commands();
    int doTap(Line& l);
    int doScroll(Line& l);
    int doType(Line& l);
    int doKey(Line& l);
    int doFrames(Line& l);
    int doText(Line& l);
    int doScreen(Line& l);
    int doShown(Line& l);
    int doList(Line& l);
    int doShot(Line& l);
    int fail(int code, int lineNo, const std::string& message);
    headless::Backend& backend_;
    std::ostream& out_;
    std::ostream& err_;
};

// Roster and pack selection as the menus would leave them, for runs that start on "Play".
void setSharedState(const std::vector<std::string>& players, const std::vector<std::string>& packs);
std::vector<std::string> splitList(const std::string& text);

// Writes the framebuffer as PNG.
bool writeShot(const gfx::Framebuffer& fb, const std::string& path);

} // namespace runner
