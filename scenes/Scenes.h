// The three screens, registered by name, and the authored pack list.
#pragma once
#include <memory>
#include <string>
#include <vector>

#include "Scripts/ModeData.h"
#include "platform/engine/Engine.h"

namespace scenes {
// The game's start-up, the same for every entry point: every screen registered, the title screen as
// home, and `first` loaded (the title screen unless a run starts elsewhere).
void start(eng::Engine& engine, const std::string& first = "Title");
void registerAll(eng::Engine& engine);
void buildTitle(eng::Scene& scene);
void buildModes(eng::Scene& scene);
void buildPlay(eng::Scene& scene);

struct PackInfo {
    const char* name;
    Color32 color;
    bool selected; // at the first visit
    const char* blurb;
};
// Order, colours, first selection and the line each tile shows.
const std::vector<PackInfo>& authoredPacks();
// A pack list as the pack-selection screen authors it, without screen elements.
std::vector<std::shared_ptr<ModeData>> authoredModeList();
} // namespace scenes
