// The category texts themselves; each table keeps the order in which it is appended.
#include "Scripts/PhraseTables.h"

namespace phrases {
namespace {
const char* const kToutDoux[] = {
#include "Scripts/phrases/ToutDouxA.inc"
#include "Scripts/phrases/ToutDouxB.inc"
};
const char* const kNoLimit[] = {
#include "Scripts/phrases/NoLimit.inc"
};
const char* const kCulture[] = {
#include "Scripts/phrases/Culture.inc"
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
} // namespace phrases
