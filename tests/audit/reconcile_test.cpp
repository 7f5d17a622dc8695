/*
 * Tests the two site-wide passes that revise per-page audit rows after the crawl.
 * reconcile_canonical_conflicts looks up each row's canonical text among broken links, redirect
 * sources and noindex pages, matched with letter case and trailing slashes folded, and overwrites
 * canonical_status when one applies; the cases pin which finding wins when several apply.
 * reconcile_hreflang_conflicts appends one message to a row for each hreflang target whose crawled
 * page does not link back. Both modify the given rows in place and keep their order.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "audit/site_audits.h"
#include "audit_test_util.h"

namespace {

using audit::CanonicalStatus;
using audit::OnPageAuditRow;
using audit_test::page;
using audit_test::redirect;
using crawler::BrokenLink;
using crawler::CrawledPage;
using crawler::RedirectLink;

// The row url is fixed, so only the canonical text and the status set before reconciliation vary
// between cases.
OnPageAuditRow row_with_canonical(std::string canonical, CanonicalStatus status) {
    OnPageAuditRow r;
    r.url = "https://s/page";
    r.canonical = std::move(canonical);
    r.canonical_status = status;
    return r;
}

TEST(CanonicalReconciliation, StatusPrecedenceAndUrlKeys) {
    const std::vector<CrawledPage> pages = {page("https://s/noindex", 200, true),
                                            page("https://s/both-noindex", 200, true),
                                            page("https://s/self", 200, true)};
    // Only a redirect's source marks a canonical: /new, which is only a target, keeps its row
    // Mismatched.
    const std::vector<RedirectLink> redirects = {
        redirect("https://s/moved", "https://s/new"),
        redirect("https://s/both", "https://s/elsewhere"),
        redirect("https://s/both-noindex", "https://s/x"),
        // Only a trailing slash or letter case differs: not a redirect elsewhere.
        redirect("https://s/slash", "https://s/slash/"),
        redirect("https://s/Case", "https://s/case"),
    };
    // A broken link on another host still counts: the canonical to it, with an extra trailing
    // slash, becomes PointsToError.
    const std::vector<BrokenLink> broken = {{"https://s/gone", "HTTP 404", "https://s/"},
                                            {"https://s/both", "Redirect Loop", "https://s/"},
                                            {"https://other.example/x", "Ext HTTP 500", "https://s/"}};
    struct Case {
        const char* canonical;
        CanonicalStatus before;
        CanonicalStatus after;
    };
    const Case cases[] = {
        {"https://s/gone", CanonicalStatus::Mismatched, CanonicalStatus::PointsToError},
        {"HTTPS://S/GONE//", CanonicalStatus::Mismatched, CanonicalStatus::PointsToError},
        {" https://s/gone", CanonicalStatus::Mismatched, CanonicalStatus::Mismatched},
        {"https://s/both", CanonicalStatus::Mismatched, CanonicalStatus::PointsToError},
        {"https://other.example/x/", CanonicalStatus::Mismatched, CanonicalStatus::PointsToError},
        {"https://s/moved/", CanonicalStatus::Mismatched, CanonicalStatus::PointsToRedirect},
        {"https://s/both-noindex", CanonicalStatus::Mismatched, CanonicalStatus::PointsToRedirect},
        {"https://s/noindex", CanonicalStatus::Mismatched, CanonicalStatus::PointsToNoindex},
        {"https://s/self", CanonicalStatus::ValidSelf, CanonicalStatus::PointsToNoindex},
        {"https://s/slash", CanonicalStatus::ValidSelf, CanonicalStatus::ValidSelf},
        {"https://s/case", CanonicalStatus::Mismatched, CanonicalStatus::Mismatched},
        {"https://s/new", CanonicalStatus::Mismatched, CanonicalStatus::Mismatched},
        {"", CanonicalStatus::Missing, CanonicalStatus::Missing},
    };
    std::vector<OnPageAuditRow> rows;
    for (const auto& c : cases) rows.push_back(row_with_canonical(c.canonical, c.before));
    // Results are checked by index, which relies on the pass keeping the rows' count and order.
    audit::reconcile_canonical_conflicts(rows, pages, redirects, broken);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        EXPECT_EQ(rows[i].canonical_status, cases[i].after) << "canonical '" << cases[i].canonical << "'";
    }
}

TEST(CanonicalReconciliation, EmptyCanonicalIsNeverTouched) {
    std::vector<OnPageAuditRow> rows = {row_with_canonical("", CanonicalStatus::Missing)};
    // The empty text's key is empty; an empty broken URL must not reach it.
    const std::vector<BrokenLink> broken = {{"", "Request Failed", "(Unknown)"},
                                            {"/", "Request Failed", "(Unknown)"}};
    // Pages and redirects are empty so only the broken-link lookup runs. The '/' entry matters
    // too: dropping trailing slashes leaves it empty, like the Missing row's key.
    audit::reconcile_canonical_conflicts(rows, {}, {}, broken);
    EXPECT_EQ(rows[0].canonical_status, CanonicalStatus::Missing);
}

// Replaces any hreflang entries the helper set, so each page carries exactly the (language, URL)
// pairs given.
CrawledPage hreflang_page(std::string url,
                          std::vector<std::pair<std::string, std::string>> entries) {
    CrawledPage p = page(std::move(url));
    p.hreflang = std::move(entries);
    return p;
}

OnPageAuditRow row_for(std::string url) {
    OnPageAuditRow r;
    r.url = std::move(url);
    return r;
}

TEST(HreflangReconciliation, ReportsMissingReturnLinks) {
    // /en lists itself, /de (which has no entries), /fr/ (whose page links back through a
    // differently cased and slashed URL), /es (which links only to /de) and an uncrawled URL. Only
    // de and es are reported: the self entry and the uncrawled target give nothing.
    const std::vector<CrawledPage> pages = {
        hreflang_page("https://s/en", {{"en", "https://s/en"},
                                       {"de", "https://s/de"},
                                       {"fr", "https://s/fr/"},
                                       {"es", "https://s/es"},
                                       {"it", "https://s/not-crawled"}}),
        hreflang_page("https://s/de", {}),
        hreflang_page("https://s/fr", {{"en", "HTTPS://S/EN/"}}),
        hreflang_page("https://s/es", {{"de", "https://s/de"}}),
    };
    std::vector<OnPageAuditRow> rows;
    for (const auto& p : pages) rows.push_back(row_for(p.url));
    // The earlier finding must survive, since the pass appends rather than replaces.
    rows[0].hreflang_issues = {"earlier finding"};
    audit::reconcile_hreflang_conflicts(rows, pages);

    // The message quotes the language code and the target URL exactly as written in the entry.
    EXPECT_EQ(rows[0].hreflang_issues,
              (std::vector<std::string>{"earlier finding",
                                        "Missing return link from 'de' (https://s/de)",
                                        "Missing return link from 'es' (https://s/es)"}));
    EXPECT_TRUE(rows[1].hreflang_issues.empty());
    EXPECT_TRUE(rows[2].hreflang_issues.empty());  // fr -> en, en -> fr/
    EXPECT_EQ(rows[3].hreflang_issues,
              (std::vector<std::string>{"Missing return link from 'de' (https://s/de)"}));

    // Each call appends again.
    audit::reconcile_hreflang_conflicts(rows, pages);
    // A second call adds the same message again, so row 3 goes from one finding to two.
    EXPECT_EQ(rows[3].hreflang_issues.size(), 2u);
}

TEST(HreflangReconciliation, LaterPageWithSameKeyReplacesTheRecord) {
    const std::vector<CrawledPage> pages = {
        hreflang_page("https://s/a", {{"x", "https://s/b"}}),
        hreflang_page("https://s/b", {{"y", "https://s/a"}}),
        // Same key as /b, no entries: /b's return link is gone.
        hreflang_page("https://s/B/", {}),
    };
    // /unknown has no crawled page, so its row gets no finding.
    std::vector<OnPageAuditRow> rows = {row_for("https://s/a"), row_for("https://s/b"),
                                        row_for("https://s/unknown")};
    audit::reconcile_hreflang_conflicts(rows, pages);
    // /a points 'x' at /b, whose record is now the one from /B/ with no entries, so the return
    // link counts as missing.
    EXPECT_EQ(rows[0].hreflang_issues,
              (std::vector<std::string>{"Missing return link from 'x' (https://s/b)"}));
    // /b's row reads the replacing record, which has no entries.
    EXPECT_TRUE(rows[1].hreflang_issues.empty());
    EXPECT_TRUE(rows[2].hreflang_issues.empty());
}

}  // namespace
