// The search-result and social-card preview: which row it shows, and the
// texts of the snippet and the card with their cuts and fallbacks.
#include "views/serp_preview.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using audit::MetaAuditRow;

// Builds a row with only the URL and title set; every other field keeps its default value, which
// serp_preview treats as missing.
MetaAuditRow row(std::string url, std::string title = "") {
    MetaAuditRow r;
    r.url = std::move(url);
    r.title = std::move(title);
    return r;
}

// The lookup compares URLs byte for byte over the whole list and returns the first match, so a
// trailing slash, a change of letter case or a leading space each miss.
TEST(PreviewLookup, FirstExactUrlOverTheWholeList) {
    const std::vector<MetaAuditRow> rows = {row("https://a.test/", "home"),
                                            row("https://a.test/p", "first"),
                                            row("https://a.test/p", "second")};
    struct Case {
        const char* name;
        // nullopt stands for a closed preview, which must yield no row at all.
        std::optional<std::string> url;
        const char* want_title;  // nullptr: no card
    };
    const Case cases[] = {
        {"closed", std::nullopt, nullptr},
        {"found", "https://a.test/", "home"},
        {"two rows with the URL: the first", "https://a.test/p", "first"},
        {"a trailing slash differs", "https://a.test/p/", nullptr},
        {"letter case differs", "https://A.test/p", nullptr},
        {"no trimming", " https://a.test/p", nullptr},
        {"not in the list", "https://b.test/", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The result points into rows, or is nullptr when no URL matches.
        const MetaAuditRow* r = views::find_preview_row(rows, c.url);
        if (c.want_title == nullptr) EXPECT_EQ(r, nullptr);
        else {
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->title, c.want_title);
        }
    }
    // An empty list gives nullptr even for a URL that is present in the other cases.
    EXPECT_EQ(views::find_preview_row({}, std::string("https://a.test/")), nullptr);
}

// Every text here is shorter than its limit, so each appears uncut and with no fallback mark, and
// the set twitter_card picks the colour pair that differs from the missing case.
TEST(PreviewTexts, EverythingPresent) {
    MetaAuditRow r = row("https://a.test/shop/item?id=1", "Blue shoes");
    r.meta_description = "Comfortable blue shoes.";
    r.og_title = "Blue shoes | Shop";
    r.og_description = "Buy them now.";
    r.og_image = "https://cdn.a.test/blue.jpg";
    r.twitter_card = "summary_large_image";
    const views::SerpPreview p = views::serp_preview(r);
    EXPECT_EQ(p.url, r.url);
    EXPECT_EQ(p.title, "Blue shoes");
    EXPECT_EQ(p.description, "Comfortable blue shoes.");
    EXPECT_EQ(p.card_type, "summary_large_image");
    EXPECT_EQ(p.card_type_colours.fill, 0xDBEAFEu);
    EXPECT_EQ(p.card_type_colours.text, 0x2563EBu);
    EXPECT_TRUE(p.has_image);
    EXPECT_EQ(p.image_label, "og:image: https://cdn.a.test/blue.jpg");
    EXPECT_EQ(p.card_title, "Blue shoes | Shop");
    EXPECT_EQ(p.card_description, "Buy them now.");
}

// An empty field yields a fixed placeholder in each text, and the missing card type switches to
// the other fill and text colours.
TEST(PreviewTexts, EverythingMissing) {
    const views::SerpPreview p = views::serp_preview(row("https://a.test/"));
    EXPECT_EQ(p.title, "(Missing Title)");
    EXPECT_EQ(p.description,
              "(Missing Meta Description \u2014 Google will auto-generate a snippet from page "
              "text.)");
    EXPECT_EQ(p.card_type, "twitter:card missing");
    EXPECT_EQ(p.card_type_colours.fill, 0xFEF3C7u);
    EXPECT_EQ(p.card_type_colours.text, 0x92400Eu);
    EXPECT_FALSE(p.has_image);
    EXPECT_EQ(p.image_label, "Missing og:image (No social thumbnail)");
    EXPECT_EQ(p.card_title, "(Missing og:title)");
    EXPECT_EQ(p.card_description, "(Missing og:description)");
}

// Limits count UTF-8 code points, not bytes: a title of 61 é is 122 bytes and keeps 60 of them
// (120 bytes) plus "...". The card title falls back to the page title with a " (fallback)" mark,
// cut at 52 so the "..." comes before the mark. The card description falls back to the meta
// description cut at 120, with no mark.
TEST(PreviewTexts, CutsCountCodePointsAndFallbacks) {
    const std::string e = "\xC3\xA9";  // é: two bytes, one character
    auto chars = [&](std::size_t n) {
        std::string s;
        for (std::size_t i = 0; i < n; ++i) s += e;
        return s;
    };
    struct Case {
        const char* name;
        // Sets the one row field that the case is about, leaving the rest empty.
        void (*edit)(MetaAuditRow&, const std::string&);
        std::size_t n;                                // characters of the edited text
        // A member pointer that picks which preview text the case checks.
        std::string views::SerpPreview::*field;
        std::size_t kept;                             // characters shown (0: whole, no "...")
        const char* suffix;
    };
    const Case cases[] = {
        {"title of 60 shown whole", [](MetaAuditRow& r, const std::string& s) { r.title = s; },
         60, &views::SerpPreview::title, 0, ""},
        {"title of 61 cut at 60", [](MetaAuditRow& r, const std::string& s) { r.title = s; }, 61,
         &views::SerpPreview::title, 60, "..."},
        {"description cut at 160",
         [](MetaAuditRow& r, const std::string& s) { r.meta_description = s; }, 161,
         &views::SerpPreview::description, 160, "..."},
        {"title fallback of 52 whole", [](MetaAuditRow& r, const std::string& s) { r.title = s; },
         52, &views::SerpPreview::card_title, 0, " (fallback)"},
        {"title fallback of 53: the cut before the mark",
         [](MetaAuditRow& r, const std::string& s) { r.title = s; }, 53,
         &views::SerpPreview::card_title, 52, "... (fallback)"},
        {"og:title cut at 60", [](MetaAuditRow& r, const std::string& s) { r.og_title = s; }, 61,
         &views::SerpPreview::card_title, 60, "..."},
        {"description fallback cut at 120, no mark",
         [](MetaAuditRow& r, const std::string& s) { r.meta_description = s; }, 161,
         &views::SerpPreview::card_description, 120, "..."},
        {"og:description cut at 120",
         [](MetaAuditRow& r, const std::string& s) { r.og_description = s; }, 121,
         &views::SerpPreview::card_description, 120, "..."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetaAuditRow r = row("https://a.test/");
        c.edit(r, chars(c.n));
        const views::SerpPreview p = views::serp_preview(r);
        // Builds the expected text from é characters: with kept 52 and suffix "... (fallback)"
        // that is 104 bytes of é followed by the suffix.
        EXPECT_EQ(p.*c.field, chars(c.kept == 0 ? c.n : c.kept) + c.suffix);
    }

    MetaAuditRow r = row("https://a.test/");
    // The URL is 123 ASCII characters long, so the label keeps the first 58 followed by "...".
    r.og_image = "https://cdn.a.test/" + std::string(100, 'x') + ".png";
    EXPECT_EQ(views::serp_preview(r).image_label, "og:image: " + r.og_image.substr(0, 58) + "...");
    // The card type has no length limit, so 300 characters come back whole.
    r.twitter_card = std::string(300, 'c');  // never cut
    EXPECT_EQ(views::serp_preview(r).card_type, r.twitter_card);
}

}  // namespace
