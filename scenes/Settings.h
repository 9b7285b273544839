// Outbound addresses: the game's store page and the maker's pages. A deployer sets them at configure
// time (-DBRINDEL_STORE_URL=... and the others, see README); an address left unset is a link not shown.
#pragma once
#include <string>

namespace settings {

enum class Link { Store, Twitter, Discord, Vexilo, Zapparo, Game };

// As configured; empty when not set.
const std::string& url(Link link);
// Replaces an address (tests; empty: not set).
void setUrl(Link link, std::string url);

// The page the phone build was loaded from (empty elsewhere).
const std::string& pageUrl();
void setPageUrl(std::string url);

// The store page: the configured one, else the page's own address in the phone build, else empty.
const std::string& storeUrl();
// A store page apart from the page itself: the rating prompt then asks for a rating; without one it
// invites the group to share the game's address instead.
bool hasSeparateStore();

// Where a shared list of « Mes catégories » leads: the page's own address in the phone build, else the
// configured address of the phone build, else empty (no link to share).
const std::string& gameUrl();

const std::string& twitterUrl();
const std::string& discordUrl();
const std::string& vexiloUrl();
const std::string& zapparoUrl();

// The phone build (installed from a browser) rather than the desktop or headless program.
bool phoneBuild();
// The phone build's screens in another program (the native side of the phone build's benchmark).
void setPhoneBuild(bool phone);

} // namespace settings
