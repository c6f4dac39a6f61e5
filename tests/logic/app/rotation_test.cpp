// The word rotation: ids, display text, the no-repeat pick, the interval,
// the timer and opening pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <set>
#include <thread>

#include "common/text.h"
#include "tests/support/fake_platform.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

// A controller whose list in use is `list`.
LumivaleTray& start_with(Harness& h, const WordList& list) {
    h.write_words(Json{{"words", list}}.dump());
    return h.start();
}

std::string current_id(LumivaleTray& tray) {
    auto entry = tray.current_entry();
    return entry ? LumivaleTray::word_id(*entry) : std::string("<none>");
}

std::vector<std::string> picks(LumivaleTray& tray, int n) {
    std::vector<std::string> out;
    for (int i = 0; i < n; ++i) {
        tray.pick_next();
        out.push_back(current_id(tray));
    }
    return out;
}

// `prefix` followed by "a" up to `length` bytes.
std::string padded(const std::string& prefix, std::size_t length) {
    return prefix + std::string(length - prefix.size(), 'a');
}

}  // namespace

TEST(WordText, IdJoinsWordAndUrlUntrimmed) {
    EXPECT_EQ(LumivaleTray::word_id(Json{{"word", " 光 "}, {"url", "https://x/"}}), " 光 https://x/");
    EXPECT_EQ(LumivaleTray::word_id(Json{{"word", nullptr}}), "");
    EXPECT_EQ(LumivaleTray::word_id(Json{{"word", 5}, {"url", "u"}}), "u");
    // Split at different places, same id.
    EXPECT_EQ(LumivaleTray::word_id(Json{{"word", "ab"}, {"url", "c"}}),
              LumivaleTray::word_id(Json{{"word", "a"}, {"url", "bc"}}));
}

TEST(WordText, DisplayTrimsTheWholeWhiteSpaceSet) {
    const std::string all_white =
        "\t\n\v\f\r\x1c\x1d\x1e\x1f \u0085\u00a0\u1680\u2000\u2001\u2002\u2003\u2004\u2005\u2006\u2007"
        "\u2008\u2009\u200a\u2028\u2029\u202f\u205f\u3000";
    EXPECT_EQ(utf8_characters(all_white).size(), 29u);
    struct Case {
        std::optional<WordEntry> entry;
        std::string shown;
    } cases[] = {
        {std::nullopt, "—"},
        {Json::object(), "—"},
        {Json{{"url", "https://x/"}}, "—"},
        {Json{{"word", nullptr}}, "—"},
        {Json{{"word", all_white}}, "—"},
        {Json{{"word", "\u3000 言葉\u3000"}}, "言葉"},
        {Json{{"word", all_white + "語 彙" + all_white}}, "語 彙"},
        // Zero-width space is not white space.
        {Json{{"word", "\u200b光"}}, "\u200b光"},
    };
    for (const auto& c : cases) EXPECT_EQ(LumivaleTray::display_word(c.entry), c.shown);
}

TEST(Rotation, EmptyListGivesNoEntryAndKeepsRecentEmpty) {
    Harness h;
    auto& tray = h.start();
    EXPECT_FALSE(tray.current_entry());
    tray.pick_next();
    tray.pick_next();
    EXPECT_FALSE(tray.current_entry());
    EXPECT_TRUE(tray.recent_ids.empty());
}

TEST(Rotation, OneEntryAlwaysShown) {
    Harness h;
    auto& tray = start_with(h, numbered_words(1));
    for (const auto& id : picks(tray, 5)) EXPECT_EQ(id, "w0https://u/0");
    EXPECT_EQ(tray.recent_ids.size(), 1u);
}

TEST(Rotation, ThreeEntriesShowAllBeforeAnyRepeat) {
    for (int run = 0; run < 20; ++run) {
        Harness h;
        auto& tray = start_with(h, numbered_words(3));
        std::set<std::string> first{current_id(tray)};
        for (const auto& id : picks(tray, 2)) first.insert(id);
        EXPECT_EQ(first.size(), 3u);
        EXPECT_EQ(tray.recent_ids.size(), 3u);
    }
}

TEST(Rotation, ThirteenEntriesRepeatTheOrderOfTheFirstThirteen) {
    Harness h;
    auto& tray = start_with(h, numbered_words(13));
    std::vector<std::string> seq{current_id(tray)};
    for (const auto& id : picks(tray, 38)) seq.push_back(id);
    for (std::size_t i = 13; i < seq.size(); ++i) EXPECT_EQ(seq[i], seq[i - 13]) << "pick " << i;
    EXPECT_EQ(std::set<std::string>(seq.begin(), seq.begin() + 13).size(), 13u);
}

TEST(Rotation, TwentyEntriesNoRepeatWithinThirteenPicks) {
    Harness h;
    auto& tray = start_with(h, numbered_words(20));
    std::vector<std::string> seq{current_id(tray)};
    for (const auto& id : picks(tray, 400)) seq.push_back(id);
    for (std::size_t i = 0; i + 13 <= seq.size(); ++i)
        EXPECT_EQ(std::set<std::string>(seq.begin() + i, seq.begin() + i + 13).size(), 13u) << "window " << i;
    EXPECT_EQ(tray.recent_ids.size(), 12u);
}

TEST(Rotation, SharedIdsAreExcludedTogetherAndWeighted) {
    // Two copies of A, one B and one C; the limit is min(12, 4) = 4 entries,
    // but there are only 3 ids, so after 3 picks the pool runs empty.
    WordList list = Json::array({Json{{"word", "A"}, {"url", "a"}}, Json{{"word", "B"}, {"url", "b"}},
                                 Json{{"word", "A"}, {"url", "a"}}, Json{{"word", "C"}, {"url", "c"}}});
    for (int run = 0; run < 20; ++run) {
        Harness h;
        h.fake.random.reseed(static_cast<std::uint64_t>(run) + 1);
        auto& tray = start_with(h, list);
        // Never both copies of A in the first three picks.
        std::vector<std::string> seq{current_id(tray)};
        for (const auto& id : picks(tray, 2)) seq.push_back(id);
        EXPECT_EQ(std::set<std::string>(seq.begin(), seq.end()).size(), 3u);
    }
    // From an empty recent list: A 2/4, B and C 1/4 each.
    Harness h;
    auto& tray = start_with(h, list);
    std::map<std::string, int> counts;
    for (int i = 0; i < 4000; ++i) {
        {
            std::lock_guard lock(tray._rotation_lock);
            tray.recent_ids.clear();
        }
        tray.pick_next();
        ++counts[current_id(tray)];
    }
    EXPECT_NEAR(counts["Aa"], 2000, 150);
    EXPECT_NEAR(counts["Bb"], 1000, 120);
    EXPECT_NEAR(counts["Cc"], 1000, 120);
}

TEST(Rotation, WhiteSpaceOnlyWordTakesPartAndShowsDash) {
    Harness h;
    auto& tray = start_with(h, Json::array({Json{{"word", "\u3000\u3000"}, {"url", "u"}}}));
    ASSERT_TRUE(tray.current_entry());
    EXPECT_EQ(LumivaleTray::display_word(tray.current_entry()), "—");
    EXPECT_EQ(tray.recent_ids.front(), "\u3000\u3000u");
}

TEST(Rotation, ChoiceIsUniformOverThePool) {
    // 26 entries; after 12 picks the pool always holds 14: each pick from then
    // on must be spread evenly over them.
    Harness h;
    auto& tray = start_with(h, numbered_words(26));
    std::map<std::string, int> counts;
    const int n = 26000;
    for (const auto& id : picks(tray, n)) ++counts[id];
    ASSERT_EQ(counts.size(), 26u);
    double chi2 = 0;
    for (const auto& [id, c] : counts) chi2 += (c - n / 26.0) * (c - n / 26.0) / (n / 26.0);
    // 25 degrees of freedom: 99.9% quantile is about 52.6.
    EXPECT_LT(chi2, 52.6);
}

TEST(Rotation, EachDrawGivesADifferentEntryOfThePool) {
    // Exact uniformity: with the recent ids fixed, the draws 0 .. pool - 1
    // give each entry whose id is not recent exactly once (duplicates each
    // on their own), so a uniform draw gives each the same chance. Entries
    // carry "n" to tell copies of one id apart.
    const auto list_of = [](std::size_t n, std::size_t ids) {
        Json list = Json::array();
        for (std::size_t i = 0; i < n; ++i)
            list.push_back(Json{{"word", "w" + std::to_string(i % ids)}, {"url", "u"}, {"n", i}});
        return list;
    };
    struct Case {
        const char* name;
        Json list;
        std::vector<std::string> recent;
        std::size_t pool;  // 0: every entry is recent, all are candidates
    } cases[] = {
        {"ten distinct, three recent", list_of(10, 10), {"w3u", "w0u", "w9u"}, 7},
        {"copies, twelve recent",
         list_of(1000, 100),
         {"w1u", "w2u", "w3u", "w4u", "w5u", "w6u", "w7u", "w8u", "w9u", "w10u", "w99u", "w1u"},
         1000 - 110},
        {"recent ids not in the list", list_of(5, 5), {"gone", "w4u"}, 4},
        {"every id recent", list_of(6, 2), {"w0u", "w1u"}, 0},
    };
    for (const auto& c : cases) {
        Harness h;
        auto& tray = start_with(h, c.list);
        const std::size_t pool = c.pool ? c.pool : c.list.size();
        std::multiset<std::size_t> chosen;
        for (std::size_t k = 0; k < pool; ++k) {
            {
                std::lock_guard lock(tray._rotation_lock);
                tray.recent_ids.assign(c.recent.begin(), c.recent.end());
            }
            h.fake.random.give_next(k);
            tray.pick_next();
            ASSERT_EQ(h.fake.random.last_bound(), pool) << c.name;
            chosen.insert(tray.current_entry()->at("n").get<std::size_t>());
        }
        std::multiset<std::size_t> expected;
        for (const auto& e : c.list)
            if (!c.pool || std::find(c.recent.begin(), c.recent.end(), LumivaleTray::word_id(e)) == c.recent.end())
                expected.insert(e["n"].get<std::size_t>());
        EXPECT_EQ(chosen, expected) << c.name;
    }
}

TEST(Rotation, ConcurrentPicksKeepStateWhole) {
    Harness h;
    auto& tray = start_with(h, numbered_words(20));
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 500; ++i) tray.pick_next();
        });
    for (auto& t : threads) t.join();
    std::lock_guard lock(tray._rotation_lock);
    ASSERT_EQ(tray.recent_ids.size(), 12u);
    EXPECT_EQ(std::set<std::string>(tray.recent_ids.begin(), tray.recent_ids.end()).size(), 12u);
    ASSERT_TRUE(tray.current);
    EXPECT_EQ(LumivaleTray::word_id(*tray.current), tray.recent_ids.back());
    // Every pick posted its refresh.
    EXPECT_EQ(h.fake.ui.pending(), 2000u);
}

TEST(Rotation, ConstructorPicksWithoutPosting) {
    Harness h;
    auto& tray = start_with(h, numbered_words(5));
    ASSERT_TRUE(tray.current_entry());
    ASSERT_EQ(tray.recent_ids.size(), 1u);
    EXPECT_EQ(tray.recent_ids.front(), current_id(tray));
    EXPECT_EQ(h.fake.ui.pending(), 0u);
    EXPECT_EQ(h.fake.ui.windows_created, 0);
}

TEST(Interval, SetIntervalHoldsTheBoundsAndSaves) {
    struct Case {
        int chosen, kept;
    } cases[] = {{5, 10}, {10, 10}, {15, 15}, {30, 30}, {60, 60}, {120, 120}, {300, 300}, {500, 300}, {-7, 10}};
    for (const auto& c : cases) {
        Harness h;
        auto& tray = h.start();
        tray.set_interval(c.chosen);
        EXPECT_EQ(tray.interval_seconds.load(), c.kept);
        auto saved = parse_strict_json(ScratchDirs::read(h.dirs.user() / "settings.json"));
        ASSERT_TRUE(saved);
        EXPECT_EQ((*saved)["intervalSeconds"], c.kept);
        // Only the menu is rebuilt, so that its mark follows.
        EXPECT_EQ(h.fake.ui.pending(), 1u);
    }
}

TEST(Timer, PicksOnceEverySleep) {
    Harness h;
    auto& tray = start_with(h, numbered_words(30));
    h.fake.clock.wait_for_sleeps(1);
    EXPECT_EQ(h.fake.clock.slept().at(0), 30);
    h.fake.clock.tick();
    h.fake.clock.wait_for_sleeps(2);
    EXPECT_EQ(h.fake.clock.slept().at(1), 30);
    EXPECT_EQ(tray.recent_ids.size(), 2u);  // the constructor's pick and one tick
    EXPECT_EQ(h.fake.ui.pending(), 1u);     // its refresh
}

// A new interval takes at the change: the next word comes no later than the
// new interval after it, and no sooner than the new interval after the last
// word. The times are the fake clock's seconds.
TEST(Timer, ANewIntervalCountsFromTheChange) {
    Harness h;
    h.write_settings(R"({"intervalSeconds": 120})");
    auto& tray = start_with(h, numbered_words(30));
    auto& clock = h.fake.clock;
    clock.wait_for_sleeps(1);
    ASSERT_EQ(clock.sleeping_until(), 120);

    clock.advance(12);
    tray.set_interval(15);  // shorter, 12 s into the sleep of 120
    ASSERT_EQ(clock.wakes(), 1);
    clock.wait_for_sleeps(2);
    EXPECT_EQ(clock.slept().at(1), 15);
    EXPECT_EQ(clock.sleeping_until(), 12 + 15);
    EXPECT_EQ(tray.recent_ids.size(), 1u);  // the cut sleep brought no word

    clock.advance(15);
    clock.wait_for_sleeps(3);
    EXPECT_EQ(clock.began().at(2), 27);  // the word came at 27, and the next sleep began
    EXPECT_EQ(tray.recent_ids.size(), 2u);

    clock.advance(5);
    tray.set_interval(60);  // longer, 5 s after the last word
    ASSERT_EQ(clock.wakes(), 2);
    clock.wait_for_sleeps(4);
    const long long last_word = 27, change = 32;
    const std::optional<long long> next = clock.sleeping_until();
    ASSERT_TRUE(next);
    EXPECT_GE(*next, last_word + 60);
    EXPECT_LE(*next, change + 60);

    // The value in force chosen again leaves the sleep alone.
    tray.set_interval(60);
    EXPECT_EQ(clock.wakes(), 2);
    EXPECT_EQ(clock.sleeping_until(), next);
}

TEST(Timer, NoPickAfterQuit) {
    Harness h;
    auto& tray = start_with(h, numbered_words(30));
    h.fake.clock.wait_for_sleeps(1);
    tray.quit();
    h.fake.clock.tick();
    h.fake.threads.join_all();  // the timer thread ends at its wake-up
    EXPECT_EQ(tray.recent_ids.size(), 1u);
    EXPECT_EQ(h.fake.clock.slept().size(), 1u);
}

TEST(OpenPages, OnlyWebAddressesReachTheBrowser) {
    struct Case {
        Json url;
        bool opened;
    } cases[] = {
        {"https://yourei.jp/%E5%85%89", true},
        {"HTTP://EXAMPLE.ORG/", true},
        {"Https://example.org/a b", true},
        {"", false},
        {nullptr, false},
        {"file:///etc/passwd", false},
        {"/usr/bin/xterm", false},
        {"javascript:alert(1)", false},
        {"ftp://example.org/", false},
        {"https:/example.org", false},
        {"word", false},
        {"\\\\server\\share\\page.html", false},
        {"ms-settings:display", false},
        // The shell's longest address, counted in UTF-16 units as it sees it.
        {padded("https://", 2083), true},
        {padded("https://", 2084), false},
        {padded("https://", 2082) + "光", true},  // 2,083 units in 2,085 bytes
        {padded("https://", 2082) + "𝄞", false},  // a pair of surrogates: 2,084 units
        {padded("https://", 2081) + "𝄞", true},
        {padded("https://", 100'008), false},
        // Control characters anywhere.
        {"\x01https://example.org/", false},
        {"https://example.org/a\tb", false},
        {"https://example.org/a\nb", false},
        {std::string("https://example.org/a") + '\0' + "b", false},
        {"https://example.org/\x7f", false},
        {"https://example.org/\r", false},
    };
    for (const auto& c : cases) {
        Harness h;
        Json entry{{"word", "光"}};
        if (!c.url.is_null()) entry["url"] = c.url;
        auto& tray = start_with(h, Json::array({entry}));
        tray.open_current();
        // Refused or not, the entry is in use as it came.
        auto in_use = tray.current_entry();
        ASSERT_TRUE(in_use);
        EXPECT_EQ(*in_use, entry);
        auto opened = h.fake.browser.opened();
        if (c.opened) {
            ASSERT_EQ(opened.size(), 1u) << c.url;
            EXPECT_EQ(opened[0], c.url.get<std::string>());
        } else {
            EXPECT_TRUE(opened.empty()) << c.url;
        }
    }
}

TEST(OpenPages, NoCurrentEntryOpensNothing) {
    Harness h;
    auto& tray = h.start();
    tray.open_current();
    EXPECT_TRUE(h.fake.browser.opened().empty());
}
