// The one place the game's outbound addresses are set.
#include "scenes/Settings.h"

namespace settings {
namespace {
std::string g_store = "https://play.google.com/store/apps/details?id=app.brindel";
const std::string kTwitter = "https://twitter.com/brindeljeu";
const std::string kDiscord = "https://discord.gg/brindel";
const std::string kVexilo = "https://play.google.com/store/apps/details?id=app.vexilo";
const std::string kZapparo = "https://play.google.com/store/apps/details?id=app.zapparo";
} // namespace

const std::string& storeUrl() {
    return g_store;
}
void setStoreUrl(std::string url) {
    if (!url.empty()) g_store = std::move(url);
}
const std::string& twitterUrl() {
    return kTwitter;
}
const std::string& discordUrl() {
    return kDiscord;
}
const std::string& vexiloUrl() {
    return kVexilo;
}
const std::string& zapparoUrl() {
    return kZapparo;
}
} // namespace settings
