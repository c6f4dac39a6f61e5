/*
 * Pins down words_fingerprint(), the text by which two lists count as the same. An entry becomes
 * its trimmed word, a tab and its url; the lines are sorted by their bytes and joined with line
 * feeds, so order and other members drop out. Fixed examples come first, then pairs of lists that
 * must agree or differ, and last a plain implementation is compared with the real one on random
 * lists.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <random>

#include "common/text.h"
#include "data/refresh.h"

using namespace lumivale;

namespace {

WordList parse(const char* text) { return Json::parse(text); }

}  // namespace

TEST(WordsFingerprint, SortsTrimmedWordTabUrlLines) {
    // 言 (U+8A00) sorts before 語 (U+8A9E).
    const WordList list = parse(R"([{"word": " 語彙", "url": "x"}, {"word": "言葉"}])");
    // The entry without a url keeps its tab, and no line feed follows the last line.
    EXPECT_EQ(words_fingerprint(list), "言葉\t\n語彙\tx");
}

TEST(WordsFingerprint, EmptyListIsEmptyText) { EXPECT_EQ(words_fingerprint(WordList::array()), ""); }

TEST(WordsFingerprint, OrdersByCodePointNotBySignedChar) {
    // A byte above 0x7F must sort after ASCII, and a prefix before its extensions.
    const WordList list = parse(R"([{"word": "é"}, {"word": "z"}, {"word": "a", "url": "b"}, {"word": "a"}])");
    // é starts with byte 0xC3, which is negative as a signed char and would then sort before a.
    // The line of a without a url is a prefix of the line of a with url b, so it comes first.
    EXPECT_EQ(words_fingerprint(list), "a\t\na\tb\nz\t\né\t");
}

struct EqualCase {
    const char* name;
    const char* a;
    const char* b;
    bool equal;
};

// Which lists the program takes for the same one.
class SameFingerprintCases : public ::testing::TestWithParam<EqualCase> {};

TEST_P(SameFingerprintCases, TellsListsApartByWordAndUrlOnly) {
    const EqualCase& c = GetParam();
    // Comparing the outcome with equal lets one body serve both the pairs that must match and
    // those that must not.
    EXPECT_EQ(words_fingerprint(parse(c.a)) == words_fingerprint(parse(c.b)), c.equal) << c.name;
}

// The line feed case shows that different lists can share a fingerprint: word a with url x, line
// feed, b, tab, y gives the same text as the two entries a, x and b, y. A doubled entry counts, as
// it adds a second line, and the tab keeps ab with c apart from a with bc.
INSTANTIATE_TEST_SUITE_P(
    Cases, SameFingerprintCases,
    ::testing::Values(
        EqualCase{"other order", R"([{"word":"a","url":"1"},{"word":"b","url":"2"}])",
                  R"([{"word":"b","url":"2"},{"word":"a","url":"1"}])", true},
        EqualCase{"other members", R"([{"word":"a","url":"1","note":"x"}])", R"([{"url":"1","word":"a"}])", true},
        EqualCase{"white space around the word", R"([{"word":"\u3000a\t ","url":"1"}])",
                  R"([{"word":"a","url":"1"}])", true},
        EqualCase{"url absent, null, empty", R"([{"word":"a"},{"word":"b","url":null}])",
                  R"([{"word":"a","url":""},{"word":"b"}])", true},
        EqualCase{"word absent and empty", R"([{"url":"1"}])", R"([{"word":"","url":"1"}])", true},
        EqualCase{"word that is not text counts as empty", R"([{"word":5,"url":"1"}])", R"([{"url":"1"}])", true},
        EqualCase{"trailing space in a url", R"([{"word":"a","url":"1 "}])", R"([{"word":"a","url":"1"}])", false},
        EqualCase{"entry twice against once", R"([{"word":"a","url":"1"},{"word":"a","url":"1"}])",
                  R"([{"word":"a","url":"1"}])", false},
        EqualCase{"letter case", R"([{"word":"A","url":"1"}])", R"([{"word":"a","url":"1"}])", false},
        EqualCase{"white space inside the word", R"([{"word":"a b","url":"1"}])", R"([{"word":"ab","url":"1"}])",
                  false},
        EqualCase{"line feed inside a url joins like two entries", R"([{"word":"a","url":"x\nb\ty"}])",
                  R"([{"word":"a","url":"x"},{"word":"b","url":"y"}])", true},
        EqualCase{"difference after the first sixteen bytes",
                  R"([{"word":"abcdefghijklmnop","url":"1"},{"word":"abcdefghijklmnop","url":"2"}])",
                  R"([{"word":"abcdefghijklmnop","url":"1"},{"word":"abcdefghijklmnop","url":"3"}])", false},
        EqualCase{"word and url split elsewhere", R"([{"word":"ab","url":"c"}])", R"([{"word":"a","url":"bc"}])",
                  false}),
    [](const ::testing::TestParamInfo<EqualCase>& info) {
        // Test names may hold only letters, digits and underscores, so "url absent, null, empty"
        // becomes url_absent__null__empty. Two cases must not end up with the same name.
        std::string name;
        for (const char* p = info.param.name; *p; ++p)
            name += std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_';
        return name;
    });

namespace {

// The fingerprint as its definition reads, one string per line.
std::string plain_fingerprint(const WordList& words) {
    std::vector<std::string> lines;
    for (const auto& e : words)
        lines.push_back(trim_white_space(member_text(e, "word")) + "\t" + member_text(e, "url"));
    // std::string compares its chars as unsigned bytes, which for UTF-8 is code point order.
    std::sort(lines.begin(), lines.end());
    std::string out;
    for (std::size_t i = 0; i < lines.size(); ++i) out += (i ? "\n" : "") + lines[i];
    return out;
}

}  // namespace

TEST(WordsFingerprint, AgreesWithItsDefinitionOnRandomLists) {
    // Short texts from pieces that stress the order and the joins: tabs and
    // line feeds inside members, white space at the ends, multi-byte text,
    // shared prefixes longer than the sort key.
    const std::vector<std::string> pieces = {"a", "b", "\t", "\n", " ", "\u3000", "é", "語", "abcdefghij", ""};
    // A fixed seed, used without a library distribution, gives the same lists on each run, so a
    // failure can be repeated.
    std::mt19937 rng(7);
    auto text = [&] {
        std::string t;
        // Takes zero to three pieces. Two times abcdefghij is already 20 bytes, so lines can agree
        // beyond their first sixteen.
        for (int k = static_cast<int>(rng() % 4); k > 0; --k) t += pieces[rng() % pieces.size()];
        return t;
    };
    auto list = [&] {
        WordList l = WordList::array();
        for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
            Json e = Json::object();
            // About one entry in five lacks the member, which must then count as empty text.
            if (rng() % 5) e["word"] = text();
            if (rng() % 5) e["url"] = text();
            l.push_back(e);
        }
        return l;
    };
    for (int round = 0; round < 6000; ++round) {
        const WordList a = list();
        // Stops at the first list that differs and prints it as JSON, ready to become a fixed
        // case.
        ASSERT_EQ(words_fingerprint(a), plain_fingerprint(a)) << a.dump();
    }
}
