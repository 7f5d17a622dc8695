/*
 * Checks the duplicate detectors used by the site audits. recompute_duplicates flags meta rows
 * whose trimmed, ASCII-case-folded title or description equals another row's.
 * reconcile_duplicate_content marks on-page rows whose crawled page shares a content fingerprint
 * with a page of a different URL. The last test feeds DuplicateIndex random batches and compares
 * every flag after each batch with a fresh full recompute_duplicates pass on a copy, so the
 * incremental and full paths must agree at every step.
 */
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "audit/duplicate_index.h"
#include "audit/site_audits.h"

namespace {

using audit::MetaAuditRow;
using audit::OnPageAuditRow;
using crawler::CrawledPage;

// Builds a meta row with only title and description set; every other field keeps its default.
MetaAuditRow meta(std::string title, std::string desc = "") {
    MetaAuditRow r;
    r.title = std::move(title);
    r.meta_description = std::move(desc);
    return r;
}

TEST(RecomputeDuplicates, KeysFoldAsciiCaseOnly) {
    struct Case {
        const char* name;
        std::vector<std::string> titles;
        std::vector<bool> dup;
    };
    // Each case lists titles in row order with one expected flag per row. A row is flagged when
    // any other row shares its folded key, so in "three of one key" all three x rows are true and
    // the lone y is false.
    const Case cases[] = {
        {"ascii case folds", {"Home", "HOME", "About"}, {true, true, false}},
        {"non-ascii case does not fold", {"\xC3\x89t\xC3\xA9", "\xC3\xA9t\xC3\xA9"}, {false, false}},
        {"surrounding white space ignored", {"Home", "  home\xC2\xA0"}, {true, true}},
        {"inner white space counts", {"a b", "a  b"}, {false, false}},
        {"empty titles are never duplicates", {"", "", ""}, {false, false, false}},
        {"white space only is empty", {" ", "\t"}, {false, false}},
        {"three of one key", {"x", "X", "x", "y"}, {true, true, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<MetaAuditRow> rows;
        // Each title is also used as its row's description, so one expected vector checks both
        // flags and shows that titles and descriptions fold by the same rule.
        for (const auto& t : c.titles) rows.push_back(meta(t, t));
        audit::recompute_duplicates(rows);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i].dup_title, c.dup[i]) << i;
            EXPECT_EQ(rows[i].dup_desc, c.dup[i]) << i;
        }
    }
}

TEST(RecomputeDuplicates, RewritesStaleFlagsAndKeepsTitleAndDescriptionApart) {
    std::vector<MetaAuditRow> rows = {meta("Same", "one"), meta("Other", "Same")};
    // Every flag is seeded true first, so the pass must overwrite stale values rather than only
    // set new ones.
    rows[0].dup_title = rows[0].dup_desc = true;
    rows[1].dup_title = rows[1].dup_desc = true;
    audit::recompute_duplicates(rows);
    // A title never matches a description.
    for (const auto& r : rows) {
        EXPECT_FALSE(r.dup_title);
        EXPECT_FALSE(r.dup_desc);
    }
    // The new row folds to "same" and "one", matching row 0's title and description, so rows 0 and
    // 2 become duplicates. Row 1's description "Same" is compared only with descriptions and still
    // matches none.
    rows.push_back(meta("same", "ONE"));
    audit::recompute_duplicates(rows);
    EXPECT_TRUE(rows[0].dup_title);
    EXPECT_TRUE(rows[0].dup_desc);
    EXPECT_FALSE(rows[1].dup_title);
    EXPECT_FALSE(rows[1].dup_desc);
    EXPECT_TRUE(rows[2].dup_title);
    EXPECT_TRUE(rows[2].dup_desc);
}

// Builds a page with only URL and content fingerprint set.
CrawledPage page(std::string url, std::uint64_t hash) {
    CrawledPage p;
    p.url = std::move(url);
    p.content_hash = hash;
    return p;
}

OnPageAuditRow onpage(std::string url) {
    OnPageAuditRow r;
    r.url = std::move(url);
    return r;
}

TEST(DuplicateContent, GroupsByFingerprintAndNamesAnotherPage) {
    // Fingerprint 7 joins three URLs, 0 joins two, 9 stands alone and 5 joins /d with /D/. The
    // expectations show that a zero fingerprint is never grouped and that URLs differing in case
    // or trailing slash count as different pages.
    const std::vector<CrawledPage> pages = {
        page("https://s/a", 7), page("https://s/b", 7),  page("https://s/c", 7),
        page("https://s/z0", 0), page("https://s/z1", 0), page("https://s/solo", 9),
        page("https://s/d", 5), page("https://s/D/", 5),
    };
    std::vector<OnPageAuditRow> rows;
    for (const auto& p : pages) rows.push_back(onpage(p.url));
    rows.push_back(onpage("https://s/a/"));  // not the page's exact text
    // Differs from a crawled URL only in host case; rows are matched to pages by exact URL text,
    // so this row stays unflagged like the one above.
    rows.push_back(onpage("https://S/b"));
    audit::reconcile_duplicate_content(rows, pages);

    struct Want {
        bool dup;
        const char* of;
    };
    // duplicate_of names the earliest other URL of the group in crawl order: /a names /b, while /b
    // and /c both name /a.
    const Want want[] = {
        {true, "https://s/b"}, {true, "https://s/a"}, {true, "https://s/a"},
        {false, ""},           {false, ""},           {false, ""},
        {true, "https://s/D/"}, {true, "https://s/d"}, {false, ""},
        {false, ""},
    };
    ASSERT_EQ(rows.size(), std::size(want));
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(rows[i].url);
        EXPECT_EQ(rows[i].dup_content, want[i].dup);
        EXPECT_EQ(rows[i].duplicate_of, want[i].of);
    }
}

TEST(DuplicateContent, SameUrlTwiceIsNotADuplicateOfItself) {
    // One URL reported twice (e.g. reached by two redirects): the group
    // holds no other URL, so the page is not marked.
    std::vector<CrawledPage> pages = {page("https://s/x", 3), page("https://s/x", 3)};
    std::vector<OnPageAuditRow> rows = {onpage("https://s/x"), onpage("https://s/x")};
    audit::reconcile_duplicate_content(rows, pages);
    for (const auto& r : rows) {
        EXPECT_FALSE(r.dup_content);
        EXPECT_EQ(r.duplicate_of, "");
    }
    // With a third member of another URL, the twin named skips the row's own URL.
    pages.push_back(page("https://s/y", 3));
    rows.push_back(onpage("https://s/y"));
    audit::reconcile_duplicate_content(rows, pages);
    // Both /x rows and the /y row now share fingerprint 3 with another URL; /y names /x, the
    // earliest URL of the group other than its own.
    EXPECT_EQ(rows[0].duplicate_of, "https://s/y");
    EXPECT_EQ(rows[2].duplicate_of, "https://s/x");
}

TEST(DuplicateContent, LastRecordOfAUrlDecidesItsFingerprintAndFlagsAreNeverCleared) {
    // /a is crawled twice, and its later record with fingerprint 2 replaces the earlier 1, leaving
    // /b alone in group 1.
    const std::vector<CrawledPage> pages = {page("https://s/a", 1), page("https://s/b", 1),
                                            page("https://s/a", 2)};
    std::vector<OnPageAuditRow> rows = {onpage("https://s/a"), onpage("https://s/c")};
    // Preset flags on /c, a URL with no crawled page, must survive the pass, since reconcile only
    // ever sets flags.
    rows[1].dup_content = true;
    rows[1].duplicate_of = "https://s/kept";
    audit::reconcile_duplicate_content(rows, pages);
    // /a now has fingerprint 2, held by no other URL.
    EXPECT_FALSE(rows[0].dup_content);
    EXPECT_TRUE(rows[1].dup_content);
    EXPECT_EQ(rows[1].duplicate_of, "https://s/kept");
}

// The incremental index must leave every flag as the full pass would, after
// any sequence of batches, including a replaced list.
TEST(DuplicateIndex, MatchesFullPassAfterRandomBatches) {
    // A fixed seed makes every round repeatable, so a failure reported by round and frame can be
    // reproduced.
    std::mt19937 rng(20240611);
    const std::vector<std::string> texts = {"", " ", "Home", "home", "HOME ", "About", "\xC3\x89t\xC3\xA9",
                                            "\xC3\xA9t\xC3\xA9", "Contact us", "contact  us", "a"};
    // Draws a text from the pool and, one time in four, appends a number so that keys outside the
    // pool also occur. The pool mixes empty, white-space, case, non-ASCII and inner-space
    // variants.
    auto pick = [&] {
        std::string t = texts[rng() % texts.size()];
        if (rng() % 4 == 0) t += std::to_string(rng() % 50);
        return t;
    };
    for (int round = 0; round < 40; ++round) {
        std::vector<MetaAuditRow> rows;
        audit::DuplicateIndex index;
        for (int frame = 0; frame < 30; ++frame) {
            // first marks where this frame's new rows begin, which is the offset add_rows receives
            // for a normal append.
            const std::size_t first = rows.size();
            const std::size_t batch = rng() % 7;  // frames without pages too
            for (std::size_t i = 0; i < batch; ++i) {
                MetaAuditRow r = meta(pick(), pick());
                r.dup_title = rng() % 2;  // garbage the index must overwrite
                r.dup_desc = rng() % 2;
                rows.push_back(std::move(r));
            }
            if (rng() % 25 == 0) {
                // A new scan started over without clear(): its first batch
                // begins at 0, which the index takes as a new list.
                rows.erase(rows.begin(), rows.begin() + static_cast<long>(first));
                index.add_rows(rows, 0);
            } else {
                index.add_rows(rows, first);
            }
            // Expected flags come from a full pass on a copy of the whole current list, so the
            // index is judged against recompute_duplicates over all rows and not just the new
            // batch.
            std::vector<MetaAuditRow> expected = rows;
            audit::recompute_duplicates(expected);
            // The index's size must track the row count, including after a restart at offset 0
            // shrinks the list.
            ASSERT_EQ(index.size(), rows.size());
            for (std::size_t i = 0; i < rows.size(); ++i) {
                ASSERT_EQ(rows[i].dup_title, expected[i].dup_title)
                    << "round " << round << " frame " << frame << " row " << i;
                ASSERT_EQ(rows[i].dup_desc, expected[i].dup_desc)
                    << "round " << round << " frame " << frame << " row " << i;
            }
        }
        // After clear() a lone "Home" row must stay unflagged, which shows that no key from the
        // previous round's many "Home" variants survives.
        index.clear();
        rows.clear();
        rows.push_back(meta("Home"));
        index.add_rows(rows, 0);
        EXPECT_FALSE(rows[0].dup_title);
    }
}

}  // namespace
