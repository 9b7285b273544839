// Outbound addresses: the store page (rating link, share message) and the maker's pages.
#pragma once
#include <string>

namespace settings {
const std::string& storeUrl();
// The web build points the store page at the page's own address.
void setStoreUrl(std::string url);
const std::string& twitterUrl();
const std::string& discordUrl();
const std::string& vexiloUrl();
const std::string& zapparoUrl();
} // namespace settings
