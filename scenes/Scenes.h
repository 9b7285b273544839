// The three screens, registered by name, and the authored pack list.
#pragma once
#include <memory>
#include <vector>

#include "Scripts/ModeData.h"
#include "platform/engine/Engine.h"

namespace scenes {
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
