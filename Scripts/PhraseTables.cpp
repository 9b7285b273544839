// The category texts themselves; each table keeps the order in which it is appended. A table file
// states its themes with THEME(tag, label) and tags each entry with P(tag, phrase); it is read three
// times, once for each array built from it.
#include "Scripts/PhraseTables.h"

namespace phrases {
namespace {

#define THEME(tag, label)
#define P(tag, text) text,
const char* const kToutDoux[] = {
#include "Scripts/phrases/ToutDoux.inc"
};
const char* const kNoLimit[] = {
#include "Scripts/phrases/NoLimit.inc"
};
const char* const kCulture[] = {
#include "Scripts/phrases/Culture.inc"
};
#undef P
#define P(tag, text) #tag,
const char* const kToutDouxTags[] = {
#include "Scripts/phrases/ToutDoux.inc"
};
const char* const kNoLimitTags[] = {
#include "Scripts/phrases/NoLimit.inc"
};
const char* const kCultureTags[] = {
#include "Scripts/phrases/Culture.inc"
};
#undef P
#undef THEME
#define THEME(tag, label) {#tag, label},
#define P(tag, text)
const Theme kToutDouxThemes[] = {
#include "Scripts/phrases/ToutDoux.inc"
};
const Theme kNoLimitThemes[] = {
#include "Scripts/phrases/NoLimit.inc"
};
const Theme kCultureThemes[] = {
#include "Scripts/phrases/Culture.inc"
};
#undef P
#undef THEME

const Table kTables[] = {
    {kToutDoux, kToutDouxTags, kToutDouxThemes},
    {kNoLimit, kNoLimitTags, kNoLimitThemes},
    {kCulture, kCultureTags, kCultureThemes},
};

} // namespace

std::span<const char* const> toutDoux() {
    return kToutDoux;
}
std::span<const char* const> noLimit() {
    return kNoLimit;
}
std::span<const char* const> culture() {
    return kCulture;
}

const Table& toutDouxTable() {
    return kTables[0];
}
const Table& noLimitTable() {
    return kTables[1];
}
const Table& cultureTable() {
    return kTables[2];
}

} // namespace phrases
