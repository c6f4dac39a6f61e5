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

namespace {

// One line of a fingerprint, kept as views into the list: the trimmed word,
// then an implied tab, then the url. `key` holds the line's first sixteen
// bytes (missing ones as zero, which keeps a line ahead of its extensions),
// so that most comparisons in the sort touch no text.
struct Line {
    std::array<std::uint64_t, 2> key{};
    std::string_view word;
    std::string_view url;
};

constexpr std::string_view TAB = "\t";
constexpr std::string_view WORD = "word";
constexpr std::string_view URL = "url";

// Byte-wise comparison of the two lines' texts, as unsigned bytes: the order
// of code points, since the texts are UTF-8.
int compare_text(const Line& a, const Line& b) {
    const std::string_view pa[] = {a.word, TAB, a.url};
    const std::string_view pb[] = {b.word, TAB, b.url};
    std::size_t ia = 0, ib = 0, oa = 0, ob = 0;
    while (true) {
        while (ia < 3 && oa == pa[ia].size()) ++ia, oa = 0;
        while (ib < 3 && ob == pb[ib].size()) ++ib, ob = 0;
        if (ia == 3 || ib == 3) return (ia == 3 ? 0 : 1) - (ib == 3 ? 0 : 1);
        const std::size_t n = std::min(pa[ia].size() - oa, pb[ib].size() - ob);
        if (const int c = pa[ia].substr(oa, n).compare(pb[ib].substr(ob, n)); c != 0) return c;
        oa += n;
        ob += n;
    }
}

bool operator<(const Line& a, const Line& b) {
    if (a.key != b.key) return a.key < b.key;
    return compare_text(a, b) < 0;
}

Line make_line(const WordEntry& entry) {
    // One pass over the members finds both.
    std::string_view word, url;
    if (entry.is_object()) {
        bool have_word = false, have_url = false;
        for (const auto& [name, value] : entry.get_ref<const Json::object_t&>()) {
            if (!have_word && std::string_view(name) == WORD) {
                have_word = true;
                if (value.is_string()) word = value.get_ref<const std::string&>();
            } else if (!have_url && std::string_view(name) == URL) {
                have_url = true;
                if (value.is_string()) url = value.get_ref<const std::string&>();
            }
            if (have_word && have_url) break;
        }
    }
    Line line{{}, trim_white_space_view(word), url};
    std::size_t taken = 0;
    for (std::string_view part : {line.word, TAB, line.url})
        for (std::size_t i = 0; i < part.size() && taken < 16; ++i, ++taken)
            line.key[taken / 8] |= std::uint64_t{static_cast<unsigned char>(part[i])} << (8 * (7 - taken % 8));
    return line;
}

// The lines of a fingerprint in order; they point into `words`.
std::vector<Line> sorted_lines(const WordList& words) {
    std::vector<Line> lines;
    if (!words.is_array()) return lines;
    lines.reserve(words.size());
    for (const auto& entry : words) lines.push_back(make_line(entry));
    std::sort(lines.begin(), lines.end());
    return lines;
}

std::string joined(const std::vector<Line>& lines) {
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
    std::optional<Json> value = parse_strict_json(response->body);
    if (!value || !value->is_array()) return std::nullopt;
    WordList words = entries_only(*value);
    if (words.empty()) return std::nullopt;
    return words;
}

std::string words_fingerprint(const WordList& words) { return joined(sorted_lines(words)); }

}  // namespace lumivale
