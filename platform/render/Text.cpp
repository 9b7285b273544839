// Text layout and drawing: UTF-8 to glyphs, kerning, line breaking, shrink-to-fit, alignment.
// Text is always literal; nothing in it is ever read as markup.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <type_traits>
#include <unordered_map>

#include "platform/base/Utf8.h"
#include "platform/render/Blend.h"
#include "platform/render/FontFace.h"
#include "platform/render/Render.h"
#include "platform/render/TextFallback.h"

namespace gfx {
namespace {

using base::decodeUtf8;
using base::encodeUtf8;
using base::kReplacement;

// Run: characters the embedded font lacks, drawn as one piece by the text fallback.
enum class Kind : uint8_t { Glyph, Space, Newline, Run };

// One visible character, or one fallback run, in font units.
struct Item {
    char32_t cp = 0;
    int glyph = 0;
    int advance = 0;
    int kern = 0; // against the item before it, when both are on the same line
    Kind kind = Kind::Glyph;
    std::string run; // UTF-8 of a fallback run
};

struct Line {
    std::size_t begin = 0, end = 0;
    float width = 0; // font units, trailing spaces left out
};

// Characters that take no room: combining marks (the font has none of its own), joiners, variation
// selectors, direction marks, emoji modifiers and tags, controls.
bool takesNoRoom(char32_t c) {
    if (c < 0x20 || (c >= 0x7F && c < 0xA0)) return true;
    static constexpr struct {
        char32_t lo, hi;
    } ranges[] = {
        {0x00AD, 0x00AD}, {0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05BD},   {0x05BF, 0x05C7},
        {0x0610, 0x061A}, {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06ED},   {0x0E31, 0x0E31},
        {0x0E34, 0x0E3A}, {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF},   {0x1DC0, 0x1DFF},   {0x200B, 0x200F},
        {0x202A, 0x202E}, {0x2060, 0x206F},   {0x20D0, 0x20FF},   {0xFE00, 0xFE0F},   {0xFE20, 0xFE2F},
        {0xFEFF, 0xFEFF}, {0x1F3FB, 0x1F3FF}, {0xE0000, 0xE007F}, {0xE0100, 0xE01EF},
    };
    for (const auto& r : ranges)
        if (c >= r.lo && c <= r.hi) return true;
    return false;
}

// Base letter + combining accent typed apart (decomposed input) to the precomposed letter the font has.
char32_t compose(char32_t base, char32_t mark) {
    static constexpr struct {
        char16_t mark;
        const char* bases;
        const char16_t* made;
    } table[] = {
        {0x0300, "AEIOUaeiou", u"ÀÈÌÒÙàèìòù"},
        {0x0301, "AEIOUYaeiouy", u"ÁÉÍÓÚÝáéíóúý"},
        {0x0302, "AEIOUaeiou", u"ÂÊÎÔÛâêîôû"},
        {0x0303, "ANOano", u"ÃÑÕãñõ"},
        {0x0308, "AEIOUYaeiouy", u"ÄËÏÖÜŸäëïöüÿ"},
        {0x030A, "Aa", u"Åå"},
        {0x0327, "Cc", u"Çç"},
    };
    if (base > 0x7F) return 0;
    for (const auto& t : table) {
        if (t.mark != mark) continue;
        for (int i = 0; t.bases[i]; ++i)
            if (char32_t(static_cast<unsigned char>(t.bases[i])) == base) return t.made[i];
    }
    return 0;
}

bool isRegionalIndicator(char32_t c) {
    return c >= 0x1F1E6 && c <= 0x1F1FF;
}

bool inRanges(char32_t c, std::initializer_list<std::pair<char32_t, char32_t>> ranges) {
    for (const auto& r : ranges)
        if (c >= r.first && c <= r.second) return true;
    return false;
}

bool isRtl(char32_t c) {
    return inRanges(
        c, {{0x0590, 0x08FF}, {0xFB1D, 0xFDFF}, {0xFE70, 0xFEFE}, {0x10800, 0x10FFF}, {0x1E800, 0x1EFFF}});
}

// Letters that end a right-to-left run: on a left-to-right line they keep their own direction.
bool isStrongLtr(char32_t c) {
    if ((c >= U'A' && c <= U'Z') || (c >= U'a' && c <= U'z')) return true;
    if (c == 0xD7 || c == 0xF7) return false;
    return inRanges(c, {{0x00C0, 0x024F},
                        {0x0370, 0x052F},
                        {0x0900, 0x0FFF},
                        {0x1100, 0x11FF},
                        {0x1E00, 0x1FFF},
                        {0x3040, 0x30FF},
                        {0x3400, 0x9FFF},
                        {0xAC00, 0xD7AF},
                        {0x20000, 0x2FFFF}});
}

// Characters that belong to the one before them: marks, joiners, variation selectors, emoji
// modifiers, tags, the keycap.
bool attaches(char32_t c) {
    return inRanges(c, {{0x0300, 0x036F},   {0x0483, 0x0489},   {0x0591, 0x05C7},  {0x0610, 0x061A},
                        {0x064B, 0x065F},   {0x0670, 0x0670},   {0x06D6, 0x06ED},  {0x0900, 0x0903},
                        {0x093A, 0x094F},   {0x0951, 0x0957},   {0x0962, 0x0963},  {0x0E31, 0x0E31},
                        {0x0E34, 0x0E3A},   {0x0E47, 0x0E4E},   {0x1AB0, 0x1AFF},  {0x1DC0, 0x1DFF},
                        {0x200C, 0x200D},   {0x20D0, 0x20FF},   {0xFE00, 0xFE0F},  {0xFE20, 0xFE2F},
                        {0x1F3FB, 0x1F3FF}, {0xE0020, 0xE007F}, {0xE0100, 0xE01EF}});
}

// Attached characters that change how their base looks, so the base goes to the fallback with them:
// marks the font cannot compose, emoji presentation, the keycap, skin tones.
bool pullsBase(char32_t base, char32_t c, const FontFace& face) {
    if (c == 0xFE0F || c == 0x20E3 || (c >= 0x1F3FB && c <= 0x1F3FF)) return true;
    if (c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0E) || c >= 0xE0000) return false;
    if (!attaches(c)) return false;
    const char32_t made = (c >= 0x0300 && c <= 0x036F) ? compose(base, c) : 0;
    return !(made && face.glyphFor(made));
}

bool isBlank(char32_t c) {
    return c == U' ' || c == U'\t' || c == 0xA0 || c == 0x202F || (c >= 0x2000 && c <= 0x200A);
}

// What the embedded font cannot draw itself, and right-to-left letters, whose order only a shaper
// with bidi knows.
bool needsFallback(char32_t c, const FontFace& face) {
    if (isRtl(c)) return true;
    if (c < 0x20 || c == 0x2011 || c == 0x2028 || c == 0x2029 || isBlank(c) || c == kReplacement)
        return false;
    if (takesNoRoom(c) || attaches(c)) return false;
    return face.glyphFor(c) == 0;
}

struct Span {
    std::size_t begin = 0, end = 0;
};

// Stretches of `text` the fallback draws. A right-to-left stretch runs on to the next left-to-right
// letter, so the digits and punctuation inside it are ordered with it (« محمد : 2 »); blanks at its
// end stay outside, where lines may break.
std::vector<Span> fallbackSpans(const std::u32string& text, const FontFace& face) {
    std::vector<Span> spans;
    const std::size_t n = text.size();
    for (std::size_t i = 0; i < n;) {
        const char32_t c = text[i];
        std::size_t begin = n;
        if (needsFallback(c, face))
            begin = i;
        else if (i > 0 && (spans.empty() || spans.back().end < i) && !isBlank(text[i - 1]) &&
                 text[i - 1] != U'\n' && text[i - 1] != U'\r' && pullsBase(text[i - 1], c, face))
            begin = i - 1;
        if (begin == n) {
            ++i;
            continue;
        }
        bool rtl = isRtl(c) || isRtl(text[begin]);
        std::size_t j = i + 1;
        for (; j < n; ++j) {
            const char32_t d = text[j];
            if (d == U'\n' || d == U'\r') break;
            if (attaches(d)) continue;
            if (rtl ? !isStrongLtr(d) : needsFallback(d, face)) {
                rtl = rtl || isRtl(d);
                continue;
            }
            break;
        }
        std::size_t e = j;
        while (e > i + 1 && isBlank(text[e - 1]))
            --e;
        spans.push_back({begin, e});
        i = e;
    }
    return spans;
}

std::vector<Item> toItems(std::string_view utf8, const FontFace& face) {
    const std::u32string text = decodeUtf8(utf8);
    std::vector<Item> items;
    items.reserve(text.size());
    std::vector<Span> spans;
    if (textFallback()) spans = fallbackSpans(text, face);
    // A stretch the fallback cannot draw whole is tried again cluster by cluster, so one character
    // without a font shows as one box and leaves the rest readable.
    for (std::size_t k = 0; k < spans.size(); ++k) {
        const Span sp = spans[k];
        const std::string run = encodeUtf8(std::u32string_view(text).substr(sp.begin, sp.end - sp.begin));
        if (detail::fallbackWidth(run, float(face.unitsPerEm())) > 0.f) continue;
        std::vector<Span> parts;
        for (std::size_t i = sp.begin; i < sp.end;) {
            std::size_t j = i + 1;
            while (j < sp.end && (attaches(text[j]) || text[j - 1] == 0x200D))
                ++j;
            if (!isBlank(text[i])) parts.push_back({i, j});
            i = j;
        }
        if (parts.size() <= 1) continue;
        spans.erase(spans.begin() + std::ptrdiff_t(k));
        spans.insert(spans.begin() + std::ptrdiff_t(k), parts.begin(), parts.end());
        k += parts.size() - 1;
    }
    std::size_t nextSpan = 0;
    const int spaceGlyph = face.glyphFor(U' ');
    bool joined = false, flagOpen = false;
    auto push = [&](char32_t cp, int glyph, int advance, Kind kind) {
        Item it{cp, glyph, advance, 0, kind, {}};
        if (!items.empty() && items.back().kind != Kind::Newline && items.back().kind != Kind::Run &&
            kind != Kind::Newline)
            it.kern = face.kern(items.back().glyph, glyph);
        items.push_back(std::move(it));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (nextSpan < spans.size() && spans[nextSpan].begin == i) {
            const Span sp = spans[nextSpan++];
            std::string run = encodeUtf8(std::u32string_view(text).substr(sp.begin, sp.end - sp.begin));
            // In font units: the fallback's width at an em of unitsPerEm pixels.
            const float w = detail::fallbackWidth(run, float(face.unitsPerEm()));
            if (w > 0.f) {
                Item it{text[sp.begin], -1, int(std::lround(w)), 0, Kind::Run, std::move(run)};
                items.push_back(std::move(it));
                joined = flagOpen = false;
                i = sp.end - 1;
                continue;
            }
        }
        char32_t c = text[i];
        const bool afterJoiner = joined;
        joined = false;
        if (c == U'\r') {
            if (i + 1 < text.size() && text[i + 1] == U'\n') continue;
            c = U'\n';
        }
        if (c == U'\n') {
            push(c, 0, 0, Kind::Newline);
            flagOpen = false;
            continue;
        }
        if (c == U'\t' || c == 0x2028 || c == 0x2029) c = U' ';
        if (!items.empty() && items.back().kind == Kind::Glyph && c >= 0x0300 && c <= 0x036F) {
            const char32_t made = compose(items.back().cp, c);
            if (int g = made ? face.glyphFor(made) : 0) {
                Item prev = items.back();
                items.pop_back();
                push(made, g, face.advance(g), prev.kind);
                continue;
            }
        }
        if (takesNoRoom(c)) {
            joined = c == 0x200D;
            continue;
        }
        if (c >= 0x2000 && c <= 0x200A) { // typographic spaces break like a space
            const int adv = face.advance(spaceGlyph);
            push(c, spaceGlyph, (c == 0x2009 || c == 0x200A) ? adv / 2 : adv, Kind::Space);
            continue;
        }
        if (c == 0x202F) { // narrow no-break space, common in French before ; : ! ?
            const int g = face.glyphFor(0xA0);
            push(c, g, face.advance(g) / 2, Kind::Glyph);
            continue;
        }
        if (c == 0x2011) c = U'-'; // non-breaking hyphen
        const int glyph = face.glyphFor(c);
        if (glyph == 0 && !items.empty() && items.back().glyph == 0 && items.back().kind == Kind::Glyph) {
            // One box per emoji sequence and per flag, not one per code point.
            if (afterJoiner) continue;
            if (isRegionalIndicator(c) && flagOpen) {
                flagOpen = false;
                continue;
            }
        }
        flagOpen = isRegionalIndicator(c) && glyph == 0;
        push(c, glyph, face.advance(glyph), c == U' ' ? Kind::Space : Kind::Glyph);
    }
    return items;
}

float lineWidth(const std::vector<Item>& items, std::size_t b, std::size_t e) {
    while (e > b && items[e - 1].kind == Kind::Space)
        --e;
    float w = 0;
    for (std::size_t i = b; i < e; ++i)
        w += float(items[i].advance + (i > b ? items[i].kern : 0));
    return w;
}

// Greedy breaking of one paragraph [b, e) at `maxW` font units: after the last space or hyphen that
// fits, or inside a word that is too long for a line on its own.
void breakParagraph(const std::vector<Item>& items, std::size_t b, std::size_t e, float maxW,
                    std::vector<Line>& lines, bool& brokeWord) {
    std::size_t start = b;
    do {
        float w = 0;
        std::size_t j = start, end = 0, next = 0;
        bool canBreak = false;
        for (; j < e; ++j) {
            const Item& it = items[j];
            const float nw = w + float(it.advance + (j > start ? it.kern : 0));
            if (it.kind != Kind::Space && nw > maxW && j > start) break;
            if (it.kind == Kind::Space && j > start && items[j - 1].kind != Kind::Space) {
                end = j, canBreak = true;
                next = j;
                while (next < e && items[next].kind == Kind::Space)
                    ++next;
            } else if (it.cp == U'-' && j > start && j + 1 < e && items[j + 1].kind == Kind::Glyph) {
                end = next = j + 1, canBreak = true;
            }
            w = nw;
        }
        if (j >= e) {
            lines.push_back({start, e, lineWidth(items, start, e)});
            return;
        }
        if (!canBreak) {
            end = next = j;
            brokeWord = true;
        }
        lines.push_back({start, end, lineWidth(items, start, end)});
        start = next;
    } while (start < e);
}

std::vector<Line> layout(const std::vector<Item>& items, float maxW, bool& brokeWord) {
    std::vector<Line> lines;
    if (items.empty()) return lines;
    std::size_t b = 0;
    for (;;) {
        std::size_t e = b;
        while (e < items.size() && items[e].kind != Kind::Newline)
            ++e;
        if (e == b)
            lines.push_back({b, b, 0.f});
        else
            breakParagraph(items, b, e, maxW, lines, brokeWord);
        if (e == items.size()) break;
        b = e + 1;
    }
    return lines;
}

struct Laid {
    TextFit fit;
    std::vector<Line> lines;
    bool brokeWord = false; // a word had to be cut to fit a line
    bool whole() const { return fit.fits && !brokeWord; }
    bool fits() const { return fit.fits; }
};

float spacingOf(const TextStyle& s) {
    return std::isfinite(s.lineSpacing) && s.lineSpacing > 0.f ? s.lineSpacing : 1.f;
}

Laid layoutAt(const std::vector<Item>& items, const FontFace& face, float size, float boxW, float boxH,
              const TextStyle& style) {
    Laid out;
    const float scale = face.scaleForHeight(size);
    const float maxW = style.wrap ? boxW / scale : std::numeric_limits<float>::infinity();
    out.lines = layout(items, maxW, out.brokeWord);
    float widest = 0;
    for (const Line& l : out.lines)
        widest = std::max(widest, l.width);
    const int n = int(out.lines.size());
    out.fit.size = size;
    out.fit.lines = n;
    out.fit.width = widest * scale;
    out.fit.height = n > 0 ? size + float(n - 1) * size * spacingOf(style) : 0.f;
    constexpr float slack = 0.01f; // float noise, far below a pixel
    out.fit.fits = out.fit.width <= boxW + slack && out.fit.height <= boxH + slack;
    return out;
}

// The largest size <= style.size that fits: style.size itself, then whole pixel sizes, then minSize.
// A size that keeps every word whole wins over a larger one that cuts a word; words are cut only when
// even minSize cannot keep them whole.
Laid fitText(const std::vector<Item>& items, float boxW, float boxH, const TextStyle& style) {
    const FontFace& face = FontFace::text();
    if (!face.valid() || !std::isfinite(style.size) || !(style.size > 0.f)) return {};
    if (!(boxW >= 0.f)) boxW = 0; // also NaN
    if (!(boxH >= 0.f)) boxH = 0;
    const float top = std::min(style.size, 1e6f);
    const float bottom = std::isfinite(style.minSize) ? std::clamp(style.minSize, std::min(1.f, top), top)
                                                      : std::min(1.f, top);

    Laid first = layoutAt(items, face, top, boxW, boxH, style);
    if (first.whole() || bottom >= top) return first;
    // Whole sizes strictly between bottom and top, largest first; index `wholes` stands for bottom.
    const float firstWhole = std::ceil(top) - 1.f;
    const int wholes = std::max(0, int(firstWhole - std::floor(bottom)));
    auto candidate = [&](int i) { return i < wholes ? firstWhole - float(i) : bottom; };
    // Smaller text never needs more room, so the first candidate that passes is found by bisection.
    auto largest = [&](bool (Laid::*test)() const, const Laid& fallback) {
        Laid best = fallback;
        int lo = 0, hi = wholes;
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            Laid l = layoutAt(items, face, candidate(mid), boxW, boxH, style);
            if ((l.*test)()) {
                best = std::move(l);
                hi = mid;
            } else {
                lo = mid + 1;
            }
        }
        return best;
    };
    Laid smallest = layoutAt(items, face, bottom, boxW, boxH, style);
    if (smallest.whole()) return largest(&Laid::whole, smallest);
    if (first.fit.fits) return first;
    if (!smallest.fit.fits) return smallest;
    return largest(&Laid::fits, smallest);
}

int boxes(const std::vector<Item>& items) {
    int n = 0;
    for (const Item& it : items)
        n += it.kind == Kind::Glyph && it.glyph == 0;
    return n;
}

// A line's glyphs as one piece of coverage, kept with its layout and drawn row by row rather than glyph
// by glyph. The first drawing of a line notes its pen; the second from the same pen gathers what it
// draws, so a line that moves sideways every frame never pays for it.
struct LineInk {
    float pen = std::numeric_limits<float>::quiet_NaN();
    bool tried = false; // gathered from this pen: groups made, or none where they cannot stand for the line
    InkGroups groups;
};

// A text laid out in a box: its items and lines at the size that fits.
struct LaidText {
    std::vector<Item> items;
    Laid laid;
    std::vector<LineInk> ink; // one a line
};

// Laid-out texts by everything their layout reads: the text, the box's size, the sizing part of the
// style and the installed fallback. A tall label redrawn band by band, or a screen redrawn every frame,
// is laid out once; a changed text or box is another key, so nothing stale is ever drawn.
struct LayoutCache {
    static constexpr std::size_t kBudget = 2u << 20; // bytes held before starting over
    std::unordered_map<std::string, LaidText> map;
    std::size_t bytes = 0;
    std::string key; // reused, so a hit allocates nothing
};
thread_local LayoutCache layoutCache;

template <class T> void appendBytes(std::string& s, const T& v) {
    s.append(reinterpret_cast<const char*>(&v), sizeof v);
}

LaidText& laidOut(std::string_view utf8, float boxW, float boxH, const TextStyle& style) {
    LayoutCache& c = layoutCache;
    std::string& key = c.key;
    key.assign(utf8.data(), utf8.size());
    appendBytes(key, boxW), appendBytes(key, boxH), appendBytes(key, style.size);
    appendBytes(key, style.minSize), appendBytes(key, style.lineSpacing), appendBytes(key, style.wrap);
    appendBytes(key, detail::fallbackGeneration());
    if (auto it = c.map.find(key); it != c.map.end()) return it->second;
    LaidText t;
    t.items = toItems(utf8, FontFace::text());
    t.laid = fitText(t.items, boxW, boxH, style);
    t.laid.fit.nodraw = boxes(t.items);
    t.ink.resize(t.laid.lines.size());
    std::size_t size = key.size() + sizeof(LaidText) + t.items.size() * sizeof(Item) +
                       t.laid.lines.size() * sizeof(Line) + t.ink.size() * sizeof(LineInk);
    for (const Item& it : t.items)
        size += it.run.size();
    if (c.bytes + size > LayoutCache::kBudget) {
        c.map.clear();
        c.bytes = 0;
    }
    c.bytes += size;
    return c.map.emplace(key, std::move(t)).first->second;
}

// Where a laid-out text's first line starts in its box, and where a line of width lw starts on its row:
// the drawing and the reach of a text both place lines so.
float firstLineTop(float y, float h, float height, VAlign valign) {
    if (valign == VAlign::Middle) return y + (h - height) * 0.5f;
    if (valign == VAlign::Bottom) return y + h - height;
    return y;
}

float lineStart(float x, float w, float lw, HAlign halign) {
    if (halign == HAlign::Center) return x + (w - lw) * 0.5f;
    if (halign == HAlign::Right) return x + w - lw;
    return x;
}
} // namespace

TextFit measureText(std::string_view utf8, float boxW, float boxH, const TextStyle& style) {
    return laidOut(utf8, boxW, boxH, style).laid.fit;
}

IRect textReach(float x, float y, float w, float h, std::string_view utf8, const TextStyle& style) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return {};
    const LaidText& text = laidOut(utf8, w, h, style);
    const Laid& laid = text.laid;
    if (laid.lines.empty() || style.color.a == 0) return {};
    constexpr float kFar = 1e9f;
    const IRect box = detail::pixelBox(x, y, w, h, {-int(kFar), -int(kFar), 2 * int(kFar), 2 * int(kFar)});
    // Another font draws a run its own way: the whole box.
    for (const Item& it : text.items)
        if (it.kind == Kind::Run) return box;
    const FontFace& face = FontFace::text();
    const float size = laid.fit.size, scale = face.scaleForHeight(size);
    const float lineStep = size * spacingOf(style);
    const float top = firstLineTop(y, h, laid.fit.height, style.valign);
    // Each line with the vertical slack drawText allows and a whole size of slack on either side for
    // bearings and kerning.
    IRect all{};
    for (std::size_t k = 0; k < laid.lines.size(); ++k) {
        const float lineTop = top + float(k) * lineStep, lw = laid.lines[k].width * scale;
        const float pen = lineStart(x, w, lw, style.halign);
        const float x0 = std::floor(pen - size) - 1, x1 = std::ceil(pen + lw + size) + 1;
        const float y0 = std::floor(lineTop - size * 0.5f) - 1, y1 = std::ceil(lineTop + size * 1.5f) + 1;
        if (!(x0 > -kFar && x1 < kFar && y0 > -kFar && y1 < kFar)) return box;
        all = unite(all, intersect(box, {int(x0), int(y0), int(x1 - x0), int(y1 - y0)}));
    }
    return all;
}

namespace {
// Where drawText puts each item of the lines that may reach rows [top, bottom): `visit(with, item, pen,
// baseline)` for each, the pen where the item starts. The drawing and the ink of a text place items so
// (one copy of the walk, for a smaller phone build).
using ItemVisit = void (*)(void* with, const Item& it, float pen, int baseline);
// Before a line's items, `begin(with, line, pen, baseline)`: false leaves them unvisited.
using LineVisit = bool (*)(void* with, std::size_t line, float pen, int baseline);
[[gnu::noinline]] void placeItems(const LaidText& text, float x, float y, float w, float h,
                                  const TextStyle& style, int top, int bottom, ItemVisit visit,
                                  LineVisit begin, void* with) {
    const FontFace& face = FontFace::text();
    const std::vector<Item>& items = text.items;
    const Laid& laid = text.laid;
    const float size = laid.fit.size, scale = face.scaleForHeight(size);
    const float lineStep = size * spacingOf(style);
    const float first = firstLineTop(y, h, laid.fit.height, style.valign);
    for (std::size_t k = 0; k < laid.lines.size(); ++k) {
        const Line& line = laid.lines[k];
        const float lineTop = first + float(k) * lineStep;
        // Accents over capitals and some descenders reach outside ascent..descent: half a size of slack,
        // so that a clip cutting through a line draws the same pixels as a whole redraw.
        if (lineTop - size * 0.5f >= float(bottom) || lineTop + size * 1.5f <= float(top)) continue;
        const int baseline = int(std::lround(lineTop + float(face.ascent()) * scale));
        const float lw = line.width * scale;
        float pen = lineStart(x, w, lw, style.halign);
        if (!begin(with, k, pen, baseline)) continue;
        for (std::size_t i = line.begin; i < line.end; ++i) {
            const Item& it = items[i];
            if (i > line.begin) pen += float(it.kern) * scale;
            visit(with, it, pen, baseline);
            pen += float(it.advance) * scale;
        }
    }
}

template <class Visit, class Begin>
void placeItems(const LaidText& text, float x, float y, float w, float h, const TextStyle& style, int top,
                int bottom, Visit&& visit, Begin&& begin) {
    struct Both {
        std::remove_reference_t<Visit>& visit;
        std::remove_reference_t<Begin>& begin;
    } both{visit, begin};
    placeItems(
        text, x, y, w, h, style, top, bottom,
        [](void* with, const Item& it, float pen, int baseline) {
            static_cast<Both*>(with)->visit(it, pen, baseline);
        },
        [](void* with, std::size_t line, float pen, int baseline) {
            return static_cast<Both*>(with)->begin(line, pen, baseline);
        },
        &both);
}

// The coverage of a line's glyphs as they are drawn, side by side in a box around the line: a size of
// room on either side, two above the baseline and one below. Not where a fallback run is drawn, nor where
// two glyphs ink the same pixel, which one coverage cannot blend twice. A silly text must not hold
// megabytes.
struct Gather {
    static constexpr long long kMaxBytes = 1LL << 20;
    int x0 = 0, y0 = 0, w = 0, h = 0;
    bool ok = false;
    std::vector<uint8_t> cover;

    void start(float pen, float lw, float size) {
        const float l = std::floor(pen - size), r = std::ceil(pen + lw + size), s = std::ceil(size);
        if (!(r - l > 0.f && (r - l) * 3.f * s <= float(kMaxBytes) && std::fabs(l) < 1e7f)) return;
        x0 = int(l), y0 = -2 * int(s), w = int(r - l), h = 3 * int(s);
        cover.assign(std::size_t(w) * std::size_t(h), 0);
        ok = true;
    }
    void add(const GlyphBitmap& g, int px) {
        const int gx = px + g.x0 - x0, gy = g.y0 - y0;
        if (!ok || g.w <= 0) return;
        ok = gx >= 0 && gy >= 0 && gx + g.w <= w && gy + g.h <= h;
        for (int y = 0; ok && y < g.h; ++y) {
            const uint8_t* src = g.alpha.data() + std::size_t(y) * std::size_t(g.w);
            uint8_t* dst = cover.data() + std::size_t(gy + y) * std::size_t(w) + std::size_t(gx);
            for (int x = 0; x < g.w; ++x)
                if (src[x]) ok = ok && !dst[x], dst[x] = src[x];
        }
    }
    // Kept by `line` when whole and the cache has room for it.
    void keep(LineInk& line) {
        if (!ok) return;
        ok = false;
        InkGroups groups = inkGroups(cover.data(), w, h, std::size_t(w), x0, y0);
        if (layoutCache.bytes + groups.bytes() > LayoutCache::kBudget) return;
        layoutCache.bytes += groups.bytes();
        line.groups = std::move(groups);
    }
};

// A glyph's bitmap at a pen position (a subpixel offset of the whole pixel `px`).
const GlyphBitmap& glyphAt(const Item& it, float scale, float pen, int& px) {
    const float fx = std::floor(pen);
    int sub = int(std::lround((pen - fx) * FontFace::kSubpixels));
    px = int(fx);
    if (sub == FontFace::kSubpixels) sub = 0, ++px;
    return FontFace::text().bitmap(it.glyph, scale, sub);
}
} // namespace

TextFit drawText(Framebuffer& fb, const IRect& clip, float x, float y, float w, float h,
                 std::string_view utf8, const TextStyle& style) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return {};
    const FontFace& face = FontFace::text();
    LaidText& text = laidOut(utf8, w, h, style);
    const Laid& laid = text.laid;
    if (laid.lines.empty() || style.color.a == 0) return laid.fit;
    // Text never spills out of its box.
    const IRect area = detail::pixelBox(x, y, w, h, intersect(clip, fb.bounds()));
    if (area.empty()) return laid.fit;
    const float scale = face.scaleForHeight(laid.fit.size);
    Gather gather;
    LineInk* gathering = nullptr;
    placeItems(
        text, x, y, w, h, style, area.y, area.y + area.h,
        [&](const Item& it, float pen, int baseline) {
            if (it.kind == Kind::Run &&
                !detail::drawFallbackRun(fb, area, it.run, float(face.unitsPerEm()) * scale, pen, baseline,
                                         style.color)) {
                blitGlyph(fb, area, face.bitmap(0, scale, 0), int(std::floor(pen)), baseline, style.color);
            } else if (it.kind == Kind::Glyph) {
                int px = 0;
                const GlyphBitmap& g = glyphAt(it, scale, pen, px);
                blitGlyph(fb, area, g, px, baseline, style.color);
                gather.add(g, px);
            }
            if (it.kind == Kind::Run) gather.ok = false;
        },
        [&](std::size_t k, float pen, int baseline) {
            if (gathering) gather.keep(*gathering), gathering = nullptr;
            LineInk& kept = text.ink[k];
            if (kept.pen == pen && kept.groups.h > 0) {
                blitInk(fb, area, kept.groups, 0, baseline, style.color);
                return false;
            }
            if (!(kept.pen == pen)) {
                if (kept.groups.h > 0) layoutCache.bytes -= kept.groups.bytes();
                kept = LineInk{}, kept.pen = pen;
            } else if (!kept.tried) {
                kept.tried = true;
                gather.start(pen, laid.lines[k].width * scale, laid.fit.size);
                gathering = &kept;
            }
            return true;
        });
    if (gathering) gather.keep(*gathering);
    return laid.fit;
}

bool textInk(float x, float y, float w, float h, std::string_view utf8, const TextStyle& style,
             std::vector<IRect>& out) {
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(w) || !std::isfinite(h)) return true;
    const LaidText& text = laidOut(utf8, w, h, style);
    if (text.laid.lines.empty() || style.color.a == 0) return true;
    for (const Item& it : text.items)
        if (it.kind == Kind::Run) return false; // another font draws it its own way
    constexpr int kFar = 1 << 30;
    const IRect box = detail::pixelBox(x, y, w, h, {-kFar / 2, -kFar / 2, kFar, kFar});
    if (box.empty()) return true;
    const float scale = FontFace::text().scaleForHeight(text.laid.fit.size);
    // One box a baseline, grown glyph by glyph, then kept to the text's box.
    const std::size_t from = out.size();
    int lineBase = 0;
    placeItems(
        text, x, y, w, h, style, -kFar, kFar,
        [&](const Item& it, float pen, int baseline) {
            if (it.kind != Kind::Glyph || !(std::fabs(pen) < float(kFar))) return;
            int px = 0;
            const GlyphBitmap& g = glyphAt(it, scale, pen, px);
            if (g.w <= 0 || g.h <= 0) return;
            const IRect r{px + g.x0, baseline + g.y0, g.w, g.h};
            if (out.size() == from || baseline != lineBase)
                out.push_back(r), lineBase = baseline;
            else
                out.back() = unite(out.back(), r);
        },
        [](std::size_t, float, int) { return true; });
    for (std::size_t k = from; k < out.size(); ++k)
        out[k] = intersect(out[k], box);
    return true;
}

} // namespace gfx
