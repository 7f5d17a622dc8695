/*
 * Pins the exact CSV bytes of each export column set. Each fixture test builds audit rows, turns
 * them into cells with a *_csv_rows builder, writes them with export_rows_to_csv into a scratch
 * folder and compares the whole file. The expected strings therefore fix several things at once:
 * header text, column order, how booleans and enums are spelled, number formatting and CSV
 * quoting. The remaining tests call builders directly: the pointer-list overload, the suggested
 * meta fix text and a size cell under a decimal-comma locale.
 */
#include "export/columns.h"

#include <gtest/gtest.h>
#include <locale>

#include "export_test_util.h"

namespace {

using audit::CanonicalStatus;
using audit::LengthStatus;
using export_::CsvRow;
using export_test::slurp;

// Fixture over ScratchDir, so each test writes into its own freshly emptied folder, which is
// removed after the test.
class ColumnsTest : public export_test::ScratchDir {
protected:
    // The bytes the CSV writer produces for one column set.
    std::string csv(const std::vector<std::string>& headers, const std::vector<CsvRow>& rows) {
        // Every call reuses golden.csv, so each result is read back before the next call
        // overwrites it.
        const auto p = path("golden.csv");
        const auto r = export_::export_rows_to_csv(p, headers, rows);
        // A failed export reports its message, but the function still returns whatever is on disk,
        // so the byte comparison fails as well.
        EXPECT_TRUE(r.ok()) << r.error();
        return slurp(p);
    }
};

TEST_F(ColumnsTest, BrokenLinks) {
    const std::vector<crawler::BrokenLink> links = {
        {"https://ex.com/a,b", "HTTP 404", "(Start URL)"},
        {"=1+1", "Timeout", ""},
    };
    // The builder reorders the struct, whose fields hold URL, status, source, into Status first.
    // The comma-bearing URL gets quoted, the cell starting with = is written unquoted, and the
    // empty source becomes an empty last field.
    EXPECT_EQ(csv(export_::broken_links_csv_headers(), export_::broken_links_csv_rows(links)),
              "Status,Broken URL,Found On (Source Page)\n"
              "HTTP 404,\"https://ex.com/a,b\",(Start URL)\n"
              "Timeout,=1+1,\n");
}

TEST_F(ColumnsTest, Redirects) {
    const std::vector<crawler::RedirectLink> redirects = {
        {"http://ex.com/", "https://ex.com/", "(Start URL)", "301", 1, false},
        {"https://ex.com/a", "https://ex.com/c", "https://ex.com/", "301 -> 302", 2, false},
        {"https://ex.com/l", "https://ex.com/l", "https://ex.com/ü", "301 -> 301", 2, true},
        {"https://ex.com/s", "https://ex.com/s/", "", "3xx", 0, false},
        {"https://ex.com/m", "https://ex.com/m", "", "301", 1, true},
    };
    // Type follows the loop flag first: a flagged row reads Redirect Loop even with one hop.
    // Unflagged, two hops read Redirect Chain, while zero or one hop read Single Redirect. The
    // non-ASCII Found On cell is written as plain bytes, unquoted.
    EXPECT_EQ(csv(export_::redirects_csv_headers(), export_::redirects_csv_rows(redirects)),
              "Status Chain,Hops,Type,Requested URL,Final Destination URL,Found On\n"
              "301,1,Single Redirect,http://ex.com/,https://ex.com/,(Start URL)\n"
              "301 -> 302,2,Redirect Chain,https://ex.com/a,https://ex.com/c,https://ex.com/\n"
              "301 -> 301,2,Redirect Loop,https://ex.com/l,https://ex.com/l,https://ex.com/ü\n"
              "3xx,0,Single Redirect,https://ex.com/s,https://ex.com/s/,\n"
              "301,1,Redirect Loop,https://ex.com/m,https://ex.com/m,\n");
}

TEST_F(ColumnsTest, TitleAndMeta) {
    // Row a exercises quoting and several fixes at once. The title contains a comma and quotes, so
    // it is quoted with the inner quotes doubled. og_image is quoted only because it holds quotes;
    // its leading = alone would not cause quoting.
    audit::MetaAuditRow a;
    a.url = "https://ex.com/";
    a.title = "Home, sweet \"home\"";
    a.title_chars = 18;
    a.title_words = 3;
    a.dup_title = true;
    a.title_status = LengthStatus::TooShort;
    // Description fields are left unset here, and they print as Missing, No, 0, 0 and an empty
    // text cell.
    a.desc_status = LengthStatus::Missing;
    a.og_title = "Café";
    a.og_image = "=IMAGE(\"x\")";
    a.twitter_card = "summary";
    audit::MetaAuditRow b;
    b.url = "https://ex.com/b";
    b.title = "A good title";
    b.title_chars = 45;
    b.title_words = 7;
    b.meta_description = "A good description";
    b.desc_chars = 120;
    b.desc_words = 20;
    b.title_status = LengthStatus::Ok;
    b.desc_status = LengthStatus::Ok;
    const std::vector<audit::MetaAuditRow> rows = {a, b};
    // Suggested Fix joins the needed fixes with " | " in the order title length, title duplicate,
    // description. A row needing none reads Healthy. OG and Twitter fields that were never set
    // come out as empty cells.
    EXPECT_EQ(
        csv(export_::meta_audit_csv_headers(), export_::meta_audit_csv_rows(rows)),
        "Page URL,Title Status,Duplicate Title,Title Chars,Title Words,Title Text,Description "
        "Status,Duplicate Description,Description Chars,Description Words,Description Text,OG "
        "Title,OG Description,OG Image,Twitter Card,Suggested Fix\n"
        "https://ex.com/,Too Short,Yes,18,3,\"Home, sweet \"\"home\"\"\",Missing,No,0,0,,Café,,"
        "\"=IMAGE(\"\"x\"\")\",summary,Expand title (18c/3w; target 30-60c) | Make title unique "
        "(duplicate found) | Add meta description (70-160 chars)\n"
        "https://ex.com/b,OK,No,45,7,A good title,OK,No,120,20,A good description,,,,,Healthy\n");
}

TEST_F(ColumnsTest, OnPage) {
    // Row a is indexable HTTPS with a skipped heading level and a named duplicate. Row b is a thin
    // noindex HTTP page with schema and hreflang problems. Row c has a canonical pointing to an
    // error page.
    audit::OnPageAuditRow a;
    a.url = "https://ex.com/";
    a.h1_count = 2;
    a.heading_skip = true;
    a.canonical_status = CanonicalStatus::ValidSelf;
    a.canonical = "https://ex.com/";
    a.word_count = 350;
    a.dup_content = true;
    a.duplicate_of = "https://ex.com/copy";
    a.schema_types = {"Organization", "WebSite"};
    a.hreflang_count = 2;
    a.generic_anchor_count = 1;
    a.inlinks = 5;
    audit::OnPageAuditRow b;
    b.url = "http://ex.com/x";
    b.canonical_status = CanonicalStatus::Missing;
    b.noindex = true;
    b.word_count = 40;
    b.thin = true;
    b.is_http = true;
    b.mixed_content_count = 3;
    b.schema_errors = {"Product: missing name", "Offer: bad price"};
    b.hreflang_count = 1;
    b.hreflang_issues = {"fr: no return link", "x-default, missing"};
    audit::OnPageAuditRow c;
    c.url = "https://ex.com/c";
    c.canonical_status = CanonicalStatus::PointsToError;
    c.canonical = "https://ex.com/gone";
    const std::vector<audit::OnPageAuditRow> rows = {a, b, c};
    // Derived cells: heading_skip gives Skipped or OK, noindex gives noindex or indexable, and
    // thin gives "Thin (<100w)" or OK. Duplicate content names duplicate_of in parentheses, and
    // is_http picks the protocol. Schema types are joined with ", " and read None when there are
    // none. Errors and hreflang issues are joined with "; ". Hreflang Issues reads Valid when tags
    // exist without issues, and None when the count is zero.
    EXPECT_EQ(csv(export_::onpage_csv_headers(), export_::onpage_csv_rows(rows)),
              "Page URL,H1 Count,Headings,Canonical Status,Canonical URL,Indexability,Word "
              "Count,Soft 404 / Thin,Duplicate Content,Protocol,Mixed Content Count,Schema.org "
              "Types,Schema Validation,Hreflang Tags,Hreflang Issues,Generic Anchors,Internal "
              "Inlinks\n"
              "https://ex.com/,2,Skipped,Valid (Self),https://ex.com/,indexable,350,OK,Duplicate "
              "(https://ex.com/copy),HTTPS,0,\"Organization, WebSite\",Valid,2,Valid,1,5\n"
              "http://ex.com/x,0,OK,Missing,,noindex,40,Thin (<100w),Unique,HTTP,3,None,Product: "
              "missing name; Offer: bad price,1,\"fr: no return link; x-default, missing\",0,0\n"
              "https://ex.com/c,0,OK,Points to 404/Error,https://ex.com/gone,indexable,0,OK,"
              "Unique,HTTPS,0,None,Valid,0,None,0,0\n");
}

TEST_F(ColumnsTest, SpeedAndUrls) {
    // Row a has the flags a healthy page sets, while row b sets the problem flags; slow and heavy
    // are set on b but no column of their own shows them.
    audit::SpeedUrlAuditRow a;
    a.url = "https://ex.com/";
    a.response_ms = 250;
    a.html_size_kb = 0.0;
    a.outlinks = 12;
    a.has_viewport = true;
    a.hsts = true;
    a.render_blocking_scripts = 2;
    a.images_not_lazy = 3;
    audit::SpeedUrlAuditRow b;
    b.url = "https://ex.com/Ünïcode_Page";
    b.url_issues = {"Uppercase letters", "Underscores"};
    b.response_ms = 1500;
    b.html_size_kb = 204.84;
    b.depth = 3;
    b.orphan = true;
    b.dead_end = true;
    b.x_content_type_options = true;
    b.slow = true;
    b.heavy = true;
    const std::vector<audit::SpeedUrlAuditRow> rows = {a, b};
    // Sizes print with one decimal, so 204.84 gives 204.8 and 0.0 gives 0.0. Mobile Viewport reads
    // OK or Missing, while the other flags read Yes or No. URL issues are joined with "; ", or
    // read OK when there are none. Fields never set print as 0.
    EXPECT_EQ(csv(export_::speed_url_csv_headers(), export_::speed_url_csv_rows(rows)),
              "Page URL,Response Time (ms),HTML Size (KB),URL Hygiene,Internal Inlinks,Internal "
              "Outlinks,Crawl Depth,Orphan Page,Dead-End Page,Mobile Viewport,HSTS "
              "Header,X-Content-Type-Options,Blocking Head Scripts,Missing Lazy Images\n"
              "https://ex.com/,250,0.0,OK,0,12,0,No,No,OK,Yes,No,2,3\n"
              "https://ex.com/Ünïcode_Page,1500,204.8,Uppercase letters; "
              "Underscores,0,0,3,Yes,Yes,Missing,No,Yes,0,0\n");
}

TEST_F(ColumnsTest, Images) {
    const std::vector<images::ImageAuditIssue> issues = {
        {"https://ex.com/", "https://ex.com/a b.png", "PNG", "Convert .png to .webp | Add alt text",
         true, true, false},
        {"https://ex.com/g", "https://cdn.ex.com/i?w=1,h=2", "IMG", "Set width/height (CLS)", false,
         false, true},
    };
    // The three booleans map to columns in order: Non-WebP prints Yes or No, while Alt Text and
    // Dimensions (CLS) print Missing for true and OK for false. The " | " in a recommendation
    // stays as it is. A URL with a comma is quoted; a URL with a space is not.
    EXPECT_EQ(csv(export_::image_audit_csv_headers(), export_::image_audit_csv_rows(issues)),
              "Format,Non-WebP,Alt Text,Dimensions (CLS),Page URL,Image URL,Recommendation\n"
              "PNG,Yes,Missing,OK,https://ex.com/,https://ex.com/a b.png,Convert .png to .webp | "
              "Add alt text\n"
              "IMG,No,OK,Missing,https://ex.com/g,\"https://cdn.ex.com/i?w=1,h=2\",Set "
              "width/height (CLS)\n");
}

TEST_F(ColumnsTest, WordPress) {
    using wordpress::WpCheckStatus;
    const std::vector<wordpress::WpCheckItem> items = {
        {"XML-RPC", WpCheckStatus::Critical, "xmlrpc.php answers (405)", "Disable XML-RPC, or block it"},
        {"SEO Plugin", WpCheckStatus::Ok, "Yoast SEO — detected", ""},
        {"Version", WpCheckStatus::Warning, "6.4.2", "Update"},
        {"Cache", WpCheckStatus::Info, "none", "Add a cache"},
    };
    // Each status is written as its name except Ok, which becomes OK. The dash in the details
    // passes through as UTF-8 bytes without quoting, and an empty recommendation leaves a trailing
    // comma.
    EXPECT_EQ(csv(export_::wp_checks_csv_headers(), export_::wp_checks_csv_rows(items)),
              "Check,Status,Details,Recommendation\n"
              "XML-RPC,Critical,xmlrpc.php answers (405),\"Disable XML-RPC, or block it\"\n"
              "SEO Plugin,OK,Yoast SEO — detected,\n"
              "Version,Warning,6.4.2,Update\n"
              "Cache,Info,none,Add a cache\n");
}

TEST(ColumnBuilders, PointerListsKeepTheCallersOrder) {
    const std::vector<crawler::BrokenLink> links = {{"u1", "HTTP 404", "p"}, {"u2", "Timeout", "q"}};
    // The pointers are listed in reverse of the vector's order.
    const std::vector<const crawler::BrokenLink*> shown = {&links[1], &links[0]};
    // The pointer overload keeps the order of the pointer list, not of the vector the pointers
    // refer to. Each of its rows equals what broken_link_csv_row gives for the same link.
    const auto rows = export_::broken_links_csv_rows(shown);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], (CsvRow{"Timeout", "u2", "q"}));
    EXPECT_EQ(rows[1], export_::broken_link_csv_row(links[0]));
    // An empty span gives no rows, not a header or placeholder row.
    EXPECT_TRUE(export_::broken_links_csv_rows(std::span<const crawler::BrokenLink* const>{}).empty());
}

// The excess is the character count minus 60 for titles and minus 160 for descriptions, so 72
// gives 12 and 170 gives 10. Expand messages quote the counts as NNc/Nw. Duplicate flags add their
// own fix after the matching length fix.
TEST(SuggestedMetaFix, CombinesFixesInOrder) {
    struct Case {
        LengthStatus title;
        std::uint64_t title_chars, title_words;
        bool dup_title;
        LengthStatus desc;
        std::uint64_t desc_chars, desc_words;
        bool dup_desc;
        std::string fix;
    } cases[] = {
        {LengthStatus::TooLong, 72, 12, false, LengthStatus::Ok, 120, 20, false,
         "Shorten title by 12 chars (target <=60c)"},
        {LengthStatus::Missing, 0, 0, false, LengthStatus::TooShort, 40, 6, false,
         "Add a <title> (30-60 chars) | Expand description (40c/6w; target 70-160c)"},
        {LengthStatus::Ok, 45, 7, false, LengthStatus::Ok, 120, 20, false, "Healthy"},
        {LengthStatus::Ok, 45, 7, true, LengthStatus::TooLong, 170, 30, true,
         "Make title unique (duplicate found) | Shorten description by 10 chars (target <=160c) | "
         "Make description unique (duplicate found)"},
        // A verdict that disagrees with the count never gives a negative excess.
        {LengthStatus::TooLong, 50, 5, false, LengthStatus::TooLong, 100, 9, false,
         "Shorten title by 0 chars (target <=60c) | Shorten description by 0 chars (target "
         "<=160c)"},
        {LengthStatus::TooShort, 12, 2, false, LengthStatus::Missing, 0, 0, true,
         "Expand title (12c/2w; target 30-60c) | Add meta description (70-160 chars) | Make "
         "description unique (duplicate found)"},
    };
    for (const auto& c : cases) {
        // Only the status, count and duplicate fields are set, so the fix text may depend on
        // nothing else in the row.
        audit::MetaAuditRow r;
        r.title_status = c.title;
        r.title_chars = c.title_chars;
        r.title_words = c.title_words;
        r.dup_title = c.dup_title;
        r.desc_status = c.desc;
        r.desc_chars = c.desc_chars;
        r.desc_words = c.desc_words;
        r.dup_desc = c.dup_desc;
        EXPECT_EQ(export_::suggested_meta_fix(r), c.fix);
    }
}

// A global locale with a decimal comma must not reach the size cells.
TEST(ColumnBuilders, SizeCellIgnoresTheLocale) {
    // A numpunct with a decimal comma and a dot grouping every three digits; locale-aware number
    // formatting under it would not produce 12345.7.
    struct Comma : std::numpunct<char> {
        char do_decimal_point() const override { return ','; }
        char do_thousands_sep() const override { return '.'; }
        std::string do_grouping() const override { return "\3"; }
    };
    // The locale takes ownership of the facet. global returns the previous locale, and it is
    // restored before any check so that a failure cannot leave the comma locale in place for later
    // tests.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new Comma));
    audit::SpeedUrlAuditRow r;
    r.html_size_kb = 12345.67;
    const auto row = export_::speed_url_csv_row(r);
    std::locale::global(previous);
    // The cell uses one decimal, a point, and no grouping: 12345.67 rounds to 12345.7.
    EXPECT_EQ(row[2], "12345.7");
}

}  // namespace
