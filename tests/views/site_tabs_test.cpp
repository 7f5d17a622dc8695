// The rules of the Broken links, Redirects and Images tabs: which rows each
// pill and search shows, the pill texts and colours, and what the exports
// carry for the rows shown.
#include "views/site_tabs.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "export/columns.h"
#include "views/row_filter.h"

namespace {

using app::BrokenLinkFilter;
using app::ImageIssueFilter;
using app::RedirectFilter;
using crawler::BrokenLink;
using crawler::RedirectLink;
using images::ImageAuditIssue;
using Rows = std::vector<std::size_t>;

// ---------------------------------------------------------------------------
// Broken links

const std::vector<BrokenLink> kBroken = {
    {"https://a.test/missing", "HTTP 404", "(Start URL)"},                 // 0
    {"https://a.test/gone", "HTTP 410", "https://a.test/"},                // 1
    {"https://b.test/x", "Ext HTTP 404", "https://a.test/links"},          // 2
    {"https://a.test/slow", "Timeout", "https://a.test/page-404-notes"},   // 3
    {"https://a.test/chain", "Too Many Redirects (8+)", "https://a.test/"},// 4
    {"https://a.test/err", "HTTP 500", "https://a.test/"},                 // 5
    {"https://a.test/\xC3\x89t\xC3\xA9", "Redirect Loop", "(Unknown)"},    // 6 (/Été)
};

// Each case runs the pill first and then the search over kBroken, and expects the indexes of the
// kept rows in list order. The search looks at all three fields. For example, "404" keeps row 0
// and row 2 through their status texts, and row 3 through its source page "page-404-notes". Row 1
// ("HTTP 410") is dropped.
TEST(BrokenLinksTab, PillThenSearch) {
    struct Case {
        const char* name;
        BrokenLinkFilter filter;
        const char* search;
        Rows want;
    };
    // NotFoundOnly keeps "HTTP 404" and "Ext HTTP 404" only, so the Timeout row 3 is gone before
    // "slow" is ever searched. The last two cases show that case folding reaches ASCII letters
    // only: the capital query matches the capital in row 6, but the all-small spelling matches
    // nothing.
    const Case cases[] = {
        {"all errors, no query", BrokenLinkFilter::AllErrors, "", {0, 1, 2, 3, 4, 5, 6}},
        {"404 only keeps HTTP 404 and Ext HTTP 404", BrokenLinkFilter::NotFoundOnly, "", {0, 2}},
        {"blank query matches everything", BrokenLinkFilter::AllErrors, "  \t ", {0, 1, 2, 3, 4, 5, 6}},
        {"status text is searched too", BrokenLinkFilter::AllErrors, "timeout", {3}},
        {"404 in status, url or source page", BrokenLinkFilter::AllErrors, "404", {0, 2, 3}},
        {"filter before search", BrokenLinkFilter::NotFoundOnly, "a.test/missing", {0}},
        {"search match that fails the pill", BrokenLinkFilter::NotFoundOnly, "slow", {}},
        {"capitals and blanks", BrokenLinkFilter::AllErrors, "  HTTPS://B.TEST ", {2}},
        {"source page", BrokenLinkFilter::AllErrors, "(start url)", {0}},
        {"non-ASCII capital matches itself", BrokenLinkFilter::AllErrors, "\xC3\x89t", {6}},
        {"... and not its small letter", BrokenLinkFilter::AllErrors, "\xC3\xA9t\xC3\xA9", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // make_query turns the raw search into what the filter compares. The cases show it drops
        // surrounding blanks, folds ASCII capitals, and that a query of only blanks matches every
        // row.
        EXPECT_EQ(views::filter_broken_links(kBroken, c.filter, views::make_query(c.search)),
                  c.want);
    }
}

TEST(BrokenLinksTab, ExportsCarryTheShownRowsInOrder) {
    // The exports follow the shown order rather than re-sorting by index, so the row 2 data comes
    // out before the row 0 data.
    const Rows shown = {2, 0};  // any order the table has; here reversed on purpose
    const views::CsvTable csv = views::broken_links_csv(kBroken, shown);
    EXPECT_EQ(csv.file_name, "broken-links.csv");
    EXPECT_EQ(csv.headers,
              (std::vector<std::string>{"Status", "Broken URL", "Found On (Source Page)"}));
    // Each CSV row holds status, broken URL and source page, in the same order as the headers.
    EXPECT_EQ(csv.rows, (std::vector<export_::CsvRow>{
                            {"Ext HTTP 404", "https://b.test/x", "https://a.test/links"},
                            {"HTTP 404", "https://a.test/missing", "(Start URL)"}}));

    const views::PdfReport pdf = views::broken_links_pdf(kBroken, shown);
    EXPECT_EQ(pdf.file_name, "broken-links-report.pdf");
    EXPECT_EQ(pdf.title, "404 & Broken Links Report");
    // The count is of the shown rows (2), not of the seven in the list.
    EXPECT_EQ(pdf.summary_lines, (std::vector<std::string>{"Total Matching Broken Links: 2"}));
    ASSERT_EQ(pdf.sections.size(), 1u);
    EXPECT_EQ(pdf.sections[0].heading, "Broken URLs");
    // Each PDF line reads "[status] URL  |  Found on: source", with two blanks on each side of the
    // bar.
    EXPECT_EQ(pdf.sections[0].lines,
              (std::vector<std::string>{
                  "[Ext HTTP 404] https://b.test/x  |  Found on: https://a.test/links",
                  "[HTTP 404] https://a.test/missing  |  Found on: (Start URL)"}));

    // Nothing shown: no CSV rows (the save action refuses), a PDF counting 0.
    EXPECT_TRUE(views::broken_links_csv(kBroken, {}).rows.empty());
    // Even with no shown rows, the PDF keeps its single section, which then has no lines.
    const views::PdfReport none = views::broken_links_pdf(kBroken, {});
    EXPECT_EQ(none.summary_lines[0], "Total Matching Broken Links: 0");
    ASSERT_EQ(none.sections.size(), 1u);
    EXPECT_TRUE(none.sections[0].lines.empty());
}

// ---------------------------------------------------------------------------
// Redirects

RedirectLink redirect(std::string requested, std::string chain, std::uint64_t hops, bool loop,
                      std::string found_on = "https://a.test/") {
    // The final URL is always the requested URL plus "/final", so searching "final" reaches that
    // field. The brace order is requested, final, found-on, chain, hops, loop.
    return {requested, requested + "/final", found_on, chain, hops, loop};
}

// Row 4 is a loop of one hop and row 3 a loop of three, which keeps loops apart from chains. Row 5
// carries "301" only in its found-on page, and row 6 has a chain text that is no status code.
const std::vector<RedirectLink> kRedirects = {
    redirect("https://a.test/one", "301", 1, false),                           // 0
    redirect("https://a.test/two", "302", 1, false),                           // 1
    redirect("https://a.test/chain", "301 -> 302", 2, false),                  // 2
    redirect("https://a.test/loop", "301 -> 301 -> 301", 3, true),             // 3
    redirect("https://a.test/short-loop", "302", 1, true),                     // 4
    redirect("https://a.test/perm", "308", 1, false, "https://a.test/301-old"),// 5
    redirect("https://a.test/odd", "3xx", 1, false),                           // 6
};

// Chains keeps rows with more than one hop (2 and 3), and Loops keeps rows by their loop flag (3
// and 4). "301" matches rows 0, 2 and 3 through the chain and row 5 through its found-on page.
// "one" matches only row 0, which the Chains pill has already dropped.
TEST(RedirectsTab, PillThenSearch) {
    struct Case {
        const char* name;
        RedirectFilter filter;
        const char* search;
        Rows want;
    };
    const Case cases[] = {
        {"all", RedirectFilter::All, "", {0, 1, 2, 3, 4, 5, 6}},
        {"chains: more than one hop, loops included", RedirectFilter::Chains, "", {2, 3}},
        {"loops whatever their length", RedirectFilter::Loops, "", {3, 4}},
        {"301 in the chain or a URL", RedirectFilter::All, "301", {0, 2, 3, 5}},
        {"final URL", RedirectFilter::All, "two/FINAL", {1}},
        {"capitals and blanks", RedirectFilter::Loops, " SHORT ", {4}},
        {"filter before search", RedirectFilter::Chains, "one", {}},
        {"blank query", RedirectFilter::Chains, "   ", {2, 3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(views::filter_redirects(kRedirects, c.filter, views::make_query(c.search)),
                  c.want);
    }
}

// The counts ignore pill and search, so they are the same for every setting of the tab. An empty
// list counts zero.
TEST(RedirectsTab, CountsAreOverTheWholeList) {
    const views::RedirectCounts c = views::count_redirects(kRedirects);
    EXPECT_EQ(c.all, 7u);
    EXPECT_EQ(c.chains, 2u);
    EXPECT_EQ(c.loops, 2u);
    EXPECT_EQ(views::count_redirects({}).all, 0u);
}

// The cases fix the rule order. A loop wins first: it turns red with "LOOP (chain)", even at three
// hops or one. Next, more than one hop turns orange. Otherwise "301" and "308" are blue, while
// "302" and any other text are amber.
TEST(RedirectsTab, StatusPillFirstRuleWins) {
    struct Case {
        std::size_t row;
        views::PillText want;
    };
    const Case cases[] = {
        {0, {"301", app::kPillBlue}},
        {1, {"302", app::kPillAmber}},
        {2, {"301 -> 302", app::kPillOrange}},
        {3, {"LOOP (301 -> 301 -> 301)", app::kPillRed}},
        {4, {"LOOP (302)", app::kPillRed}},
        {5, {"308", app::kPillBlue}},
        {6, {"3xx", app::kPillAmber}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        EXPECT_EQ(views::redirect_status_pill(kRedirects[c.row]), c.want);
    }
    // A chain that starts with 301 but has two hops is orange, not blue.
    EXPECT_EQ(views::redirect_status_pill(redirect("x", "301 -> 301", 2, false)).colours.fill,
              app::kPillOrange.fill);
}

TEST(RedirectsTab, ExportsCarryTheShownRowsInOrder) {
    // The empty query picks rows 2 and 3, the two chains, in list order.
    const Rows shown = views::filter_redirects(kRedirects, RedirectFilter::Chains, "");
    const views::CsvTable csv = views::redirects_csv(kRedirects, shown);
    EXPECT_EQ(csv.file_name, "redirects.csv");
    // The headers come from the shared export column list, so the tab and that list cannot drift
    // apart.
    EXPECT_EQ(csv.headers, export_::redirects_csv_headers());
    // The columns are chain, hop count as text, type, requested, final and found-on. The type
    // comes from the loop flag: row 3 says "Redirect Loop", row 2 "Redirect Chain".
    EXPECT_EQ(csv.rows, (std::vector<export_::CsvRow>{
                            {"301 -> 302", "2", "Redirect Chain", "https://a.test/chain",
                             "https://a.test/chain/final", "https://a.test/"},
                            {"301 -> 301 -> 301", "3", "Redirect Loop", "https://a.test/loop",
                             "https://a.test/loop/final", "https://a.test/"}}));

    const views::PdfReport pdf = views::redirects_pdf(kRedirects, shown);
    EXPECT_EQ(pdf.file_name, "redirects-report.pdf");
    EXPECT_EQ(pdf.title, "Redirects, Chains & Loops Report");
    EXPECT_EQ(pdf.summary_lines, (std::vector<std::string>{"Matching Redirects: 2"}));
    ASSERT_EQ(pdf.sections.size(), 1u);
    EXPECT_EQ(pdf.sections[0].heading, "Redirect Chains");
    // Each line reads "[chain | N hop(s)] requested -> final  |  Found on: page".
    EXPECT_EQ(pdf.sections[0].lines[0],
              "[301 -> 302 | 2 hop(s)] https://a.test/chain -> https://a.test/chain/final  |  "
              "Found on: https://a.test/");
    EXPECT_EQ(pdf.sections[0].lines.size(), 2u);
    EXPECT_EQ(views::redirects_pdf(kRedirects, {}).summary_lines[0], "Matching Redirects: 0");
}

// ---------------------------------------------------------------------------
// Images

ImageAuditIssue image(std::string page, std::string src, std::string format, bool legacy,
                      bool alt, bool dims, std::string rec = "Add alt text") {
    // The arguments come in a different order from the struct fields: the recommendation moves
    // ahead of the three flags, which are legacy format, missing alt and missing dimensions.
    return {page, src, format, rec, legacy, alt, dims};
}

// Row 5 has no file extension and the format "IMG". Row 6 is the only GIF and the only row whose
// recommendation mentions a format.
const std::vector<ImageAuditIssue> kImages = {
    image("https://a.test/", "https://cdn.test/a.png", "PNG", true, true, false),      // 0
    image("https://a.test/", "https://cdn.test/b.jpg", "JPG", true, false, true),      // 1
    image("https://a.test/p", "https://cdn.test/c.jpeg", "JPEG", true, false, false),  // 2
    image("https://a.test/p", "https://cdn.test/d.webp", "WEBP", false, true, true),   // 3
    image("https://a.test/q", "https://cdn.test/e.svg", "SVG", false, true, false),    // 4
    image("https://a.test/q", "https://cdn.test/f", "IMG", false, false, true,
          "Set width/height (CLS)"),                                                   // 5
    image("https://a.test/gif", "https://cdn.test/g.gif", "GIF", true, false, false,
          "Convert .gif to .webp"),                                                    // 6
};

// The issue pill keeps rows by one flag: non-WebP gives 0, 1, 2, 6; missing alt gives 0, 3, 4;
// missing dimensions gives 1, 3, 5. The format pill matches the format text exactly, so JPG and
// JPEG never share rows. The search reaches only the page and image URLs. "svg" finds row 4
// through "e.svg", and "convert" finds nothing even though row 6's recommendation holds it.
TEST(ImagesTab, IssuePillFormatPillThenSearch) {
    struct Case {
        const char* name;
        ImageIssueFilter filter;
        const char* format;
        const char* search;
        Rows want;
    };
    const Case cases[] = {
        {"all", ImageIssueFilter::All, "ALL", "", {0, 1, 2, 3, 4, 5, 6}},
        {"non-WebP", ImageIssueFilter::NonWebpOnly, "ALL", "", {0, 1, 2, 6}},
        {"missing alt", ImageIssueFilter::MissingAltOnly, "ALL", "", {0, 3, 4}},
        {"missing dimensions", ImageIssueFilter::MissingDimensions, "ALL", "", {1, 3, 5}},
        {"JPG is not JPEG", ImageIssueFilter::All, "JPG", "", {1}},
        {"JPEG is not JPG", ImageIssueFilter::All, "JPEG", "", {2}},
        {"WEBP with non-WebP is always empty", ImageIssueFilter::NonWebpOnly, "WEBP", "", {}},
        {"SVG only under ALL", ImageIssueFilter::MissingAltOnly, "PNG", "", {0}},
        {"page URL", ImageIssueFilter::All, "ALL", " A.TEST/Q ", {4, 5}},
        {"image URL", ImageIssueFilter::All, "ALL", "b.jpg", {1}},
        {"format text is not searched", ImageIssueFilter::All, "ALL", "svg", {4}},
        {"... nor the recommendation", ImageIssueFilter::All, "ALL", "convert", {}},
        {"blank query", ImageIssueFilter::MissingDimensions, "ALL", "  ", {1, 3, 5}},
        {"all three must pass", ImageIssueFilter::NonWebpOnly, "GIF", "gif", {6}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The format goes in as plain text and is not passed through make_query. "ALL" lets every
        // format through.
        EXPECT_EQ(views::filter_image_issues(kImages, c.filter, c.format,
                                             views::make_query(c.search)),
                  c.want);
    }
}

// The format pill is amber for PNG and green for WEBP. The alt pill is red "Missing Alt" when the
// flag is set and green "OK" otherwise.
TEST(ImagesTab, Pills) {
    EXPECT_EQ(views::image_format_pill(kImages[0]), (views::PillText{"PNG", app::kPillAmber}));
    EXPECT_EQ(views::image_format_pill(kImages[3]), (views::PillText{"WEBP", app::kPillGreen}));
    EXPECT_EQ(views::image_alt_pill(kImages[0]), (views::PillText{"Missing Alt", app::kPillRed}));
    EXPECT_EQ(views::image_alt_pill(kImages[1]), (views::PillText{"OK", app::kPillGreen}));
}

TEST(ImagesTab, ExportsCarryTheShownRowsInOrder) {
    // Missing dimensions gives rows 1, 3 and 5, in that order.
    const Rows shown = views::filter_image_issues(kImages, ImageIssueFilter::MissingDimensions,
                                                  "ALL", "");
    const views::CsvTable csv = views::images_csv(kImages, shown);
    EXPECT_EQ(csv.file_name, "image-seo-audit.csv");
    EXPECT_EQ(csv.headers, export_::image_audit_csv_headers());
    ASSERT_EQ(csv.rows.size(), 3u);
    // The flags become words: legacy true gives "Yes", alt not missing gives "OK", dimensions
    // missing gives "Missing". Page URL, image URL and recommendation follow, so index 5 is the
    // image URL.
    EXPECT_EQ(csv.rows[0], (export_::CsvRow{"JPG", "Yes", "OK", "Missing", "https://a.test/",
                                            "https://cdn.test/b.jpg", "Add alt text"}));
    EXPECT_EQ(csv.rows[2][5], "https://cdn.test/f");

    const views::PdfReport pdf = views::images_pdf(kImages, shown);
    EXPECT_EQ(pdf.file_name, "image-seo-audit.pdf");
    EXPECT_EQ(pdf.title, "Image SEO Audit (WebP, Alt Text & CLS Dimensions)");
    EXPECT_EQ(pdf.summary_lines, (std::vector<std::string>{"Total Image Issues Found: 3"}));
    ASSERT_EQ(pdf.sections.size(), 1u);
    EXPECT_EQ(pdf.sections[0].heading, "Image Issues");
    // Each line reads "[format] image URL  |  Page: page URL  |  recommendation".
    EXPECT_EQ(pdf.sections[0].lines,
              (std::vector<std::string>{
                  "[JPG] https://cdn.test/b.jpg  |  Page: https://a.test/  |  Add alt text",
                  "[WEBP] https://cdn.test/d.webp  |  Page: https://a.test/p  |  Add alt text",
                  "[IMG] https://cdn.test/f  |  Page: https://a.test/q  |  Set width/height (CLS)"}));
    // An empty selection still gives a summary, counting zero.
    EXPECT_EQ(views::images_pdf(kImages, {}).summary_lines[0], "Total Image Issues Found: 0");
}

}  // namespace
