// The two font sources of the text fallback.
#include "platform/fonts/FontSource.h"

#include <fontconfig/fontconfig.h>

namespace fonts {

namespace {
// Answers which font files to try for a character, best first, without opening any of them. One
// source gives the same fixed list for every character and only moves the colour emoji file to the
// front or the back. The other has fontconfig rank the installed fonts and returns at most four
// files whose character set includes the character.
const char* const kNoto = "/usr/share/fonts/truetype/noto/";
} // namespace

// Bold where the family has it, to sit beside the game's bold text font.
PinnedFonts::PinnedFonts()
    : files_{std::string(kNoto) + "NotoSans-Bold.ttf",
             std::string(kNoto) + "NotoSansArabic-Bold.ttf",
             std::string(kNoto) + "NotoSansHebrew-Bold.ttf",
             std::string(kNoto) + "NotoSansDevanagari-Bold.ttf",
             std::string(kNoto) + "NotoSansThai-Bold.ttf",
             std::string(kNoto) + "NotoSansSymbols-Bold.ttf",
             std::string(kNoto) + "NotoSansSymbols2-Regular.ttf",
             "/usr/share/fonts/truetype/droid/DroidSansFallbackFull.ttf",
             "/usr/share/fonts/truetype/alee/Guseul.ttf"},
      emoji_(std::string(kNoto) + "NotoColorEmoji.ttf") {}

std::vector<std::string> PinnedFonts::filesFor(char32_t, bool emoji) {
    std::vector<std::string> out;
    // For ordinary text the emoji file is still offered, but last, so a character that both kinds
    // of font have gets a text face.
    if (emoji) out.push_back(emoji_);
    out.insert(out.end(), files_.begin(), files_.end());
    if (!emoji) out.push_back(emoji_);
    return out;
}

FontconfigFonts::FontconfigFonts() = default;

FontconfigFonts::~FontconfigFonts() {
    // FcFini would free what other users of fontconfig in the process (SDL) may still hold.
}

std::vector<std::string> FontconfigFonts::filesFor(char32_t cp, bool emoji) {
    // Initialised on first use. A failed FcInit leaves ready_ false, so this call returns no files
    // and the next one tries again.
    if (!ready_) ready_ = FcInit() == FcTrue;
    if (!ready_) return {};
    FcPattern* pat = FcPatternCreate();
    FcCharSet* cs = FcCharSetCreate();
    FcCharSetAddChar(cs, FcChar32(cp));
    FcPatternAddCharSet(pat, FC_CHARSET, cs);
    FcPatternAddString(pat, FC_FAMILY, reinterpret_cast<const FcChar8*>(emoji ? "emoji" : "sans-serif"));
    if (emoji)
        FcPatternAddBool(pat, FC_COLOR, FcTrue);
    else
        FcPatternAddInteger(pat, FC_WEIGHT, FC_WEIGHT_BOLD);
    FcConfigSubstitute(nullptr, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    std::vector<std::string> out;
    FcResult result = FcResultNoMatch;
    if (FcFontSet* set = FcFontSort(nullptr, pat, FcFalse, nullptr, &result)) {
        for (int i = 0; i < set->nfont && out.size() < 4; ++i) {
            FcChar8* file = nullptr;
            FcCharSet* has = nullptr;
            // The sort ranks by closeness and does not drop fonts lacking the character, so each
            // one is checked.
            if (FcPatternGetCharSet(set->fonts[i], FC_CHARSET, 0, &has) != FcResultMatch ||
                !FcCharSetHasChar(has, FcChar32(cp)))
                continue;
            if (FcPatternGetString(set->fonts[i], FC_FILE, 0, &file) == FcResultMatch)
                out.emplace_back(reinterpret_cast<const char*>(file));
        }
        // The file strings belong to the set and were copied into out before this.
        FcFontSetDestroy(set);
    }
    FcCharSetDestroy(cs);
    FcPatternDestroy(pat);
    return out;
}

} // namespace fonts
