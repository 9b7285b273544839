// The addresses, from the build options (compile definitions of this file only), changeable at run time
// for the page's own address and for tests.
#include "scenes/Settings.h"

#ifndef BRINDEL_STORE_URL
#define BRINDEL_STORE_URL ""
#endif
#ifndef BRINDEL_TWITTER_URL
#define BRINDEL_TWITTER_URL ""
#endif
#ifndef BRINDEL_DISCORD_URL
#define BRINDEL_DISCORD_URL ""
#endif
#ifndef BRINDEL_VEXILO_URL
#define BRINDEL_VEXILO_URL ""
#endif
#ifndef BRINDEL_ZAPPARO_URL
#define BRINDEL_ZAPPARO_URL ""
#endif
#ifndef BRINDEL_GAME_URL
#define BRINDEL_GAME_URL ""
#endif

namespace settings {
namespace {
// Indexed by int(link), so the order must match enum Link exactly: Store, Twitter, Discord,
// Vexilo, Zapparo, Game.
std::string g_urls[] = {BRINDEL_STORE_URL,  BRINDEL_TWITTER_URL, BRINDEL_DISCORD_URL,
                        BRINDEL_VEXILO_URL, BRINDEL_ZAPPARO_URL, BRINDEL_GAME_URL};
std::string g_page;
} // namespace

// Returns a reference into the table, so a later setUrl() changes the text a caller still holds by
// reference.
const std::string& url(Link link) {
    return g_urls[int(link)];
}
void setUrl(Link link, std::string address) {
    g_urls[int(link)] = std::move(address);
}

const std::string& pageUrl() {
    return g_page;
}
void setPageUrl(std::string address) {
    g_page = std::move(address);
}

// The configured address wins here and the page is the fallback; gameUrl() ranks them the other
// way round.
const std::string& storeUrl() {
    return url(Link::Store).empty() ? g_page : url(Link::Store);
}
// Also false when the configured store is the page itself, even though storeUrl() then returns an
// address.
bool hasSeparateStore() {
    return !url(Link::Store).empty() && url(Link::Store) != g_page;
}

const std::string& gameUrl() {
    return g_page.empty() ? url(Link::Game) : g_page;
}

const std::string& twitterUrl() {
    return url(Link::Twitter);
}
const std::string& discordUrl() {
    return url(Link::Discord);
}
const std::string& vexiloUrl() {
    return url(Link::Vexilo);
}
const std::string& zapparoUrl() {
    return url(Link::Zapparo);
}
namespace {
#ifdef __EMSCRIPTEN__
// Just the starting value: setPhoneBuild() can override it on either platform, and doing so leaves
// pageUrl() as it was.
bool g_phoneBuild = true;
#else
bool g_phoneBuild = false;
#endif
} // namespace

bool phoneBuild() {
    return g_phoneBuild;
}
void setPhoneBuild(bool phone) {
    g_phoneBuild = phone;
}

} // namespace settings
