/*
 * Tests the comparison between the current scan and a saved AuditSnapshot. compare_cards builds
 * the four metric cards, broken_url_diff counts fixed and new broken URLs,
 * snapshot_of_current_scan builds a snapshot from app state, and clamp_compare_index guards the
 * selection. The SaveSnapshot fixture drives save_current_snapshot against a temporary data
 * folder. It checks the refusal when nothing was scanned, that a new snapshot goes to the front
 * and is selected, that it reloads equal from disk, and that a failure leaves the list and
 * selection as they were.
 */
#include "app/compare_model.h"

#include <cerrno>

#include "common/files.h"
#include "data_env.h"

namespace {

namespace fs = std::filesystem;
using app_test::DataEnv;

// Every helper link shares one status and source page; only the URL varies, which is what the diff
// cases compare.
crawler::BrokenLink broken(std::string url) { return {std::move(url), "HTTP 404", "https://s.example/"}; }

// Only the fields the comparison reads are set. id and url are fixed, so several snapshots in one
// list differ only in their counts.
app::AuditSnapshot saved(std::uint8_t score, std::uint64_t broken_count, std::uint64_t meta,
                         std::uint64_t images) {
    app::AuditSnapshot s;
    s.id = "snap_1";
    s.url = "https://s.example";
    s.health_score = score;
    s.broken_count = broken_count;
    s.meta_issues = meta;
    s.image_issues = images;
    return s;
}

TEST(CompareModel, CardsShowTheTrueChangeAndWhetherItIsBetter) {
    // A higher score counts as better and a higher issue count as worse. Equal values get "No
    // change" and the grey colour.
    constexpr app::Colour kGreen = 0x166534, kRed = 0xDC2626, kGrey = 0x64748B;
    constexpr std::uint64_t kMax = UINT64_MAX;
    // Each case gives the saved snapshot, the current score and three counts. It then gives the
    // expected values text, change text and colour for each card, in the order of titles.
    const struct {
        const char* name;
        app::AuditSnapshot s;
        std::uint8_t score;
        std::uint64_t broken, meta, images;
        std::array<const char*, 4> values, changes;
        std::array<app::Colour, 4> colours;
    } cases[] = {
        {"score up, broken up, meta down, images same", saved(72, 5, 10, 3), 85, 7, 4, 3,
         {"72 -> 85", "5 -> 7", "10 -> 4", "3 -> 3"},
         {"+13", "+2", "-6", "No change"},
         {kGreen, kRed, kGreen, kGrey}},
        {"score down is worse", saved(90, 0, 0, 4), 40, 0, 0, 1,
         {"90 -> 40", "0 -> 0", "0 -> 0", "4 -> 1"},
         {"-50", "No change", "No change", "-3"},
         {kRed, kGrey, kGrey, kGreen}},
        // A hand-edited snapshot: a 32-bit difference would wrap into the wrong sign.
        {"huge saved counts", saved(0, kMax, 4294967296, 3000000000), 0, 1, 0, 0,
         {"0 -> 0", "18446744073709551615 -> 1", "4294967296 -> 0", "3000000000 -> 0"},
         {"No change", "-18446744073709551614", "-4294967296", "-3000000000"},
         {kGrey, kGreen, kGreen, kGreen}},
        {"huge current counts", saved(0, 0, 0, 0), 0, kMax, 2147483648, 0,
         {"0 -> 0", "0 -> 18446744073709551615", "0 -> 2147483648", "0 -> 0"},
         {"No change", "+18446744073709551615", "+2147483648", "No change"},
         {kGrey, kRed, kRed, kGrey}},
    };
    // Cards are checked by index, so compare_cards must return them in this order.
    const char* titles[] = {"Health Score", "404 / Broken", "Meta Issues", "Image Issues"};
    // The huge cases need a difference wider than a signed 64-bit value: UINT64_MAX down to 1 must
    // print -18446744073709551614, which a signed 64-bit subtraction cannot hold.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // From the first case, a saved score of 72 against 85 now gives "72 -> 85" and "+13" in
        // green. A saved meta count of 10 against 4 now gives "-6", also green because fewer
        // issues is better.
        const auto cards = app::compare_cards(c.s, c.score, c.broken, c.meta, c.images);
        for (std::size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(titles[i]);
            EXPECT_EQ(cards[i].title, titles[i]);
            EXPECT_EQ(cards[i].values, c.values[i]);
            EXPECT_EQ(cards[i].change, c.changes[i]);
            EXPECT_EQ(cards[i].change_colour, c.colours[i]);
        }
    }
}

TEST(CompareModel, FixedAndNewBrokenUrlsCompareDistinctExactTexts) {
    using V = std::vector<std::string>;
    // fixed counts distinct saved URLs missing from the current scan, and added counts distinct
    // current URLs missing from the saved list. Both compare exact bytes.
    const struct {
        const char* name;
        V current, saved;
        std::uint64_t fixed, added;
    } cases[] = {
        {"broken twice now, once before", {"https://a/x", "https://a/x"}, {"https://a/x"}, 0, 0},
        {"gone from the scan counts as fixed, others new", {"https://a/new"},
         {"https://a/old1", "https://a/old2", "https://a/old1"}, 2, 1},
        {"exact bytes: case and trailing slash differ", {"https://a/X", "https://a/y/"},
         {"https://a/x", "https://a/y"}, 2, 2},
        {"nothing before", {"u1", "u2", "u2"}, {}, 0, 2},
        {"nothing now", {}, {"u1", "", ""}, 2, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<crawler::BrokenLink> links;
        for (const auto& u : c.current) links.push_back(broken(u));
        // For the "gone" case, the saved list {old1, old2, old1} has two distinct URLs and neither
        // is broken now, so fixed is 2. The current /new is not saved, so added is 1.
        EXPECT_EQ(app::broken_url_diff(links, c.saved), (app::BrokenUrlDiff{c.fixed, c.added}));
    }
    // Only zero and one new 404s are checked, and the fill differs between them.
    EXPECT_EQ(app::new_404s_colours(0).fill, 0xF1F5F9u);
    EXPECT_EQ(app::new_404s_colours(1).fill, 0xFEE2E2u);
}

TEST(CompareModel, SnapshotOfTheCurrentScan) {
    app::CrawlmereApp a;
    // The field has no scheme and a trailing space, while scan_url is normalised. The snapshot
    // keeps the raw field as url but takes the host in its label from scan_url.
    a.url_input = "example.com/start ";
    a.scan_url = "https://www.example.com/start";
    a.pages.resize(3);
    a.broken_links = {broken("https://www.example.com/b"), broken("https://www.example.com/b")};
    a.redirects.resize(4);
    a.image_issues.resize(5);
    a.meta_rows.resize(3);
    // Only row 1 has both title and description Ok, so the other two default rows count as meta
    // issues, giving meta_issues 2.
    a.meta_rows[1].title_status = a.meta_rows[1].desc_status = audit::LengthStatus::Ok;

    const auto s = app::snapshot_of_current_scan(a, 1700000123);
    EXPECT_EQ(s.id, "snap_1700000123");
    EXPECT_EQ(s.url, "example.com/start ");  // the field as typed
    EXPECT_EQ(s.label, "www.example.com \xE2\x80\x94 Score " + std::to_string(s.health_score) +
                           "/100 (3 pages)");
    EXPECT_EQ(s.pages_crawled, 3u);
    // Both entries of the duplicated link count, and broken_urls keeps the duplicate as well.
    EXPECT_EQ(s.broken_count, 2u);
    EXPECT_EQ(s.redirect_count, 4u);
    EXPECT_EQ(s.meta_issues, 2u);
    EXPECT_EQ(s.image_issues, 5u);
    EXPECT_EQ(s.broken_urls, (std::vector<std::string>{"https://www.example.com/b",
                                                       "https://www.example.com/b"}));

    // Without a normalised start URL the label starts with the field's text;
    // a clock before the epoch gives 0.
    a.scan_url.clear();
    a.pages.clear();
    const auto t = app::snapshot_of_current_scan(a, -5);
    EXPECT_EQ(t.id, "snap_0");
    // rfind at position 0 tests a prefix. The untrimmed field is followed by a space, hence the
    // two spaces before the separator.
    EXPECT_EQ(t.label.rfind("example.com/start  \xE2\x80\x94 Score ", 0), 0u) << t.label;
    EXPECT_NE(t.label.find("(0 pages)"), std::string::npos);
}

TEST(CompareModel, IndexPastTheEndFallsBackToTheFirst) {
    // An index below count is kept. Anything at or past count, including UINT64_MAX, falls back to
    // 0 rather than to the last entry.
    EXPECT_EQ(app::clamp_compare_index(0, 3), 0u);
    EXPECT_EQ(app::clamp_compare_index(2, 3), 2u);
    EXPECT_EQ(app::clamp_compare_index(3, 3), 0u);
    EXPECT_EQ(app::clamp_compare_index(UINT64_MAX, 1), 0u);
}

class SaveSnapshot : public DataEnv {
protected:
    // Two pages and one broken link, enough for save_current_snapshot to accept the scan.
    static app::CrawlmereApp scanned() {
        app::CrawlmereApp a;
        a.url_input = "https://example.com";
        a.scan_url = "https://example.com/";
        a.pages.resize(2);
        a.broken_links = {broken("https://example.com/gone")};
        return a;
    }
};

TEST_F(SaveSnapshot, NeedsAPageOrABrokenLink) {
    app::CrawlmereApp a;
    a.status_message = "before";
    // With no pages and no broken links the save is refused before any folder is made.
    a.save_current_snapshot();
    EXPECT_EQ(a.status_message, "Run a scan first before saving a snapshot.");
    EXPECT_TRUE(a.snapshots.empty());
    EXPECT_FALSE(fs::exists(data_dir() / "snapshots"));

    // One broken link and no page is enough (a scan stopped before its first page).
    a.broken_links = {broken("https://example.com/")};
    a.save_current_snapshot();
    ASSERT_EQ(a.snapshots.size(), 1u);
    EXPECT_NE(a.snapshots[0].label.find("(0 pages)"), std::string::npos);
}

TEST_F(SaveSnapshot, SaveGoesFirstIsComparedAndReloads) {
    app::CrawlmereApp a = scanned();
    // Two older snapshots with the second selected, to show that the save moves the selection.
    a.snapshots = {saved(50, 9, 9, 9), saved(40, 1, 1, 1)};
    a.compare_index = 1;
    // The new snapshot is inserted at index 0 and compare_index moves to it.
    a.save_current_snapshot();
    EXPECT_EQ(a.status_message, "Saved audit snapshot for comparison.");
    ASSERT_EQ(a.snapshots.size(), 3u);
    EXPECT_EQ(a.compare_index, 0u);
    const auto& s = a.snapshots[0];
    EXPECT_EQ(s.url, "https://example.com");

    // Compared right away against itself: no change anywhere, both pills 0.
    for (const auto& card : app::compare_cards(s, s.health_score, a.broken_links.size(),
                                               s.meta_issues, a.image_issues.size()))
        EXPECT_EQ(card.change, "No change") << card.title;
    EXPECT_EQ(app::broken_url_diff(a.broken_links, s.broken_urls), (app::BrokenUrlDiff{0, 0}));

    // Only the new snapshot reloads, because the two in memory were never written. It must equal
    // the in-memory record field by field.
    const auto loaded = app::load_snapshots();
    ASSERT_EQ(loaded.size(), 1u);
    EXPECT_EQ(loaded[0], s);
}

TEST_F(SaveSnapshot, FailureSaysWhyAndKeepsTheListAndChoice) {
    const struct {
        const char* name;
        std::function<void(const fs::path& data)> arrange;
        const char* reason;
    } cases[] = {
        {"no data folder", [](const fs::path&) { ::unsetenv("HOME"); },
         "no application-data folder (neither LOCALAPPDATA nor HOME is set)"},
        {"folder cannot be made",
         [](const fs::path& data) {
             fs::create_directories(data);
             // A regular file named snapshots stands where the snapshots folder must be created.
             std::ofstream(data / "snapshots") << "a file in the way";
         },
         "Not a directory (os error 20)"},
        {"disk full",
         [](const fs::path&) {
             // The hook returns ENOSPC only for the write step, so folder creation succeeds and
             // the write fails.
             common::set_write_fault_hook(
                 [](std::string_view step) { return step == "write" ? ENOSPC : 0; });
         },
         "No space left on device (os error 28)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // TearDown then SetUp give each case a fresh temporary HOME, since the cases change the
        // environment or the data folder.
        TearDown();
        SetUp();
        app::CrawlmereApp a = scanned();
        a.snapshots = {saved(50, 9, 9, 9), saved(40, 1, 1, 1)};
        a.compare_index = 1;
        c.arrange(data_dir());
        a.save_current_snapshot();
        // The hook is cleared before the checks so a failed expectation does not leave it set for
        // the next case.
        common::set_write_fault_hook(nullptr);
        EXPECT_EQ(a.status_message, std::string("Could not save the snapshot: ") + c.reason);
        EXPECT_EQ(a.snapshots.size(), 2u);
        // After a failure neither the list nor the selection has moved.
        EXPECT_EQ(a.compare_index, 1u);
    }
}

}  // namespace
