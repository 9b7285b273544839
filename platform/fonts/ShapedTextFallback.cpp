// HarfBuzz + FriBidi + FreeType drawing of the runs the game's font lacks.
#include "platform/fonts/ShapedTextFallback.h"

#include <algorithm>
#include <cmath>

#include <ft2build.h>
#include FT_FREETYPE_H
#include <fribidi.h>
#include <hb-ft.h>
#include <hb.h>

#include "platform/base/Utf8.h"

namespace fonts {

// Turns a UTF-8 run into positioned glyphs and, when asked, into one RGBA picture. layout picks a
// face for each character, cuts the text into runs of one face and one bidi level, puts the runs
// in visual order and shapes them; measure, visualOrder and render all start from it. Faces are
// cached by path and by character, failures included. A face's current size is shared by shaping
// and drawing, so setSize comes before either.
struct ShapedTextFallback::Face {
    std::string path;
    FT_Face ft = nullptr;
    hb_font_t* hb = nullptr;
    int strikePpem = 0; // colour bitmap fonts: the one size they are drawn at, scaled afterwards
    // No size that layout accepts equals -1, so the first setSize always takes effect.
    float em = -1;
    ~Face() {
        // The HarfBuzz font holds its own reference to the FreeType face, so it is given up before
        // the face's last reference.
        if (hb) hb_font_destroy(hb);
        if (ft) FT_Done_Face(ft);
    }
};

namespace {

FT_Library lib(void* p) {
    return static_cast<FT_Library>(p);
}

bool isEmoji(char32_t c) {
    // Only steers which fonts are tried first. A symbol in these ranges that no emoji font has can
    // still be found in a text font.
    return (c >= 0x1F000 && c <= 0x1FAFF) || (c >= 0x2600 && c <= 0x27BF) || (c >= 0x2B00 && c <= 0x2BFF) ||
           c == 0x2764 || c == 0x200D;
}

// Characters that take the font of the one before them, so a sequence stays in one font.
bool follows(char32_t c) {
    // Joiners, variation selectors, the keycap, skin tones, tags and combining marks. Shaping
    // works on one font at a time, so a mark cut off from its base could be neither placed on it
    // nor joined with it.
    return c == 0x200C || c == 0x200D || (c >= 0xFE00 && c <= 0xFE0F) || c == 0x20E3 ||
           (c >= 0x1F3FB && c <= 0x1F3FF) || (c >= 0xE0020 && c <= 0xE007F) || (c >= 0x0300 && c <= 0x036F) ||
           (c >= 0x1AB0 && c <= 0x1AFF) || (c >= 0x1DC0 && c <= 0x1DFF) || (c >= 0x20D0 && c <= 0x20FF) ||
           (c >= 0xFE20 && c <= 0xFE2F);
}

// The picture of one glyph. left counts pixels from the start of the whole run, not from the
// glyph's own pen position.
struct Layer {
    int left = 0, top = 0, w = 0, h = 0; // top: pixels above the baseline, y down from there
    std::vector<uint8_t> rgba;           // straight alpha
};

// Straight-alpha "over".
void over(uint8_t* d, const uint8_t* s) {
    const unsigned sa = s[3];
    if (sa == 0) return;
    const unsigned da = d[3];
    if (sa == 255 || da == 0) {
        d[0] = s[0], d[1] = s[1], d[2] = s[2], d[3] = uint8_t(sa);
        return;
    }
    // Colours are weighted by alpha, in units of 1/65025. Source 200 at alpha 128 over an opaque
    // 100 gives wd 32385 and oa 65025, so the colour becomes 150 and the alpha 255. oa cannot be
    // zero here because sa is above zero.
    const unsigned wd = da * (255 - sa), oa = sa * 255 + wd, half = oa / 2;
    for (int k = 0; k < 3; ++k)
        d[k] = uint8_t((s[k] * sa * 255 + d[k] * wd + half) / oa);
    d[3] = uint8_t((oa + 127) / 255);
}

// Box-filtered scaling of a premultiplied BGRA strike glyph to straight RGBA at `scale` (< 1 usually).
Layer scaleColour(const FT_Bitmap& bm, int left, int top, float scale, float fx, uint8_t alpha) {
    Layer out;
    const float x0 = fx + float(left) * scale, y0 = float(top) * scale;
    // The box grows outwards to whole pixels so that no partly covered edge is cut. With x0 10.5,
    // width 136 and scale 0.25 the glyph spans 10.5 to 44.5, giving left 10 and w 35.
    out.left = int(std::floor(x0));
    out.top = int(std::ceil(y0));
    out.w = int(std::ceil(x0 + float(bm.width) * scale)) - out.left;
    out.h = out.top - int(std::floor(y0 - float(bm.rows) * scale));
    if (out.w <= 0 || out.h <= 0 || !(scale > 0.f)) return {};
    out.rgba.assign(std::size_t(out.w) * std::size_t(out.h) * 4, 0);
    // Source pixels per destination pixel along one axis: at scale 0.25 each destination pixel
    // averages a 4 by 4 box.
    const float inv = 1.f / scale;
    for (int y = 0; y < out.h; ++y) {
        // Source rows covered by this destination row.
        const float sy0 = (float(y) - (float(out.top) - y0)) * inv, sy1 = sy0 + inv;
        for (int x = 0; x < out.w; ++x) {
            const float sx0 = (float(out.left + x) - x0) * inv, sx1 = sx0 + inv;
            float acc[4] = {0, 0, 0, 0}, area = 0;
            for (int sy = std::max(0, int(std::floor(sy0))); sy < std::min(int(bm.rows), int(std::ceil(sy1)));
                 ++sy) {
                const float wy = std::min(sy1, float(sy + 1)) - std::max(sy0, float(sy));
                // pitch is in bytes and may be negative in FreeType, hence the signed offset.
                const uint8_t* row = bm.buffer + std::ptrdiff_t(sy) * bm.pitch;
                for (int sx = std::max(0, int(std::floor(sx0)));
                     sx < std::min(int(bm.width), int(std::ceil(sx1))); ++sx) {
                    const float w = wy * (std::min(sx1, float(sx + 1)) - std::max(sx0, float(sx)));
                    const uint8_t* p = row + sx * 4;
                    // Weighted sums, swapping BGRA to RGBA on the way.
                    acc[0] += w * p[2], acc[1] += w * p[1], acc[2] += w * p[0], acc[3] += w * p[3];
                }
            }
            // The full box counts, including any part outside the bitmap, so edges fade. An opaque
            // glyph filling half the box comes out at alpha 127.5.
            area = inv * inv;
            uint8_t* d = out.rgba.data() + (std::size_t(y) * std::size_t(out.w) + std::size_t(x)) * 4;
            const float a = acc[3] / area;
            // Nearly empty pixels stay transparent, which also keeps the division by acc[3] below
            // away from zero.
            if (a <= 0.5f) continue;
            // The source is premultiplied, so the colour sum divided by the alpha sum gives the
            // straight colour.
            for (int k = 0; k < 3; ++k)
                d[k] = uint8_t(std::clamp(acc[k] / acc[3] * 255.f + 0.5f, 0.f, 255.f));
            d[3] = uint8_t(std::clamp(a * float(alpha) / 255.f + 0.5f, 0.f, 255.f));
        }
    }
    return out;
}

} // namespace

ShapedTextFallback::ShapedTextFallback(std::unique_ptr<FontSource> source) : source_(std::move(source)) {}

ShapedTextFallback::~ShapedTextFallback() {
    // Each Face releases its FreeType face, which must happen while the library still exists.
    faces_.clear();
    if (library_) FT_Done_FreeType(lib(library_));
}

// The returned pointer is owned by faces_ and is null if the file could not be opened. Each Face
// is allocated on its own, so pointers held in the caches stay valid as faces_ grows.
ShapedTextFallback::Face* ShapedTextFallback::load(const std::string& path) {
    if (auto it = byPath_.find(path); it != byPath_.end()) return it->second;
    Face* made = nullptr;
    if (!library_) {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) == 0) library_ = l;
    }
    FT_Face ft = nullptr;
    if (library_ && FT_New_Face(lib(library_), path.c_str(), 0, &ft) == 0) {
        auto f = std::make_unique<Face>();
        f->path = path;
        f->ft = ft;
        if (!FT_IS_SCALABLE(ft) && FT_HAS_FIXED_SIZES(ft) && ft->num_fixed_sizes > 0) {
            int best = 0; // the largest strike: it scales down best
            for (int i = 1; i < ft->num_fixed_sizes; ++i)
                if (ft->available_sizes[i].y_ppem > ft->available_sizes[best].y_ppem) best = i;
            FT_Select_Size(ft, best);
            // y_ppem is in 1/64 pixel: 6976 means 109 pixels.
            f->strikePpem = int(ft->available_sizes[best].y_ppem / 64);
        } else {
            // A starting size only, so that the HarfBuzz font is made from a sized face. At 72 dpi
            // one point is one pixel.
            FT_Set_Char_Size(ft, 0, 64 * 64, 72, 72);
        }
        f->hb = hb_ft_font_create_referenced(ft);
        // Without hinting, advances are not rounded to the pixel grid. Outlines are drawn with the
        // same flags, so the drawing matches the measured positions.
        hb_ft_font_set_load_flags(f->hb, FT_LOAD_NO_HINTING | FT_LOAD_COLOR);
        made = f.get();
        faces_.push_back(std::move(f));
    }
    byPath_[path] = made; // a file that failed stays failed
    return made;
}

ShapedTextFallback::Face* ShapedTextFallback::faceFor(char32_t cp, bool emoji) {
    // The low bit holds the emoji wish, so one character can have two answers: U+2764 is stored
    // under 0x4EC8 as text and 0x4EC9 as emoji.
    const uint64_t key = (uint64_t(cp) << 1) | (emoji ? 1 : 0);
    if (auto it = byChar_.find(key); it != byChar_.end()) return it->second;
    Face* found = nullptr;
    for (const std::string& path : source_ ? source_->filesFor(cp, emoji) : std::vector<std::string>{}) {
        Face* f = load(path);
        // Glyph index 0 means the font lacks the character.
        if (f && FT_Get_Char_Index(f->ft, FT_ULong(cp)) != 0) {
            found = f;
            break;
        }
    }
    byChar_[key] = found;
    return found;
}

void ShapedTextFallback::setSize(Face& f, float em) {
    if (f.em == em) return;
    f.em = em;
    if (f.strikePpem > 0) return; // positions are scaled from the strike instead
    FT_Set_Char_Size(f.ft, 0, FT_F26Dot6(std::lround(em * 64.f)), 72, 72);
    // HarfBuzz keeps its own scale. Without this call it would go on shaping with the advances of
    // the previous size.
    hb_ft_font_changed(f.hb);
}

bool ShapedTextFallback::layout(std::string_view utf8, float em, std::vector<Placed>& glyphs,
                                float& advance) {
    glyphs.clear();
    advance = 0;
    const std::u32string text = base::decodeUtf8(utf8);
    const int n = int(text.size());
    // Written as a negated comparison so that NaN is refused too. Every early failure leaves
    // glyphs empty and advance at 0.
    if (n == 0 || !(em > 0.f) || em > 4096.f) return false;

    // A font for every character; one that no font has fails the run, which then shows boxes.
    std::vector<Face*> faceOf(std::size_t(n), nullptr);
    for (int i = 0; i < n; ++i) {
        const char32_t c = text[std::size_t(i)];
        // The previous face is taken only if it has the character. Otherwise the normal search
        // below runs.
        if (i > 0 && faceOf[std::size_t(i - 1)] && follows(c) &&
            FT_Get_Char_Index(faceOf[std::size_t(i - 1)]->ft, FT_ULong(c)) != 0) {
            faceOf[std::size_t(i)] = faceOf[std::size_t(i - 1)];
            continue;
        }
        const char32_t next = i + 1 < n ? text[std::size_t(i + 1)] : 0;
        const bool afterJoiner = i > 0 && text[std::size_t(i - 1)] == 0x200D;
        // What follows can turn a plain character into an emoji: in the keycap sequence 1, U+FE0F,
        // U+20E3 the digit itself asks for the emoji font. U+FE0E after a symbol asks for text
        // style instead. Regional indicators and whatever comes after a joiner count as emoji.
        const bool emoji = next == 0xFE0F || next == 0x20E3 || (next >= 0x1F3FB && next <= 0x1F3FF) ||
                           (isEmoji(c) && next != 0xFE0E) || (c >= 0x1F1E6 && c <= 0x1F1FF) || afterJoiner;
        Face* f = faceFor(c, emoji);
        if (!f && follows(c) && i > 0) f = faceOf[std::size_t(i - 1)]; // an invisible joiner the font lacks
        if (!f) {
            if (follows(c)) continue; // dropped, as the game's own text does
            return false;
        }
        faceOf[std::size_t(i)] = f;
    }

    // Bidi levels as on a left-to-right line.
    const std::size_t len = text.size();
    std::vector<FriBidiCharType> types(len);
    std::vector<FriBidiBracketType> brackets(len);
    std::vector<FriBidiLevel> levels(len, 0);
    const auto* chars = reinterpret_cast<const FriBidiChar*>(text.data());
    fribidi_get_bidi_types(chars, n, types.data());
    fribidi_get_bracket_types(chars, n, types.data(), brackets.data());
    FriBidiParType base = FRIBIDI_PAR_LTR;
    // Zero means failure. All levels then become 0, and the text is laid out left to right in its
    // stored order.
    if (!fribidi_get_par_embedding_levels_ex(types.data(), brackets.data(), n, &base, levels.data()))
        std::fill(levels.begin(), levels.end(), FriBidiLevel(0));

    struct Run {
        // A half-open range of code point indices into text.
        int begin, end;
        FriBidiLevel level;
        Face* face;
    };
    std::vector<Run> runs;
    for (int i = 0; i < n; ++i) {
        // A dropped character belongs to no run. Its neighbours are not merged across it either,
        // because the run before it ends short of i.
        if (!faceOf[std::size_t(i)]) continue;
        if (!runs.empty() && runs.back().end == i && runs.back().level == levels[std::size_t(i)] &&
            runs.back().face == faceOf[std::size_t(i)])
            runs.back().end = i + 1;
        else
            runs.push_back({i, i + 1, levels[std::size_t(i)], faceOf[std::size_t(i)]});
    }
    if (runs.empty()) return false;
    // Visual order: reverse every stretch at each odd-or-higher level, highest first.
    FriBidiLevel top = 0, lowestOdd = 255;
    for (const Run& r : runs) {
        top = std::max(top, r.level);
        if (r.level % 2) lowestOdd = std::min(lowestOdd, r.level);
    }
    // Runs A B C D at levels 0 1 2 1 become A D C B: level 2 reverses C alone, then level 1
    // reverses B C D. With no odd level lowestOdd stays 255 and nothing moves. Only whole runs are
    // swapped here; the glyphs inside a right-to-left run are ordered by HarfBuzz.
    for (int lvl = top; lvl >= int(lowestOdd) && lvl > 0; --lvl)
        for (std::size_t i = 0; i < runs.size();) {
            if (runs[i].level < lvl) {
                ++i;
                continue;
            }
            std::size_t j = i;
            while (j < runs.size() && runs[j].level >= lvl)
                ++j;
            std::reverse(runs.begin() + std::ptrdiff_t(i), runs.begin() + std::ptrdiff_t(j));
            i = j;
        }

    hb_buffer_t* buf = hb_buffer_create();
    float pen = 0;
    for (const Run& r : runs) {
        setSize(*r.face, em);
        // Strike fonts are shaped at their fixed size and scaled here: em 32 on a 128 pixel strike
        // gives 0.25. Outline faces already have the wanted size.
        const float k = r.face->strikePpem > 0 ? em / float(r.face->strikePpem) : 1.f;
        hb_buffer_clear_contents(buf);
        // The whole text is passed with the run as a range in it, so letters at a run's edge can
        // see their neighbours for joining. It also makes the cluster values indices into the
        // whole text.
        hb_buffer_add_utf32(buf, reinterpret_cast<const uint32_t*>(text.data()), n, unsigned(r.begin),
                            r.end - r.begin);
        // Must be set before the guess below, which fills in only what is still unset: script and
        // language.
        hb_buffer_set_direction(buf, (r.level % 2) ? HB_DIRECTION_RTL : HB_DIRECTION_LTR);
        hb_buffer_guess_segment_properties(buf);
        hb_shape(r.face->hb, buf, nullptr, 0);
        unsigned count = 0;
        const hb_glyph_info_t* info = hb_buffer_get_glyph_infos(buf, &count);
        const hb_glyph_position_t* pos = hb_buffer_get_glyph_positions(buf, &count);
        for (unsigned g = 0; g < count; ++g) {
            // After shaping, codepoint holds a glyph index, and positions are in 1/64 pixel.
            // Glyphs come in left-to-right order for both directions, so the pen simply adds up.
            glyphs.push_back({r.face, info[g].codepoint, pen + float(pos[g].x_offset) / 64.f * k,
                              float(pos[g].y_offset) / 64.f * k, info[g].cluster});
            pen += float(pos[g].x_advance) / 64.f * k;
        }
    }
    hb_buffer_destroy(buf);
    advance = pen;
    // A run without any width counts as failed, even if it produced glyphs.
    return pen > 0.f;
}

float ShapedTextFallback::measure(std::string_view utf8, float em) {
    std::vector<Placed> glyphs;
    float advance = 0;
    return layout(utf8, em, glyphs, advance) ? advance : 0.f;
}

// Gives code point indices, not byte offsets, from left to right. Two Hebrew letters come back as
// 1, 0. A failed layout gives an empty list.
std::vector<unsigned> ShapedTextFallback::visualOrder(std::string_view utf8) {
    std::vector<Placed> glyphs;
    float advance = 0;
    std::vector<unsigned> out;
    if (layout(utf8, 32.f, glyphs, advance))
        for (const Placed& p : glyphs)
            out.push_back(p.cluster);
    return out;
}

bool ShapedTextFallback::render(std::string_view utf8, float em, gfx::RGBA color, gfx::RunImage& out) {
    std::vector<Placed> glyphs;
    float advance = 0;
    out = {};
    if (!layout(utf8, em, glyphs, advance)) return false;
    std::vector<Layer> layers;
    for (const Placed& p : glyphs) {
        Face& f = *p.face;
        setSize(f, em);
        // For outlines the whole pixels go into the layer's left and the fraction into the outline
        // itself, which keeps sub-pixel spacing: x 12.25 gives fx 12 and a shift of 16/64.
        const float fx = std::floor(p.x), frac = p.x - fx;
        if (f.strikePpem > 0) {
            if (FT_Load_Glyph(f.ft, p.glyph, FT_LOAD_COLOR) != 0) continue;
            const FT_Bitmap& bm = f.ft->glyph->bitmap;
            // Strikes in other pixel formats are skipped. Their advance still counts, so the
            // glyphs after them keep their places.
            if (bm.pixel_mode != FT_PIXEL_MODE_BGRA) continue;
            const float k = em / float(f.strikePpem);
            Layer l = scaleColour(bm, f.ft->glyph->bitmap_left, f.ft->glyph->bitmap_top, k, p.x, color.a);
            l.top += int(std::lround(p.y));
            if (l.w > 0) layers.push_back(std::move(l));
            continue;
        }
        FT_Vector delta{FT_Pos(std::lround(frac * 64.f)), FT_Pos(std::lround(p.y * 64.f))};
        FT_Set_Transform(f.ft, nullptr, &delta);
        const bool ok = FT_Load_Glyph(f.ft, p.glyph, FT_LOAD_NO_HINTING | FT_LOAD_COLOR) == 0 &&
                        (f.ft->glyph->format == FT_GLYPH_FORMAT_BITMAP ||
                         FT_Render_Glyph(f.ft->glyph, FT_RENDER_MODE_NORMAL) == 0);
        // The transform stays on the shared face, so it is cleared even after a failed load, or
        // later loads would be shifted too.
        FT_Set_Transform(f.ft, nullptr, nullptr);
        if (!ok) continue;
        const FT_Bitmap& bm = f.ft->glyph->bitmap;
        if (bm.width == 0 || bm.rows == 0) continue;
        Layer l;
        l.left = int(fx) + f.ft->glyph->bitmap_left;
        l.top = f.ft->glyph->bitmap_top;
        l.w = int(bm.width);
        l.h = int(bm.rows);
        l.rgba.assign(std::size_t(l.w) * std::size_t(l.h) * 4, 0);
        for (int y = 0; y < l.h; ++y)
            for (int x = 0; x < l.w; ++x) {
                const uint8_t* s = bm.buffer + std::ptrdiff_t(y) * bm.pitch;
                uint8_t* d = l.rgba.data() + (std::size_t(y) * std::size_t(l.w) + std::size_t(x)) * 4;
                if (bm.pixel_mode == FT_PIXEL_MODE_BGRA) {
                    const uint8_t* q = s + x * 4;
                    if (!q[3]) continue;
                    // Undoes the premultiplied alpha: 100 at alpha 200 becomes 127. The font's own
                    // colours are kept, and only the text's alpha applies.
                    d[0] = uint8_t(std::min(255, q[2] * 255 / q[3]));
                    d[1] = uint8_t(std::min(255, q[1] * 255 / q[3]));
                    d[2] = uint8_t(std::min(255, q[0] * 255 / q[3]));
                    d[3] = uint8_t(q[3] * color.a / 255);
                } else if (bm.pixel_mode == FT_PIXEL_MODE_GRAY) {
                    d[0] = color.r, d[1] = color.g, d[2] = color.b;
                    // Grey values are coverage, so they go into alpha while the colour stays at
                    // full strength. In any other pixel mode the layer stays transparent.
                    d[3] = uint8_t((s[x] * color.a + 127) / 255);
                }
            }
        layers.push_back(std::move(l));
    }
    // Text that leaves no ink, such as spaces, has no picture although it has an advance.
    if (layers.empty()) return false;
    // Seeded from the first layer and not from zero, because the ink need not touch the origin or
    // the baseline.
    int left = layers[0].left, right = left, top = layers[0].top, bottom = top;
    for (const Layer& l : layers) {
        left = std::min(left, l.left);
        right = std::max(right, l.left + l.w);
        top = std::max(top, l.top);
        bottom = std::min(bottom, l.top - l.h);
    }
    out.width = right - left;
    out.height = top - bottom;
    // Rows count down from top. Ink from left -2 to right 30 and from top 25 to bottom -7 gives a
    // 32 by 32 picture with baseline 25 and originX 2.
    out.baseline = top;
    out.originX = -left;
    out.advance = advance;
    out.rgba.assign(std::size_t(out.width) * std::size_t(out.height) * 4, 0);
    for (const Layer& l : layers)
        for (int y = 0; y < l.h; ++y) {
            const int oy = top - l.top + y;
            for (int x = 0; x < l.w; ++x) {
                const int ox = l.left - left + x;
                // Glyph boxes may overlap, so later glyphs are blended over earlier ones instead
                // of copied.
                over(out.rgba.data() + (std::size_t(oy) * std::size_t(out.width) + std::size_t(ox)) * 4,
                     l.rgba.data() + (std::size_t(y) * std::size_t(l.w) + std::size_t(x)) * 4);
            }
        }
    return out.width > 0 && out.height > 0;
}

} // namespace fonts
