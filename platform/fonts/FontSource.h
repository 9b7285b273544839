// Where the text fallback finds fonts for a character: a pinned list of files (headless, so pictures
// are the same on every machine) or fontconfig (desktop, whatever the user has installed).
#pragma once
#include <string>
#include <vector>

namespace fonts {

class FontSource {
  public:
    virtual ~FontSource() = default;
    // Font files to try for `cp`, best first. `emoji`: the character wants a colour emoji.
    virtual std::vector<std::string> filesFor(char32_t cp, bool emoji) = 0;
};

// Debian's Noto fonts (fonts-noto-core, fonts-noto-color-emoji) and Droid Sans Fallback
// (fonts-droid-fallback, for Chinese and Japanese) and Guseul (fonts-alee, Korean), at fixed paths;
// missing files are skipped.
class PinnedFonts : public FontSource {
  public:
    PinnedFonts();
    explicit PinnedFonts(std::vector<std::string> files, std::string emojiFile)
        : files_(std::move(files)), emoji_(std::move(emojiFile)) {}
    std::vector<std::string> filesFor(char32_t cp, bool emoji) override;

  private:
    std::vector<std::string> files_;
    std::string emoji_;
};

// fontconfig's best sans-serif bold face that has the character (a colour one for emoji).
class FontconfigFonts : public FontSource {
  public:
    FontconfigFonts();
    ~FontconfigFonts() override;
    FontconfigFonts(const FontconfigFonts&) = delete;
    FontconfigFonts& operator=(const FontconfigFonts&) = delete;
    std::vector<std::string> filesFor(char32_t cp, bool emoji) override;

  private:
    bool ready_ = false;
};

} // namespace fonts
