/*
 * Checks audit_page_onpage, which copies a crawled page's structural facts into an OnPageAuditRow
 * and derives verdicts from them: the canonical status, the plain-HTTP and thin-content flags, and
 * the hreflang messages. Canonical and hreflang self checks compare URLs loosely, so trailing
 * slashes and ASCII letter case do not matter in the cases shown. An added query, another scheme,
 * surrounding space or non-ASCII case still makes them differ. The last tests list each field that
 * alone makes has_issue true, and the display label of each CanonicalStatus.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "audit/audit.h"

namespace {

using audit::CanonicalStatus;
using Strings = std::vector<std::string>;

// Builds a page with only the URL set; canonical, hreflang and all counts keep their defaults.
crawler::CrawledPage page_at(std::string url) {
    crawler::CrawledPage page;
    page.url = std::move(url);
    return page;
}

TEST(OnPageAudit, CanonicalVerdict) {
    struct Case {
        const char* name;
        const char* url;
        std::optional<std::string> canonical;
        CanonicalStatus status;
    };
    // Missing means no canonical at all, whereas an empty canonical text is Mismatched; the row's
    // canonical field shows an empty string in both cases.
    const Case cases[] = {
        {"none", "https://example.com/a/", std::nullopt, CanonicalStatus::Missing},
        {"same without slash, host in capitals", "https://example.com/a/",
         "https://EXAMPLE.COM/a", CanonicalStatus::ValidSelf},
        {"two trailing slashes", "https://example.com/a", "https://example.com/a//",
         CanonicalStatus::ValidSelf},
        {"adds a query", "https://example.com/a", "https://example.com/a?x=1",
         CanonicalStatus::Mismatched},
        {"http for an https page", "https://example.com/a", "http://example.com/a",
         CanonicalStatus::Mismatched},
        {"surrounding space is not trimmed", "https://example.com/a", " https://example.com/a",
         CanonicalStatus::Mismatched},
        {"empty canonical text", "https://example.com/", "", CanonicalStatus::Mismatched},
        {"non-ASCII letters compared exactly", "https://example.com/\xC3\xA9",
         "https://example.com/\xC3\x89", CanonicalStatus::Mismatched},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto page = page_at(c.url);
        page.canonical = c.canonical;
        const auto row = audit::audit_page_onpage(page);
        EXPECT_EQ(row.canonical, c.canonical.value_or(""));
        EXPECT_EQ(row.canonical_status, c.status);
    }
}

TEST(OnPageAudit, FlagsAndCopies) {
    // A word count of 99 makes the page thin, while 100, checked below, does not.
    auto page = page_at("http://example.com/");
    page.word_count = 99;
    page.h1_count = 2;
    page.inlinks = 7;
    page.heading_skip = true;
    page.noindex = true;
    page.mixed_content = {"http://x/a.js", "http://x/b.css"};
    page.generic_anchors = {"click here"};
    page.schema_types = {"Article", "Person"};
    page.schema_errors = {"bad"};
    const auto row = audit::audit_page_onpage(page);
    EXPECT_TRUE(row.is_http);
    EXPECT_TRUE(row.thin);
    EXPECT_EQ(row.h1_count, 2u);
    EXPECT_EQ(row.word_count, 99u);
    EXPECT_EQ(row.inlinks, 7u);
    EXPECT_EQ(row.mixed_content_count, 2u);
    EXPECT_EQ(row.generic_anchor_count, 1u);
    EXPECT_EQ(row.hreflang_count, 0u);
    EXPECT_EQ(row.schema_types, (Strings{"Article", "Person"}));
    EXPECT_EQ(row.schema_errors, Strings{"bad"});
    EXPECT_TRUE(row.heading_skip);
    EXPECT_TRUE(row.noindex);
    EXPECT_TRUE(row.duplicate_of.empty());
    EXPECT_FALSE(row.dup_content);

    page.word_count = 100;
    EXPECT_FALSE(audit::audit_page_onpage(page).thin);

    for (const char* url : {"https://example.com/", "HTTP://example.com/", "http:/", ""}) {
        SCOPED_TRACE(url);
        EXPECT_FALSE(audit::audit_page_onpage(page_at(url)).is_http);
    }
}

// The hreflang messages of a page at https://example.com/fr/ with these
// entries.
Strings hreflang_issues(std::vector<std::pair<std::string, std::string>> entries) {
    auto page = page_at("https://example.com/fr/");
    page.hreflang = std::move(entries);
    const auto row = audit::audit_page_onpage(page);
    // hreflang_count equals the number of entries whatever their validity, so every caller of this
    // helper also checks the count.
    EXPECT_EQ(row.hreflang_count, page.hreflang.size());
    return row.hreflang_issues;
}

TEST(OnPageAudit, HreflangCodeRules) {
    const char* self = "https://example.com/fr/";
    // Accepted codes are a two-letter language, alone or followed by one subtag such as a
    // two-letter region, a four-letter script or a three-digit region, in any letter case, or
    // x-default. Surrounding spaces are trimmed before the check.
    for (const char* code : {"en", "EN", "en-GB", "en-gb", "zh-Hant", "es-419", "X-Default",
                             " fr-CA ", "x-default"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(hreflang_issues({{code, self}}), Strings{});
    }
    // Each rejected code yields exactly one message quoting the code. Three-letter and one-letter
    // languages, underscores, extra or empty parts, non-ASCII letters and digits in the language
    // are all rejected.
    for (const char* code : {"eng", "e", "en_GB", "en-", "en-GB-x", "en-GBRTX", "en-G",
                             "en-\xC3\xA9s", "", "-en", "e1", "x-defaults", "\xC3\xA9n"}) {
        SCOPED_TRACE(code);
        EXPECT_EQ(hreflang_issues({{code, self}}),
                  Strings{std::string("Invalid hreflang code '") + code + "'"});
    }
}

TEST(OnPageAudit, HreflangMessageOrder) {
    const char* self = "https://example.com/fr/";
    const char* other = "https://example.com/en/";
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> entries;
        Strings issues;
    };
    // Duplicates are found by case-insensitive code: the first occurrence is silent, and each
    // later one gets its own message with its own spelling. Invalid codes are still checked for
    // duplicates, one entry's invalid message comes before its duplicate message, and the
    // missing-self message appears once, after all the others.
    const Case cases[] = {
        {"no entries, no messages", {}, {}},
        {"second and later duplicates only",
         {{"en", self}, {"EN", other}, {"en", other}},
         {"Duplicate hreflang 'EN'", "Duplicate hreflang 'en'"}},
        {"missing self once, after every per-entry message",
         {{"en_GB", other}, {"en_gb", other}, {"de", other}},
         {"Invalid hreflang code 'en_GB'", "Invalid hreflang code 'en_gb'",
          "Duplicate hreflang 'en_gb'", "Missing self-referencing hreflang tag"}},
        {"self reference with an extra slash and other case",
         {{"en", other}, {"fr", "HTTPS://Example.com/FR//"}},
         {}},
        {"self reference without the trailing slash",
         {{"fr", "https://example.com/fr"}},
         {}},
        {"a longer URL is not the page", {{"fr", "https://example.com/fr/x"}},
         {"Missing self-referencing hreflang tag"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(hreflang_issues(c.entries), c.issues);
    }
}

TEST(OnPageAudit, ManyHreflangEntriesStillReportEachDuplicate) {
    std::vector<std::pair<std::string, std::string>> entries;
    // 500 entries alternate two spellings of one code, and a self entry is appended. Every entry
    // after the first reports a duplicate, giving 499 messages, and the self entry prevents a
    // missing-self message.
    for (int i = 0; i < 500; ++i) entries.push_back({i % 2 ? "De" : "de", "https://example.com/de/"});
    entries.push_back({"fr", "https://example.com/fr/"});
    const Strings issues = hreflang_issues(entries);
    ASSERT_EQ(issues.size(), 499u);
    EXPECT_EQ(issues.front(), "Duplicate hreflang 'De'");
    EXPECT_EQ(issues[1], "Duplicate hreflang 'de'");
}

TEST(OnPageAudit, HasIssueConditions) {
    // The baseline has one h1, a self canonical, a schema type and enough words, so has_issue is
    // false; each fault below changes exactly one field.
    audit::OnPageAuditRow healthy;
    healthy.h1_count = 1;
    healthy.canonical_status = CanonicalStatus::ValidSelf;
    healthy.schema_types = {"Article"};
    healthy.word_count = 500;
    ASSERT_FALSE(healthy.has_issue());

    using Row = audit::OnPageAuditRow;
    // Every listed fault must on its own make has_issue true, including an empty schema_types list
    // and a single generic anchor.
    const std::pair<const char*, std::function<void(Row&)>> faults[] = {
        {"no h1", [](Row& r) { r.h1_count = 0; }},
        {"two h1", [](Row& r) { r.h1_count = 2; }},
        {"heading skip", [](Row& r) { r.heading_skip = true; }},
        {"canonical missing", [](Row& r) { r.canonical_status = CanonicalStatus::Missing; }},
        {"canonical to noindex",
         [](Row& r) { r.canonical_status = CanonicalStatus::PointsToNoindex; }},
        {"noindex", [](Row& r) { r.noindex = true; }},
        {"thin", [](Row& r) { r.thin = true; }},
        {"duplicate content", [](Row& r) { r.dup_content = true; }},
        {"plain http", [](Row& r) { r.is_http = true; }},
        {"mixed content", [](Row& r) { r.mixed_content_count = 1; }},
        {"no schema type", [](Row& r) { r.schema_types.clear(); }},
        {"schema error", [](Row& r) { r.schema_errors = {"x"}; }},
        {"hreflang issue", [](Row& r) { r.hreflang_issues = {"x"}; }},
        {"generic anchor", [](Row& r) { r.generic_anchor_count = 1; }},
    };
    for (const auto& [name, fault] : faults) {
        SCOPED_TRACE(name);
        Row row = healthy;
        fault(row);
        EXPECT_TRUE(row.has_issue());
    }
}

TEST(OnPageAudit, StatusLabels) {
    EXPECT_EQ(audit::label(CanonicalStatus::ValidSelf), "Valid (Self)");
    EXPECT_EQ(audit::label(CanonicalStatus::Missing), "Missing");
    EXPECT_EQ(audit::label(CanonicalStatus::Mismatched), "Mismatched");
    EXPECT_EQ(audit::label(CanonicalStatus::PointsToRedirect), "Points to Redirect");
    EXPECT_EQ(audit::label(CanonicalStatus::PointsToError), "Points to 404/Error");
    EXPECT_EQ(audit::label(CanonicalStatus::PointsToNoindex), "Points to Noindex");
}

}  // namespace
