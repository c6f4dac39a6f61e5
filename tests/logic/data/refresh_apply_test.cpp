/*
 * Checks what a refresh does once a list has arrived: swap the words in use, empty the recent ids,
 * write the cache and post one pick, or change nothing when the list is equal or holds no objects.
 * Program starts a refresh by itself, so words.json is written before it is built, and settle()
 * lets that first refresh end. Posted work stays queued in the fake UI, where pending() counts it.
 * GateHttp and HeldHttp stop requests inside get(), so overlapping refreshes can be put in order
 * without sleeping.
 */
#include <gtest/gtest.h>

#include <condition_variable>
#include <set>
#include <thread>

#include "data/local_files.h"
#include "data/refresh.h"
#include "platform/http_client.h"
#include "platform/tray_icon.h"
#include "tests/logic/data/refresh_support.h"

using namespace lumivale;
using namespace lumivale::testing;

namespace {

constexpr const char* URL = "https://words.example/list";

const WordList OLD = Json::parse(R"([{"word":"古い","url":"https://u/old"},{"word":"旧","url":"https://u/2"}])");
const WordList FRESH = Json::parse(R"([{"word":"語彙","url":"https://u/1","note":"n"},{"word":"言葉"}])");

std::filesystem::path cache_path(const ScratchDirs& dirs) { return dirs.user() / "words-cache.json"; }

}  // namespace

TEST(ApplyWords, ChangedListReplacesEmptiesRecentWritesCacheAndPostsOnePick) {
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(OLD, URL));
    Program program(dirs);
    program.settle();  // the start-up refresh finds no answer
    // Set after settle(), so that the refresh_words() call below is the one that receives this
    // list and not the start-up refresh.
    program.fake.http.answers[URL] = HttpResponse{200, FRESH.dump()};
    LumivaleTray& tray = *program.tray;
    const auto before = tray.current_entry();
    ASSERT_TRUE(before);

    tray.refresh_words();

    EXPECT_EQ(program.words(), FRESH);
    {
        std::lock_guard lock(tray._rotation_lock);
        EXPECT_TRUE(tray.recent_ids.empty());
    }
    // The word shown stays until the posted pick runs.
    EXPECT_EQ(tray.current_entry(), before);
    EXPECT_EQ(ScratchDirs::read(cache_path(dirs)), cache_text(FRESH));
    EXPECT_NE(ScratchDirs::read(cache_path(dirs)).find("語彙"), std::string::npos);
    EXPECT_EQ(program.fake.ui.pending(), 1u);

    program.fake.ui.run_pending();
    const auto after = tray.current_entry();
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after == FRESH[0] || *after == FRESH[1]);
    std::lock_guard lock(tray._rotation_lock);
    // The refresh emptied recent_ids, so the single id comes from the pick that just ran.
    EXPECT_EQ(tray.recent_ids.size(), 1u);
}

TEST(ApplyWords, EqualListChangesNothing) {
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(OLD, URL));
    // Other order, other members, white space around a word.
    const WordList same =
        Json::parse(R"([{"word":" 旧\u3000","url":"https://u/2","x":1},{"url":"https://u/old","word":"古い"}])");
    Program program(dirs);
    program.settle();
    LumivaleTray& tray = *program.tray;
    const auto words_before = tray.words_in_use();
    const auto current_before = tray.current_entry();
    std::deque<std::string> recent_before;
    {
        std::lock_guard lock(tray._rotation_lock);
        recent_before = tray.recent_ids;
    }

    // Sorted and trimmed, both lists come down to 古い with its url, then 旧 with its url; the member
    // x and the ideographic space do not count. False means that nothing was applied.
    EXPECT_FALSE(tray.apply_words_if_changed(same));

    EXPECT_EQ(tray.words_in_use(), words_before);
    EXPECT_EQ(tray.current_entry(), current_before);
    {
        std::lock_guard lock(tray._rotation_lock);
        EXPECT_EQ(tray.recent_ids, recent_before);
    }
    EXPECT_FALSE(std::filesystem::exists(cache_path(dirs)));
    EXPECT_EQ(program.fake.ui.pending(), 0u);
}

TEST(ApplyWords, StartUpRefreshAppliesAChangedListAndTheNextStartReadsIt) {
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(OLD, URL));
    {
        FakeHttp http;
        http.answers[URL] = HttpResponse{200, FRESH.dump()};
        Program first(dirs, &http);
        first.settle();
        EXPECT_EQ(first.words(), FRESH);
        EXPECT_EQ(first.fake.ui.pending(), 1u);
    }
    Program next(dirs);  // its own refresh fails: the list comes from the cache
    EXPECT_EQ(next.words(), FRESH);
}

TEST(ApplyWords, ServerServingTheShippedListWritesNoCache) {
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(OLD, URL));
    Program program(dirs);
    program.settle();
    program.fake.http.answers[URL] = HttpResponse{200, OLD.dump()};
    program.tray->refresh_words();
    // Two requests, one at start-up and one from refresh_words(), prove that the list was fetched
    // and found equal, not that the refresh was skipped.
    EXPECT_EQ(program.fake.http.requested.size(), 2u);
    EXPECT_FALSE(std::filesystem::exists(cache_path(dirs)));
    EXPECT_EQ(program.fake.ui.pending(), 0u);
}

TEST(ApplyWords, FailedCacheWriteStillUsesTheListAndPicksFromIt) {
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(OLD, URL));
    // A plain file at the folder's path lets nothing be created beneath it, so the cache write
    // must fail.
    dirs.write(dirs.user(), "a file where the folder should be");
    Program program(dirs);
    program.settle();
    LumivaleTray& tray = *program.tray;

    // True reports that the list was taken into use, not that the cache was saved.
    EXPECT_TRUE(tray.apply_words_if_changed(FRESH));

    EXPECT_EQ(program.words(), FRESH);
    EXPECT_EQ(program.fake.ui.pending(), 1u);
    program.fake.ui.run_pending();
    const auto after = tray.current_entry();
    ASSERT_TRUE(after);
    EXPECT_TRUE(*after == FRESH[0] || *after == FRESH[1]);
}

TEST(ApplyWords, ListWithoutObjectsIsNoList) {
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(OLD, URL));
    Program program(dirs);
    program.settle();
    // [1, null] is not empty, but nothing is left without its non-objects, so it is refused like
    // the empty array below. Taking it would leave no words to pick from.
    EXPECT_FALSE(program.tray->apply_words_if_changed(Json::parse("[1, null]")));
    EXPECT_FALSE(program.tray->apply_words_if_changed(WordList::array()));
    EXPECT_EQ(program.words(), OLD);
    EXPECT_FALSE(std::filesystem::exists(cache_path(dirs)));
}

namespace {

// Holds every request until the test opens it, in the order they arrived,
// and answers request n with answers[n - 1].
class GateHttp final : public HttpClient {
public:
    explicit GateHttp(std::vector<std::string> bodies) : answers_(std::move(bodies)) {}

    // The arrival count gives the request its ticket, starting at 1, and the thread sleeps until
    // opened_ reaches it. With three bodies, the third request gets ticket 3, waits for
    // open_up_to(3) and returns answers_[2]. A request beyond the last body makes at() throw.
    std::optional<HttpResponse> get(const std::string&, std::chrono::seconds) override {
        std::unique_lock l(lock_);
        const std::size_t ticket = ++arrived_;
        my_ticket = ticket;
        // Waiters with different conditions share one condition variable; notify_one could wake
        // the wrong one and leave the right one asleep.
        cv_.notify_all();
        cv_.wait(l, [&] { return opened_ >= ticket; });
        return HttpResponse{200, answers_.at(ticket - 1)};
    }
    void wait_for_requests(std::size_t n) {
        std::unique_lock l(lock_);
        cv_.wait(l, [&] { return arrived_ >= n; });
    }
    // Sets the mark and does not add to it: after open_up_to(2), tickets 1 and 2 pass and 3 still
    // waits. A lower n than before could shut in a ticket that has not woken yet.
    void open_up_to(std::size_t n) {
        {
            std::lock_guard l(lock_);
            opened_ = n;
        }
        cv_.notify_all();
    }
    // Called by a refresh thread when its refresh has returned.
    void finished() {
        {
            std::lock_guard l(lock_);
            done_.insert(my_ticket);
        }
        cv_.notify_all();
    }
    // Returns once the whole refresh with this ticket is over, not just its get(), so its effects
    // can be checked. Ticket 1 would block forever, since the start-up refresh does not call
    // finished().
    void wait_finished(std::size_t ticket) {
        std::unique_lock l(lock_);
        cv_.wait(l, [&] { return done_.count(ticket) > 0; });
    }

private:
    // Carries the ticket from get() to finished(), which must run on the same thread.
    static thread_local std::size_t my_ticket;
    std::mutex lock_;
    std::condition_variable cv_;
    std::vector<std::string> answers_;
    std::size_t arrived_ = 0, opened_ = 0;
    std::set<std::size_t> done_;
};

thread_local std::size_t GateHttp::my_ticket = 0;

// A program whose start-up refresh has nothing to fetch, then two menu
// refreshes on threads of their own.
struct TwoRefreshes {
    // Needs three bodies: the first goes to the start-up refresh and must equal the shipped list,
    // the others go to the two threads in order of arrival.
    explicit TwoRefreshes(std::vector<std::string> bodies) : http(std::move(bodies)) {
        dirs.write(dirs.program / "words.json", shipped(OLD, URL));
        program.emplace(dirs, &http);
        // The start-up refresh takes the first ticket; let it fetch the
        // shipped list, which changes nothing.
        http.wait_for_requests(1);
        http.open_up_to(1);
        program->settle();
        for (int i = 0; i < 2; ++i)
            threads.emplace_back([this] {
                // Called directly, because a menu pick starts nothing while a refresh runs, and
                // the two would not overlap.
                program->tray->refresh_words();
                http.finished();
            });
        http.wait_for_requests(3);  // both requests in flight at once
    }
    // Opens the gate before joining, or a refresh still waiting would hang the test here.
    ~TwoRefreshes() {
        http.open_up_to(3);
        for (auto& t : threads) t.join();
    }
    // Members are destroyed in reverse order, so the program goes before the client and folders it
    // was given. It is optional because words.json must exist before it is built.
    ScratchDirs dirs;
    GateHttp http;
    std::optional<Program> program;
    std::vector<std::thread> threads;
};

}  // namespace

TEST(ApplyWords, TwoRefreshesAtOnceOfTheSameChangedListApplyItOnce) {
    TwoRefreshes run({OLD.dump(), FRESH.dump(), FRESH.dump()});
    run.http.open_up_to(3);  // both apply at the same moment
    for (auto& t : run.threads) t.join();
    // The destructor joins whatever is left in the vector, and joining a thread twice throws.
    run.threads.clear();

    EXPECT_EQ(run.program->words(), FRESH);
    EXPECT_EQ(ScratchDirs::read(cache_path(run.dirs)), cache_text(FRESH));
    EXPECT_EQ(run.program->fake.ui.pending(), 1u);
}

TEST(ApplyWords, SecondOfTwoOverlappingRefreshesWritesNothing) {
    TwoRefreshes run({OLD.dump(), FRESH.dump(), FRESH.dump()});
    run.http.open_up_to(2);
    run.http.wait_finished(2);
    EXPECT_EQ(ScratchDirs::read(cache_path(run.dirs)), cache_text(FRESH));
    // Written only after refresh 2 has ended, so that its cache write cannot wipe the marker; a
    // write by refresh 3 would.
    run.dirs.write(cache_path(run.dirs), "marker");

    run.http.open_up_to(3);
    run.http.wait_finished(3);

    EXPECT_EQ(ScratchDirs::read(cache_path(run.dirs)), "marker");
    EXPECT_EQ(run.program->words(), FRESH);
    EXPECT_EQ(run.program->fake.ui.pending(), 1u);
}

TEST(ApplyWords, OverlappingRefreshesOfDifferentListsApplyBothInLockOrder) {
    const WordList other = numbered_words(3);
    TwoRefreshes run({OLD.dump(), FRESH.dump(), other.dump()});
    run.http.open_up_to(2);
    run.http.wait_finished(2);
    run.http.open_up_to(3);
    run.http.wait_finished(3);

    // Ticket 3 is opened after refresh 2 has returned, so its list is applied last and stays. Both
    // lists differ from the one they replace, hence two picks.
    EXPECT_EQ(run.program->words(), other);
    EXPECT_EQ(ScratchDirs::read(cache_path(run.dirs)), cache_text(other));
    EXPECT_EQ(run.program->fake.ui.pending(), 2u);
}

namespace {

// Every request waits until the test lets all of them answer.
class HeldHttp final : public HttpClient {
public:
    // released_ is not reset, so a request made after release() returns at once. The empty result
    // gives the refresh no list to apply.
    std::optional<HttpResponse> get(const std::string&, std::chrono::seconds) override {
        std::unique_lock l(lock_);
        ++requests_;
        cv_.notify_all();
        cv_.wait(l, [&] { return released_; });
        return std::nullopt;
    }
    void wait_for_requests(int n) {
        std::unique_lock l(lock_);
        cv_.wait(l, [&] { return requests_ >= n; });
    }
    int requests() {
        std::lock_guard l(lock_);
        return requests_;
    }
    void release() {
        {
            std::lock_guard l(lock_);
            released_ = true;
        }
        cv_.notify_all();
    }

private:
    std::mutex lock_;
    std::condition_variable cv_;
    int requests_ = 0;
    bool released_ = false;
};

// Finds the entry by its label in a freshly built menu. FAIL() returns from the function, which
// works only where the return type is void.
void pick_refresh(LumivaleTray& tray) {
    for (const MenuItem& item : tray._build_menu().items)
        if (item.label == "語彙を更新") return item.action();
    FAIL() << "no 語彙を更新";
}

}  // namespace

TEST(ApplyWords, PicksWhileARefreshRunsStartNothing) {
    ScratchDirs dirs;
    dirs.write(dirs.program / "words.json", shipped(OLD, URL));
    HeldHttp http;
    Program program(dirs, &http);
    http.wait_for_requests(1);  // the start-up refresh waits for its answer
    // Counted once the start-up request has arrived, so a later increase can only come from the
    // picks.
    const std::size_t threads = program.fake.threads.started();
    for (int i = 0; i < 5; ++i) pick_refresh(*program.tray);
    EXPECT_EQ(program.fake.threads.started(), threads);
    EXPECT_EQ(http.requests(), 1);

    // Once it has ended, the next pick starts one.
    http.release();
    program.settle();
    pick_refresh(*program.tray);
    program.fake.threads.join_all();
    EXPECT_EQ(http.requests(), 2);
}
