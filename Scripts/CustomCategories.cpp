// Entry rules and the share link of « Mes catégories ».
#include "Scripts/CustomCategories.h"

#include <cstdint>
#include <utility>

#include "platform/base/Utf8.h"
#include "platform/ui/TextField.h"

namespace custom {
namespace {

// Turns typed or received text into entries fit for the group's list, and packs a whole list into
// a link. Text goes through clean first, then refusal, which compares folded keys; merge runs both
// on each incoming entry. linkFor joins the entries with newlines and encodes them; readLink
// undoes that but hands back raw entries, so they still have to go through merge. The opening link
// waits in one shared string, which taking it empties.
constexpr char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";
constexpr std::string_view kFragmentKey = "c=";

// Emits one character per six bits, highest first, without '=' at the end. At most 4 bits wait
// between bytes, so older bits shifted out of acc no longer matter. 'M' (77) gives 19, 'T', then
// its last 2 bits padded to 16, 'Q': "TQ".
std::string base64url(std::string_view bytes) {
    std::string out;
    uint32_t acc = 0;
    int bits = 0;
    for (unsigned char c : bytes) {
        acc = (acc << 8) | c;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            out += kAlphabet[(acc >> bits) & 63];
        }
    }
    if (bits > 0) out += kAlphabet[(acc << (6 - bits)) & 63];
    return out;
}

// Reads "TQ" as 19 and 16, so acc is 1232 and 1232 >> 4 gives back 77, 'M'. "TR" fails because a
// leftover bit is set, and a lone character because six bits remain. On failure out may already
// hold some bytes, so the caller must drop it.
bool fromBase64url(std::string_view text, std::string& out) {
    uint32_t acc = 0;
    int bits = 0;
    for (char c : text) {
        int v = c >= 'A' && c <= 'Z'   ? c - 'A'
                : c >= 'a' && c <= 'z' ? c - 'a' + 26
                : c >= '0' && c <= '9' ? c - '0' + 52
                : c == '-'             ? 62
                : c == '_'             ? 63
                                       : -1;
        if (v < 0) return false;
        acc = (acc << 6) | uint32_t(v);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out += char((acc >> bits) & 0xFF);
        }
    }
    // Leftover bits are padding: fewer than a byte, and zero.
    return bits < 6 && (acc & ((1u << bits) - 1)) == 0;
}

bool validUtf8(std::string_view s) {
    for (size_t i = 0; i < s.size();) {
        size_t n = base::utf8SequenceLength(s, i);
        if (!n) return false;
        i += n;
    }
    return true;
}

// Accented Latin letters folded to their base letters, lower case.
void appendFolded(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
        return;
    }
    // Both ends are included, and one letter may become two: "Œuf" and "oeuf" get the same key.
    struct Range {
        char32_t from, to;
        const char* base;
    };
    static const Range folds[] = {
        {0xC0, 0xC5, "a"}, {0xE0, 0xE5, "a"},   {0xC6, 0xC6, "ae"}, {0xE6, 0xE6, "ae"},   {0xC7, 0xC7, "c"},
        {0xE7, 0xE7, "c"}, {0xC8, 0xCB, "e"},   {0xE8, 0xEB, "e"},  {0xCC, 0xCF, "i"},    {0xEC, 0xEF, "i"},
        {0xD1, 0xD1, "n"}, {0xF1, 0xF1, "n"},   {0xD2, 0xD6, "o"},  {0xF2, 0xF6, "o"},    {0xD8, 0xD8, "o"},
        {0xF8, 0xF8, "o"}, {0xD9, 0xDC, "u"},   {0xF9, 0xFC, "u"},  {0xDD, 0xDD, "y"},    {0xFD, 0xFD, "y"},
        {0xFF, 0xFF, "y"}, {0x178, 0x178, "y"}, {0xDF, 0xDF, "ss"}, {0x152, 0x153, "oe"},
    };
    for (const Range& r : folds)
        if (c >= r.from && c <= r.to) {
            out += r.base;
            return;
        }
    base::appendUtf8(out, c);
}

// Counts code points, not bytes: "été" takes 5 bytes but counts as 3, just enough for kMinLength.
size_t characters(std::string_view s) {
    return base::decodeUtf8(s).size();
}

} // namespace

std::string clean(std::string_view text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        char32_t cp;
        size_t n = base::decodeUtf8At(text, i, cp);
        if (!n) {
            // Skipping a single byte lets decoding pick up again at the next valid sequence.
            ++i;
            continue;
        }
        if (!ui::droppedFromTypedText(cp)) out.append(text.substr(i, n));
        i += n;
    }
    // Trimming comes after the filtering, so spaces uncovered by a dropped character go too.
    size_t b = out.find_first_not_of(' ');
    if (b == std::string::npos) return {};
    size_t e = out.find_last_not_of(' ');
    return out.substr(b, e - b + 1);
}

std::string foldForComparison(std::string_view text) {
    std::string out;
    for (char32_t c : base::decodeUtf8(text))
        appendFolded(out, c);
    return out;
}

// Expects text already passed through clean. The limits are also written out in the messages, so a
// changed constant needs its message changed with it.
std::string refusal(const std::vector<std::string>& list, const std::string& cleaned) {
    const size_t n = characters(cleaned);
    if (n < kMinLength) return "Trop court : 3 caractères au moins.";
    if (n > kMaxLength) return "Trop long : 60 caractères au plus.";
    if (list.size() >= kMaxEntries) return "Liste pleine : 200 catégories au plus.";
    const std::string key = foldForComparison(cleaned);
    for (auto& e : list)
        if (foldForComparison(e) == key) return "Déjà dans ta liste.";
    return {};
}

size_t merge(std::vector<std::string>& list, const std::vector<std::string>& incoming) {
    size_t added = 0;
    for (auto& raw : incoming) {
        std::string entry = clean(raw);
        // The check runs against the list as it grows, so repeats within incoming and entries
        // beyond the limit are skipped as well.
        if (!refusal(list, entry).empty()) continue;
        list.push_back(std::move(entry));
        ++added;
    }
    return added;
}

std::string linkFor(std::string_view gameUrl, const std::vector<std::string>& list) {
    std::string joined;
    for (size_t i = 0; i < list.size(); ++i) {
        // The newline is the only separator, so an entry holding one would come back as two.
        if (i) joined += '\n';
        joined += list[i];
    }
    // A fragment already in the address is cut off. A list of just "abc" ends the link with
    // "#c=1.YWJj".
    std::string base(gameUrl.substr(0, gameUrl.find('#')));
    return base + "#" + std::string(kFragmentKey) + std::to_string(kLinkFormat) + "." + base64url(joined);
}

LinkContent readLink(std::string_view link) {
    LinkContent out;
    size_t hash = link.find('#');
    std::string_view fragment = hash == std::string_view::npos ? link : link.substr(hash + 1);
    if (fragment.substr(0, kFragmentKey.size()) != kFragmentKey) return out; // not a list
    out.present = true;
    auto broken = [&] {
        out.problem = "Ce lien de catégories est abîmé : rien n'a été ajouté.";
        return out;
    };
    // Tested after the key, so a long address that carries no list raises no problem.
    if (link.size() > kMaxLinkBytes) {
        out.problem = "Ce lien de catégories est trop long : rien n'a été ajouté.";
        return out;
    }
    fragment.remove_prefix(kFragmentKey.size());
    size_t dot = fragment.find('.');
    std::string_view format = fragment.substr(0, dot);
    // Six digits at most keep version, up to 999999, within an int.
    if (dot == std::string_view::npos || format.empty() || format.size() > 6) return broken();
    int version = 0;
    for (char c : format) {
        if (c < '0' || c > '9') return broken();
        version = version * 10 + (c - '0');
    }
    if (version > kLinkFormat) {
        out.problem =
            "Ce lien vient d'une version plus récente de Brindel : mets le jeu à jour pour l'ouvrir.";
        return out;
    }
    if (version < 1) return broken();
    std::string bytes;
    if (!fromBase64url(fragment.substr(dot + 1), bytes) || bytes.empty() || !validUtf8(bytes))
        return broken();
    size_t start = 0;
    for (;;) {
        size_t nl = bytes.find('\n', start);
        // Empty lines become empty entries here; merge refuses them as too short.
        out.entries.push_back(bytes.substr(start, nl == std::string::npos ? std::string::npos : nl - start));
        if (nl == std::string::npos) break;
        start = nl + 1;
    }
    return out;
}

namespace {
std::string g_openingLink;
}

void setOpeningLink(std::string link) {
    g_openingLink = std::move(link);
}

std::string takeOpeningLink() {
    return std::exchange(g_openingLink, {});
}

std::string countText(size_t n) {
    return std::to_string(n) + (n == 1 ? " catégorie" : " catégories");
}

} // namespace custom
