// The rules of the Title & Meta, On-page and Speed/URLs tabs: which rows each
// pill and search shows, the Title & Meta counters, the cell texts and
// colours, and what the exports carry for the rows shown.
#include "views/page_tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/columns.h"
#include "views/row_filter.h"

namespace {

using app::MetaFilter;
using audit::CanonicalStatus;
using audit::LengthStatus;
using audit::MetaAuditRow;
using audit::OnPageAuditRow;
using audit::SpeedUrlAuditRow;
using views::CellContent;
using Rows = std::vector<std::size_t>;

}  // namespace

namespace views {
// gtest finds this PrintTo overload by argument-dependent lookup in the views namespace. A failed
// comparison of CellContent then prints the text, the pill's text, the pill's fill in hex and the
// note. std::dec is restored afterwards so later output is decimal again.
void PrintTo(const CellContent& c, std::ostream* os) {
    *os << '"' << c.text << '"';
    if (c.pill) *os << std::hex << " pill " << c.pill->text << " on " << c.pill->fill << std::dec;
    if (c.note) *os << " note \"" << *c.note << '"';
}
}  // namespace views

namespace {

// Builders for expected cells: a plain label with no pill and no note, a pill with no note, and a
// pill with a note.
CellContent label(std::string text) { return {std::move(text), std::nullopt, std::nullopt}; }
CellContent pill(std::string text, app::PillColours c) { return {std::move(text), c, std::nullopt}; }
CellContent noted(std::string text, app::PillColours c, std::string note) {
    return {std::move(text), c, std::move(note)};
}

// ---------------------------------------------------------------------------
// Title & Meta

MetaAuditRow meta(std::string url, LengthStatus ts, LengthStatus ds, bool dup_t = false,
                  bool dup_d = false, int og = 3) {
    // Builds one meta row from its two length statuses. The dup flags and the og count come from
    // the remaining arguments.
    MetaAuditRow r;
    r.url = std::move(url);
    r.title_status = ts;
    r.desc_status = ds;
    r.dup_title = dup_t;
    r.dup_desc = dup_d;
    // Title and description texts are set only when their status is not Missing, so text and
    // status agree. The title contains the URL, so each title differs and a search can pick one
    // page by its title.
    if (ts != LengthStatus::Missing) r.title = "A page title of the " + r.url;
    if (ds != LengthStatus::Missing) r.meta_description = "Some description";
    // og: how many of og:title, og:description, og:image are set.
    if (og > 0) r.og_title = "OG title";
    // The og count fills og:title, og:description and og:image in that order. For example, 2 sets
    // the first two and leaves the image empty.
    if (og > 1) r.og_description = "OG description";
    if (og > 2) r.og_image = "https://a.test/og.png";
    return r;
}

// Seven rows whose index comments are what the expected sets below refer to. Row 2's only gap is
// og:image. Row 6 has a non-ASCII path.
const std::vector<MetaAuditRow> kMeta = {
    meta("https://a.test/", LengthStatus::Ok, LengthStatus::Ok),                      // 0 healthy
    meta("https://a.test/no-title", LengthStatus::Missing, LengthStatus::TooLong),    // 1
    meta("https://a.test/no-image", LengthStatus::Ok, LengthStatus::Ok, false, false, 2),  // 2
    meta("https://a.test/dup-t", LengthStatus::Ok, LengthStatus::Ok, true, false),     // 3
    meta("https://a.test/short", LengthStatus::TooShort, LengthStatus::Missing, false, false,
         0),                                                                          // 4
    meta("https://a.test/dup-d", LengthStatus::Ok, LengthStatus::Ok, false, true),     // 5
    meta("https://a.test/\xC3\x89t\xC3\xA9", LengthStatus::TooLong, LengthStatus::Ok),  // 6 /Été
};

// The pill's filter runs first and the search runs only over what it keeps. The expected indexes
// are in list order.
TEST(MetaTab, PillThenSearch) {
    struct Case {
        const char* name;
        MetaFilter filter;
        const char* search;
        Rows want;
    };
    // From these cases: the query is trimmed of blanks and matched without regard to ASCII case.
    // It searches URL, title and description, but not OG texts or the fix text. A non-ASCII
    // capital is not folded, so "Ét" finds row 6 and its small-letter form finds nothing. "SOME
    // DESC" finds every row except 4, which has no description.
    const Case cases[] = {
        {"issues only: lengths and duplicates, not OG", MetaFilter::IssuesOnly, "",
         {1, 3, 4, 5, 6}},
        {"missing title or description", MetaFilter::Missing, "", {1, 4}},
        {"too short", MetaFilter::TooShort, "", {4}},
        {"too long title or description", MetaFilter::TooLong, "", {1, 6}},
        {"duplicate title or description", MetaFilter::Duplicates, "", {3, 5}},
        {"any of the three OG tags empty", MetaFilter::MissingSocial, "", {2, 4}},
        {"all pages", MetaFilter::AllPages, "", {0, 1, 2, 3, 4, 5, 6}},
        {"blank query", MetaFilter::AllPages, " \t ", {0, 1, 2, 3, 4, 5, 6}},
        {"URL, capitals and blanks", MetaFilter::AllPages, "  /DUP-", {3, 5}},
        {"title", MetaFilter::AllPages, "title of the https://a.test/no-image", {2}},
        {"description", MetaFilter::AllPages, "SOME DESC", {0, 1, 2, 3, 5, 6}},
        {"OG texts are not searched", MetaFilter::AllPages, "og title", {}},
        {"the fix is not searched", MetaFilter::AllPages, "healthy", {}},
        {"filter before search", MetaFilter::Missing, "dup", {}},
        {"non-ASCII capital matches itself", MetaFilter::AllPages, "\xC3\x89t", {6}},
        {"... and not its small letter", MetaFilter::AllPages, "\xC3\xA9t\xC3\xA9", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // make_query(c.search) normalises the raw search text before filtering; elsewhere a plain
        // "" is passed for no search.
        EXPECT_EQ(views::filter_meta_rows(kMeta, c.filter, views::make_query(c.search)), c.want);
    }
}

// Counters are taken over the whole list, and each row is counted once per counter. Missing is 2:
// row 1 has no title and row 4 has no description. Too long is 2: row 1's description and row 6's
// title. Healthy is 2: rows 0 and 2.
TEST(MetaTab, CountersAgreeWithTheirPillsOverTheWholeList) {
    const views::MetaCounts c = views::count_meta_rows(kMeta);
    EXPECT_EQ(c.missing, 2u);
    EXPECT_EQ(c.too_short, 1u);
    EXPECT_EQ(c.too_long, 2u);
    EXPECT_EQ(c.duplicates, 2u);
    EXPECT_EQ(c.missing_social, 2u);
    EXPECT_EQ(c.healthy, 2u);  // row 2 has no og:image and is still healthy
    // Each counter must equal the size of its pill's filter. Healthy plus the Issues Only count
    // must equal all rows, so healthy is exactly the rows Issues Only leaves out.
    const std::pair<MetaFilter, std::uint64_t> same[] = {
        {MetaFilter::Missing, c.missing},       {MetaFilter::TooShort, c.too_short},
        {MetaFilter::TooLong, c.too_long},      {MetaFilter::Duplicates, c.duplicates},
        {MetaFilter::MissingSocial, c.missing_social}};
    for (const auto& [f, n] : same)
        EXPECT_EQ(views::filter_meta_rows(kMeta, f, "").size(), n) << label(f);
    EXPECT_EQ(c.healthy + views::filter_meta_rows(kMeta, MetaFilter::IssuesOnly, "").size(),
              kMeta.size());

    // Six counter pills in a fixed order, each with its own colour pair. Both fill and text colour
    // are compared.
    const std::vector<views::CounterPill> pills = views::meta_counter_pills(c);
    const std::vector<std::pair<std::string, app::PillColours>> want = {
        {"Missing: 2", app::kPillRed},     {"Too Short: 1", app::kPillAmber},
        {"Too Long: 2", app::kPillOrange}, {"Duplicates: 2", app::kPillPurple},
        {"Missing Social/OG: 2", app::kPillBlue}, {"Healthy: 2", app::kPillGreen}};
    ASSERT_EQ(pills.size(), want.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        EXPECT_EQ(pills[i].text, want[i].first);
        EXPECT_EQ(pills[i].colours.fill, want[i].second.fill);
        EXPECT_EQ(pills[i].colours.text, want[i].second.text);
    }
    // An empty list gives zero counts, and index 5 is still the Healthy pill.
    EXPECT_EQ(views::meta_counter_pills(views::count_meta_rows({}))[5].text, "Healthy: 0");
}

// Counts and the filters are recomputed from the row flags on every call, so flags changed after
// rows are listed show up at once.
TEST(MetaTab, CountersAndFilterFollowFlagsCorrectedLater) {
    // The end of a crawl re-runs duplicate detection on rows already listed.
    std::vector<MetaAuditRow> rows = kMeta;
    EXPECT_EQ(views::count_meta_rows(rows).duplicates, 2u);
    // After this, row 0 is a duplicate and row 3 is no longer one. Duplicates stays at 2 (rows 0
    // and 5), while the healthy rows move from 0 and 2 to 2 and 3.
    rows[0].dup_desc = true;
    rows[3].dup_title = false;
    const views::MetaCounts c = views::count_meta_rows(rows);
    EXPECT_EQ(c.duplicates, 2u);
    EXPECT_EQ(views::filter_meta_rows(rows, MetaFilter::Duplicates, ""), (Rows{0, 5}));
    EXPECT_EQ(views::filter_meta_rows(rows, MetaFilter::IssuesOnly, ""), (Rows{0, 1, 4, 5, 6}));
    EXPECT_EQ(c.healthy, 2u);  // rows 2 and 3 now
}

// A default row reads as Missing with 0c/0w in red, and as No OG in red.
TEST(MetaTab, StatusAndOgPills) {
    MetaAuditRow r;  // no title, no description, no OG
    EXPECT_EQ(views::meta_title_status_pill(r), pill("Missing (0c/0w)", app::kPillRed));
    EXPECT_EQ(views::meta_og_pill(r), pill("No OG", app::kPillRed));

    r.title_status = LengthStatus::Ok;
    r.title_chars = 45;
    r.title_words = 7;
    EXPECT_EQ(views::meta_title_status_pill(r), pill("OK (45c/7w)", app::kPillGreen));
    // The duplicate mark is added to the text as " DUP". The colour still comes from the length
    // status alone.
    r.dup_title = true;  // the mark does not change the colour
    EXPECT_EQ(views::meta_title_status_pill(r), pill("OK (45c/7w) DUP", app::kPillGreen));

    r.desc_status = LengthStatus::TooShort;
    r.desc_chars = 40;
    r.desc_words = 6;
    EXPECT_EQ(views::meta_desc_status_pill(r), pill("Too Short (40c/6w)", app::kPillAmber));
    r.desc_status = LengthStatus::TooLong;
    r.dup_desc = true;
    // A too-long description is orange even while it is also marked duplicate.
    EXPECT_EQ(views::meta_desc_status_pill(r).pill->fill, app::kPillOrange.fill);

    // Partial OG holds while one or two of the three OG tags are set. Setting all three gives OG
    // Complete.
    r.og_title = "t";
    EXPECT_EQ(views::meta_og_pill(r).text, "Partial OG");
    r.og_description = "d";
    EXPECT_EQ(views::meta_og_pill(r).text, "Partial OG");
    r.og_image = "i";  // no Twitter card needed
    EXPECT_EQ(views::meta_og_pill(r), pill("OG Complete", app::kPillGreen));

    // Empty text is shown as "(none)"; any other text is shown as it is.
    EXPECT_EQ(views::meta_text_or_none(""), "(none)");
    EXPECT_EQ(views::meta_text_or_none("x"), "x");
}

// The PDF line runs URL, then the title bracket, then the description bracket, then every fix, all
// joined by " | ". The default description reads Missing 0c/0w with the text "(none)". Each issue
// adds its own fix: too short, duplicate and missing description give three fixes here.
TEST(MetaTab, PdfLine) {
    MetaAuditRow r;
    r.url = "https://a.test/x";
    r.title = "Shop";
    r.title_status = LengthStatus::TooShort;
    r.title_chars = 4;
    r.title_words = 1;
    r.dup_title = true;
    EXPECT_EQ(views::meta_pdf_line(r),
              "URL: https://a.test/x | Title [Too Short 4c/1w DUP]: Shop | Desc [Missing 0c/0w]: "
              "(none) | Fix: Expand title (4c/1w; target 30-60c) | Make title unique (duplicate "
              "found) | Add meta description (70-160 chars)");
    // Nothing in the line is cut.
    r.title = std::string(200, 'T');
    // A 200-character title appears whole, directly followed by " | Desc". Any wrapping is left to
    // the PDF writer.
    EXPECT_NE(views::meta_pdf_line(r).find(r.title + " | Desc"), std::string::npos);
}

// The Duplicates filter shows rows 3 and 5. Both exports list them in the order of the shown
// indexes, with the CSV rows built by the shared column functions.
TEST(MetaTab, ExportsCarryTheShownRowsInOrder) {
    const Rows shown = views::filter_meta_rows(kMeta, MetaFilter::Duplicates, "");
    const views::CsvTable csv = views::meta_csv(kMeta, shown);
    EXPECT_EQ(csv.file_name, "title-meta-audit.csv");
    EXPECT_EQ(csv.headers, export_::meta_audit_csv_headers());
    ASSERT_EQ(csv.rows.size(), 2u);
    EXPECT_EQ(csv.rows[0], export_::meta_audit_csv_row(kMeta[3]));
    EXPECT_EQ(csv.rows[1][0], "https://a.test/dup-d");
    EXPECT_EQ(csv.rows[1][7], "Yes");  // Duplicate Description

    const views::PdfReport pdf = views::meta_pdf(kMeta, shown);
    EXPECT_EQ(pdf.file_name, "title-meta-audit.pdf");
    EXPECT_EQ(pdf.title, "Title & Meta Description Audit Report");
    // The meta summary holds the match count followed by a fixed line with the length targets.
    EXPECT_EQ(pdf.summary_lines,
              (std::vector<std::string>{"Matching Pages: 2",
                                        "Target: Title 30-60 chars (3+ words) | Meta Description "
                                        "70-160 chars (8+ words) | Unique per page"}));
    ASSERT_EQ(pdf.sections.size(), 1u);
    EXPECT_EQ(pdf.sections[0].heading, "Page Audit Results");
    EXPECT_EQ(pdf.sections[0].lines,
              (std::vector<std::string>{views::meta_pdf_line(kMeta[3]),
                                        views::meta_pdf_line(kMeta[5])}));

    // An empty selection still gives a PDF: a count of 0, the target line, and one section with no
    // lines.
    EXPECT_TRUE(views::meta_csv(kMeta, {}).rows.empty());
    const views::PdfReport none = views::meta_pdf(kMeta, {});
    EXPECT_EQ(none.summary_lines[0], "Matching Pages: 0");
    EXPECT_EQ(none.summary_lines.size(), 2u);
    EXPECT_TRUE(none.sections[0].lines.empty());
}

// ---------------------------------------------------------------------------
// On-page

// A page with no on-page issue.
OnPageAuditRow clean_page(std::string url) {
    // Every field gets a value that no on-page rule flags. The canonical equals the URL to match
    // ValidSelf. Tests edit one field to create a single issue.
    OnPageAuditRow r;
    r.url = std::move(url);
    r.canonical = r.url;
    r.canonical_status = CanonicalStatus::ValidSelf;
    r.h1_count = 1;
    r.word_count = 420;
    r.schema_types = {"Article"};
    r.inlinks = 3;
    return r;
}

// Rows 1 to 5 each carry one issue: no schema, two H1s, a mismatched canonical, a generic anchor,
// and noindex. Row 0 is clean.
TEST(OnPageTab, IssuesOnlyThenSearch) {
    std::vector<OnPageAuditRow> rows;
    rows.push_back(clean_page("https://a.test/home"));             // 0
    rows.push_back(clean_page("https://a.test/blog/no-schema"));   // 1
    rows[1].schema_types.clear();
    rows.push_back(clean_page("https://a.test/two-h1"));           // 2
    rows[2].h1_count = 2;
    rows.push_back(clean_page("https://a.test/p?id=7"));           // 3
    rows[3].canonical = "https://a.test/Blog/Canonical";
    rows[3].canonical_status = CanonicalStatus::Mismatched;
    rows.push_back(clean_page("https://a.test/anchors"));          // 4
    rows[4].generic_anchor_count = 1;
    rows.push_back(clean_page("https://a.test/noindex"));          // 5
    rows[5].noindex = true;

    struct Case {
        const char* name;
        bool issues_only;
        const char* search;
        Rows want;
    };
    // The search looks at the URL and the canonical. "BLOG" finds row 1 by its URL and row 3 only
    // through its canonical "Blog/Canonical". A blank query acts as no search.
    const Case cases[] = {
        {"issues only", true, "", {1, 2, 3, 4, 5}},
        {"all pages", false, "", {0, 1, 2, 3, 4, 5}},
        {"url, capitals and blanks", false, "  BLOG ", {1, 3}},  // row 3 by its canonical
        {"canonical only", false, "blog/canonical", {3}},
        {"filter before search", true, "home", {}},
        {"blank query", true, "   ", {1, 2, 3, 4, 5}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(views::filter_onpage_rows(rows, c.issues_only, views::make_query(c.search)),
                  c.want);
    }
}

TEST(OnPageTab, CellsFirstRuleWins) {
    struct Case {
        const char* name;
        void (*edit)(OnPageAuditRow&);
        CellContent (*cell)(const OnPageAuditRow&);
        CellContent want;
    };
    // Rules read off these cases: a skipped heading level turns a single H1 red. A missing
    // canonical has no note. Duplicate content wins over thin, and HTTP wins over mixed content.
    // With no hreflang, the cell is a dash even when issues are listed.
    const Case cases[] = {
        {"one H1", [](OnPageAuditRow&) {}, views::onpage_h1_cell, pill("1 H1", app::kPillGreen)},
        {"no H1", [](OnPageAuditRow& r) { r.h1_count = 0; }, views::onpage_h1_cell,
         pill("0 H1", app::kPillRed)},
        {"one H1, skipped level", [](OnPageAuditRow& r) { r.heading_skip = true; },
         views::onpage_h1_cell, pill("1 H1 (Skip)", app::kPillRed)},
        {"canonical self, with note", [](OnPageAuditRow&) {}, views::onpage_canonical_cell,
         noted("Valid (Self)", app::kPillGreen, "Canonical: https://a.test/p")},
        {"canonical missing: no note",
         [](OnPageAuditRow& r) {
             r.canonical.clear();
             r.canonical_status = CanonicalStatus::Missing;
         },
         views::onpage_canonical_cell, pill("Missing", app::kPillRed)},
        {"mismatched is amber",
         [](OnPageAuditRow& r) {
             r.canonical = "https://a.test/other";
             r.canonical_status = CanonicalStatus::Mismatched;
         },
         views::onpage_canonical_cell,
         noted("Mismatched", app::kPillAmber, "Canonical: https://a.test/other")},
        {"points to redirect is amber",
         [](OnPageAuditRow& r) { r.canonical_status = CanonicalStatus::PointsToRedirect; },
         views::onpage_canonical_cell,
         noted("Points to Redirect", app::kPillAmber, "Canonical: https://a.test/p")},
        {"points to noindex is red",
         [](OnPageAuditRow& r) { r.canonical_status = CanonicalStatus::PointsToNoindex; },
         views::onpage_canonical_cell,
         noted("Points to Noindex", app::kPillRed, "Canonical: https://a.test/p")},
        {"content OK", [](OnPageAuditRow&) {}, views::onpage_content_cell,
         pill("420w OK", app::kPillGreen)},
        {"thin", [](OnPageAuditRow& r) { r.thin = true; r.word_count = 80; },
         views::onpage_content_cell, pill("Thin (80w)", app::kPillAmber)},
        {"duplicate and thin: the duplicate only",
         [](OnPageAuditRow& r) {
             r.thin = true;
             r.dup_content = true;
             r.word_count = 80;
             r.duplicate_of = "https://a.test/q";
         },
         views::onpage_content_cell,
         noted("Dup (80w)", app::kPillRed, "Duplicate body content of: https://a.test/q")},
        {"HTTPS OK", [](OnPageAuditRow&) {}, views::onpage_https_cell,
         pill("HTTPS OK", app::kPillGreen)},
        {"mixed content", [](OnPageAuditRow& r) { r.mixed_content_count = 3; },
         views::onpage_https_cell, pill("3 Mixed", app::kPillRed)},
        {"HTTP wins over mixed",
         [](OnPageAuditRow& r) {
             r.is_http = true;
             r.mixed_content_count = 3;
         },
         views::onpage_https_cell, pill("HTTP", app::kPillRed)},
        {"types cut at 18",
         [](OnPageAuditRow& r) { r.schema_types = {"Organization", "WebSite", "BreadcrumbList"}; },
         views::onpage_schema_cell,
         noted("Organization, WebS...", app::kPillGreen, "Organization, WebSite, BreadcrumbList")},
        {"types and errors",
         [](OnPageAuditRow& r) {
             r.schema_types = {"Product"};
             r.schema_errors = {"missing name", "bad offers"};
         },
         views::onpage_schema_cell,
         noted("Product (!2)", app::kPillRed, "missing name\nbad offers")},
        {"types and errors, types cut at 14",
         [](OnPageAuditRow& r) {
             r.schema_types = {"Organization", "WebSite"};
             r.schema_errors = {"e"};
         },
         views::onpage_schema_cell, noted("Organization, ... (!1)", app::kPillRed, "e")},
        {"errors only",
         [](OnPageAuditRow& r) {
             r.schema_types.clear();
             r.schema_errors = {"Invalid JSON"};
         },
         views::onpage_schema_cell, noted("Invalid JSON-LD", app::kPillRed, "Invalid JSON")},
        {"no schema", [](OnPageAuditRow& r) { r.schema_types.clear(); }, views::onpage_schema_cell,
         pill("No Schema", app::kPillAmber)},
        {"no hreflang: a dash even with issues",
         [](OnPageAuditRow& r) { r.hreflang_issues = {"x"}; }, views::onpage_hreflang_cell,
         label("\u2014")},
        {"hreflang valid", [](OnPageAuditRow& r) { r.hreflang_count = 3; },
         views::onpage_hreflang_cell, pill("3 langs", app::kPillGreen)},
        {"hreflang issues",
         [](OnPageAuditRow& r) {
             r.hreflang_count = 2;
             r.hreflang_issues = {"no return link from de", "bad code xx"};
         },
         views::onpage_hreflang_cell,
         noted("2 (!2)", app::kPillRed, "no return link from de\nbad code xx")},
        {"no generic anchors", [](OnPageAuditRow&) {}, views::onpage_generic_anchors_cell,
         label("0")},
        {"generic anchors", [](OnPageAuditRow& r) { r.generic_anchor_count = 4; },
         views::onpage_generic_anchors_cell, pill("4 generic", app::kPillAmber)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        OnPageAuditRow r = clean_page("https://a.test/p");
        c.edit(r);
        EXPECT_EQ(c.cell(r), c.want);
    }
}

// In the PDF line, Skip prints as true or false, PointsToError reads "Points to 404/Error", and no
// schema types reads "None".
TEST(OnPageTab, PdfLineAndExports) {
    std::vector<OnPageAuditRow> rows = {clean_page("https://a.test/"), clean_page("https://a.test/b")};
    rows[1].schema_types.clear();
    rows[1].heading_skip = true;
    rows[1].canonical_status = CanonicalStatus::PointsToError;
    EXPECT_EQ(views::onpage_pdf_line(rows[0]),
              "https://a.test/ | H1: 1 (Skip: false) | Canon: Valid (Self) | Words: 420 | Schema: "
              "Article | Mixed: 0 | GenericAnchors: 0 | Inlinks: 3");
    EXPECT_EQ(views::onpage_pdf_line(rows[1]),
              "https://a.test/b | H1: 1 (Skip: true) | Canon: Points to 404/Error | Words: 420 | "
              "Schema: None | Mixed: 0 | GenericAnchors: 0 | Inlinks: 3");

    const Rows shown = {1};
    const views::CsvTable csv = views::onpage_csv(rows, shown);
    EXPECT_EQ(csv.file_name, "onpage-audit.csv");
    EXPECT_EQ(csv.headers, export_::onpage_csv_headers());
    ASSERT_EQ(csv.rows.size(), 1u);
    // The on-page CSV row has 17 columns.
    EXPECT_EQ(csv.rows[0].size(), 17u);
    EXPECT_EQ(csv.rows[0], export_::onpage_csv_row(rows[1]));

    const views::PdfReport pdf = views::onpage_pdf(rows, shown);
    EXPECT_EQ(pdf.file_name, "onpage-technical-audit.pdf");
    EXPECT_EQ(pdf.title, "On-Page & Technical SEO Course Rules Audit");
    // Unlike the meta report, the on-page summary is only the count line.
    EXPECT_EQ(pdf.summary_lines, (std::vector<std::string>{"Matching Pages: 1"}));
    ASSERT_EQ(pdf.sections.size(), 1u);
    EXPECT_EQ(pdf.sections[0].heading, "On-Page Results");
    EXPECT_EQ(pdf.sections[0].lines, (std::vector<std::string>{views::onpage_pdf_line(rows[1])}));
    EXPECT_EQ(views::onpage_pdf(rows, {}).summary_lines[0], "Matching Pages: 0");
}

// ---------------------------------------------------------------------------
// Speed/URLs

// A page with no speed, URL or header issue, at depth 3.
SpeedUrlAuditRow clean_speed(std::string url) {
    // Every field gets a value no speed, URL or header rule flags. 31.26 KB is chosen so the
    // one-decimal cell shows rounding to 31.3.
    SpeedUrlAuditRow r;
    r.url = std::move(url);
    r.response_ms = 180;
    r.html_size_kb = 31.26;
    r.inlinks = 4;
    r.outlinks = 12;
    r.depth = 3;
    r.has_viewport = true;
    r.hsts = true;
    r.x_content_type_options = true;
    return r;
}

// Depth 4 counts as an issue and depth 3 does not. The other issue rows lack XCTO, have a URL
// hygiene message, or are orphans.
TEST(SpeedUrlsTab, IssuesOnlyThenSearch) {
    std::vector<SpeedUrlAuditRow> rows;
    rows.push_back(clean_speed("https://a.test/deep/three"));   // 0: depth 3 is fine
    rows.push_back(clean_speed("https://a.test/deep/four"));    // 1
    rows[1].depth = 4;
    rows.push_back(clean_speed("https://a.test/no-xcto"));      // 2
    rows[2].x_content_type_options = false;
    rows.push_back(clean_speed("https://a.test/Under_Score"));  // 3
    rows[3].url_issues = {"Contains underscores"};
    rows.push_back(clean_speed("https://a.test/orphan"));       // 4
    rows[4].orphan = true;

    struct Case {
        const char* name;
        bool issues_only;
        const char* search;
        Rows want;
    };
    // The search matches the URL only, trimmed and without regard to case. Hygiene messages are
    // not searched, and the filter still runs before the search.
    const Case cases[] = {
        {"issues only", true, "", {1, 2, 3, 4}},
        {"all pages", false, "", {0, 1, 2, 3, 4}},
        {"url with capitals and blanks", false, " /DEEP/ ", {0, 1}},
        {"hygiene messages are not searched", false, "underscores", {}},
        {"filter before search", true, "three", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(views::filter_speed_rows(rows, c.issues_only, views::make_query(c.search)),
                  c.want);
    }
    // The orphan flag arrives with the final inlink counts and shows at once.
    rows[4].orphan = false;
    // Clearing the orphan flag removes row 4 from Issues Only on the very next call, because the
    // filter reads the flag each time.
    EXPECT_EQ(views::filter_speed_rows(rows, true, ""), (Rows{1, 2, 3}));
}

TEST(SpeedUrlsTab, CellsFirstRuleWins) {
    struct Case {
        const char* name;
        void (*edit)(SpeedUrlAuditRow&);
        CellContent (*cell)(const SpeedUrlAuditRow&);
        CellContent want;
    };
    // Rules read off these cases: hygiene messages are joined and cut at 24 characters plus "..."
    // ("Contains underscores, Up" is 20 + 2 + 2). Links show "in / out" as a plain label unless
    // orphan or dead end, and orphan wins over dead end. Zero inlinks without the orphan flag stay
    // plain. The CWV note always lists both counts, one per line. Blocking scripts make it red,
    // and unlazy images alone make it amber.
    const Case cases[] = {
        {"fast", [](SpeedUrlAuditRow&) {}, views::speed_time_cell,
         pill("180 ms", app::kPillGreen)},
        {"slow",
         [](SpeedUrlAuditRow& r) {
             r.response_ms = 1450;
             r.slow = true;
         },
         views::speed_time_cell, pill("1450 ms", app::kPillRed)},
        {"size to one decimal", [](SpeedUrlAuditRow&) {}, views::speed_size_cell,
         pill("31.3 KB", app::kPillNeutral)},
        {"zero size", [](SpeedUrlAuditRow& r) { r.html_size_kb = 0; }, views::speed_size_cell,
         pill("0.0 KB", app::kPillNeutral)},
        {"heavy",
         [](SpeedUrlAuditRow& r) {
             r.html_size_kb = 250;
             r.heavy = true;
         },
         views::speed_size_cell, pill("250.0 KB", app::kPillAmber)},
        {"clean URL", [](SpeedUrlAuditRow&) {}, views::speed_hygiene_cell,
         pill("Clean URL", app::kPillGreen)},
        {"hygiene joined and cut at 24, no note",
         [](SpeedUrlAuditRow& r) { r.url_issues = {"Contains underscores", "Uppercase letters"}; },
         views::speed_hygiene_cell, pill("Contains underscores, Up...", app::kPillAmber)},
        {"depth 3 blue", [](SpeedUrlAuditRow&) {}, views::speed_depth_cell,
         pill("D3", app::kPillBlue)},
        {"depth 4 amber", [](SpeedUrlAuditRow& r) { r.depth = 4; }, views::speed_depth_cell,
         pill("D4", app::kPillAmber)},
        {"links plain", [](SpeedUrlAuditRow&) {}, views::speed_links_cell, label("4 / 12")},
        {"start page with no inlinks is a plain label",
         [](SpeedUrlAuditRow& r) {
             r.inlinks = 0;
             r.depth = 0;
         },
         views::speed_links_cell, label("0 / 12")},
        {"orphan and dead end: the orphan pill",
         [](SpeedUrlAuditRow& r) {
             r.inlinks = 0;
             r.outlinks = 0;
             r.orphan = true;
             r.dead_end = true;
         },
         views::speed_links_cell, pill("0 / 0 Orphan", app::kPillAmber)},
        {"dead end",
         [](SpeedUrlAuditRow& r) {
             r.outlinks = 0;
             r.dead_end = true;
         },
         views::speed_links_cell, pill("4 / 0 Dead-End", app::kPillAmber)},
        {"viewport", [](SpeedUrlAuditRow&) {}, views::speed_viewport_cell,
         pill("OK", app::kPillGreen)},
        {"no viewport", [](SpeedUrlAuditRow& r) { r.has_viewport = false; },
         views::speed_viewport_cell, pill("Missing", app::kPillRed)},
        {"both headers", [](SpeedUrlAuditRow&) {}, views::speed_security_cell,
         pill("HSTS + XCTO", app::kPillGreen)},
        {"HSTS only", [](SpeedUrlAuditRow& r) { r.x_content_type_options = false; },
         views::speed_security_cell, pill("HSTS only", app::kPillAmber)},
        {"XCTO only", [](SpeedUrlAuditRow& r) { r.hsts = false; }, views::speed_security_cell,
         pill("XCTO only", app::kPillAmber)},
        {"no header",
         [](SpeedUrlAuditRow& r) {
             r.hsts = false;
             r.x_content_type_options = false;
         },
         views::speed_security_cell, pill("None", app::kPillAmber)},
        {"CWV OK", [](SpeedUrlAuditRow&) {}, views::speed_cwv_cell,
         pill("CWV OK", app::kPillGreen)},
        {"lazy images only: amber",
         [](SpeedUrlAuditRow& r) { r.images_not_lazy = 2; }, views::speed_cwv_cell,
         noted("0 blk / 2 no-lazy", app::kPillAmber,
               "0 render-blocking <script> in <head> (add defer/async)\n"
               "2 below-the-fold <img> missing loading=\"lazy\"")},
        {"blocking scripts: red",
         [](SpeedUrlAuditRow& r) { r.render_blocking_scripts = 1; }, views::speed_cwv_cell,
         noted("1 blk / 0 no-lazy", app::kPillRed,
               "1 render-blocking <script> in <head> (add defer/async)\n"
               "0 below-the-fold <img> missing loading=\"lazy\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SpeedUrlAuditRow r = clean_speed("https://a.test/p");
        c.edit(r);
        EXPECT_EQ(c.cell(r), c.want);
    }
}

TEST(SpeedUrlsTab, PdfLineAndExports) {
    std::vector<SpeedUrlAuditRow> rows = {clean_speed("https://a.test/"),
                                          clean_speed("https://a.test/x")};
    rows[1].url_issues = {"Contains underscores", "Too long (over 115 characters)"};
    rows[1].hsts = false;
    rows[1].has_viewport = false;
    // The PDF line writes ms and KB without a space. It shows URL: OK when there are no hygiene
    // messages, and HSTS as Yes or No. XCTO is not in the line.
    EXPECT_EQ(views::speed_pdf_line(rows[0]),
              "https://a.test/ | 180ms | 31.3KB | URL: OK | In: 4 Out: 12 | Viewport: OK | HSTS: "
              "Yes");
    // The hygiene text is whole in the PDF line.
    EXPECT_EQ(views::speed_pdf_line(rows[1]),
              "https://a.test/x | 180ms | 31.3KB | URL: Contains underscores, Too long (over 115 "
              "characters) | In: 4 Out: 12 | Viewport: Missing | HSTS: No");

    // The shown order {1, 0} is kept by both exports, so row 1 comes first. They follow the
    // selection order, not the index order.
    const Rows shown = {1, 0};
    const views::CsvTable csv = views::speed_csv(rows, shown);
    EXPECT_EQ(csv.file_name, "speed-urls-security.csv");
    EXPECT_EQ(csv.headers, export_::speed_url_csv_headers());
    ASSERT_EQ(csv.rows.size(), 2u);
    EXPECT_EQ(csv.rows[0], export_::speed_url_csv_row(rows[1]));
    EXPECT_EQ(csv.rows[1][0], "https://a.test/");

    const views::PdfReport pdf = views::speed_pdf(rows, shown);
    EXPECT_EQ(pdf.file_name, "speed-urls-security.pdf");
    EXPECT_EQ(pdf.title, "Speed, URL Hygiene & Security Headers Report");
    EXPECT_EQ(pdf.summary_lines, (std::vector<std::string>{"Matching Pages: 2"}));
    ASSERT_EQ(pdf.sections.size(), 1u);
    EXPECT_EQ(pdf.sections[0].heading, "Page Results");
    EXPECT_EQ(pdf.sections[0].lines[0], views::speed_pdf_line(rows[1]));
    // With no rows shown, the report keeps its section but gives it no lines, and the count reads
    // 0.
    const views::PdfReport none = views::speed_pdf(rows, {});
    EXPECT_EQ(none.summary_lines[0], "Matching Pages: 0");
    EXPECT_TRUE(none.sections[0].lines.empty());
}

}  // namespace
