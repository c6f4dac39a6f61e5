/*
 * Fetches a word list over HTTP, and reduces a list to sorted lines of word and address that can
 * be compared, hashed or joined into one text. The sort is what makes the order of a list's
 * entries irrelevant to all three. The lines are views, so the list they were made from must
 * outlive them.
 */
#include "data/refresh.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string_view>
#include <utility>
#include <vector>

#include "common/text.h"
#include "common/web_address.h"

namespace lumivale {

using Line = FingerprintLines::Line;

namespace {

constexpr std::string_view TAB = "\t";
constexpr std::string_view WORD = "word";
constexpr std::string_view URL = "url";

// Byte-wise comparison of the two lines' texts, as unsigned bytes: the order
// of code points, since the texts are UTF-8.
int compare_text(const Line& a, const Line& b) {
    // Compared as if each line were joined into one string, without building it; ia and ib pick
    // the part, oa and ob the offset inside it.
    const std::string_view pa[] = {a.word, TAB, a.url};
    const std::string_view pb[] = {b.word, TAB, b.url};
    std::size_t ia = 0, ib = 0, oa = 0, ob = 0;
    while (true) {
        while (ia < 3 && oa == pa[ia].size()) ++ia, oa = 0;
        while (ib < 3 && ob == pb[ib].size()) ++ib, ob = 0;
        // A text that ends first sorts first: -1 when only a has ended, 0 when both have.
        if (ia == 3 || ib == 3) return (ia == 3 ? 0 : 1) - (ib == 3 ? 0 : 1);
        // Used-up and empty parts were skipped above, so n is at least 1 and the loop moves on.
        const std::size_t n = std::min(pa[ia].size() - oa, pb[ib].size() - ob);
        if (const int c = pa[ia].substr(oa, n).compare(pb[ib].substr(ob, n)); c != 0) return c;
        oa += n;
        ob += n;
    }
}

// The keys hold the leading bytes in order, so this gives the same order as compare_text alone and
// mostly spares the walk.
bool line_less(const Line& a, const Line& b) {
    if (a.key != b.key) return a.key < b.key;
    return compare_text(a, b) < 0;
}

// Only the word is trimmed; white space around the address counts as a difference.
Line make_line(std::string_view word, std::string_view url) {
    Line line{{}, trim_white_space_view(word), url};
    std::size_t taken = 0;
    // Packs the first 16 bytes of the joined text, the earliest in the highest bits, so that
    // integers compare as the bytes do: "ab" and a tab start key[0] with 0x616209. Shorter texts
    // leave zeros.
    for (std::string_view part : {line.word, TAB, line.url})
        for (std::size_t i = 0; i < part.size() && taken < 16; ++i, ++taken)
            line.key[taken / 8] |= std::uint64_t{static_cast<unsigned char>(part[i])} << (8 * (7 - taken % 8));
    return line;
}

}  // namespace

// The lines point into the list, or into `unescaped_texts` for the few
// members written with escapes.
FingerprintLines::FingerprintLines(const WordList& words) {
    lines.reserve(words.size());
    auto text_of = [&](const RawText& t) -> std::string_view {
        if (!t.escaped) return t.raw;
        // The view must stay good while later texts are added, so unescaped_texts has to be a
        // container that does not move its elements as it grows.
        return unescaped_texts.emplace_back(unescaped(t.raw));
    };
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string_view entry = words.entry_text(i);
        const std::string_view word = text_of(raw_member(entry, WORD));
        lines.push_back(make_line(word, text_of(raw_member(entry, URL))));
    }
    // Duplicates stay, so a list with an entry twice differs from one that has it once.
    std::sort(lines.begin(), lines.end(), line_less);
}

bool FingerprintLines::operator==(const FingerprintLines& other) const {
    return lines.size() == other.lines.size() &&
           std::equal(lines.begin(), lines.end(), other.lines.begin(),
                      [](const Line& a, const Line& b) { return a.key == b.key && compare_text(a, b) == 0; });
}

// Must cover the same text that equality compares, so that equal lists hash alike.
std::size_t FingerprintLines::hash() const {
    // FNV-1a over the fingerprint's text, without making it.
    std::uint64_t h = 14695981039346656037ull;
    auto add = [&h](std::string_view part) {
        for (char c : part) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    };
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) add("\n");
        add(lines[i].word);
        add(TAB);
        add(lines[i].url);
    }
    return static_cast<std::size_t>(h);
}

namespace {

std::string joined(const std::vector<FingerprintLines::Line>& lines) {
    // Exact size: "a", "u" and "bc", "v" need 1 line feed + 3 + 4 = 8 bytes. The empty case is
    // apart because 0 - 1 would wrap.
    std::size_t size = lines.empty() ? 0 : lines.size() - 1;
    for (const auto& line : lines) size += line.word.size() + 1 + line.url.size();
    std::string out;
    out.reserve(size);
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i > 0) out += '\n';
        out += lines[i].word;
        out += '\t';
        out += lines[i].url;
    }
    return out;
}

}  // namespace

std::optional<WordList> fetch_words(HttpClient& http, const std::string& url, std::chrono::seconds timeout) {
    if (!is_web_address(url)) return std::nullopt;
    std::optional<HttpResponse> response = http.get(url, timeout);
    if (!response || response->status != 200) return std::nullopt;
    if (response->body.size() > HTTP_BODY_LIMIT) return std::nullopt;
    // Rejects a byte-order mark, invalid UTF-8 and anything around the one value.
    std::optional<WordList> words = WordList::parse(response->body);
    // An empty list counts as a failed fetch, so the caller never receives one.
    if (!words || words->empty()) return std::nullopt;
    return words;
}

// The temporary lines live until joined has returned its own string.
std::string words_fingerprint(const WordList& words) { return joined(FingerprintLines(words).lines); }

}  // namespace lumivale
