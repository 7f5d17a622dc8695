/*
 * Checks the image audit helpers. extract_image_extension reads a lowercased extension from an
 * image URL, and is_legacy_raster_format tells whether such an extension is one of the older
 * raster types. audit_page_images combines both with alt-text and dimension checks into one issue
 * per problem image, in the page's image order. The cases fix edge rules such as absolute URLs
 * being parsed while relative text is read only up to a query or fragment.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "audit/images/image_audit.h"

namespace {

TEST(ImageAudit, ExtractImageExtension) {
    struct Case {
        const char* url;
        std::optional<std::string> ext;
    };
    // The extension is the text after the last dot of the path, lowercased, and may contain
    // slashes. Candidates of seven or more bytes are rejected while ones of up to four are kept. A
    // trailing dot yields an empty string rather than no value, and dots in the host, query or
    // fragment are ignored.
    const Case cases[] = {
        {"https://example.com/img/photo.PNG?size=large", "png"},
        {"https://example.com/img/photo.webp", "webp"},
        {"https://example.com/photo.jpg#frag.ment", "jpg"},
        {"https://example.com/photo.gif?v=1.23456789", "gif"},
        {"https://example.com/img/photo", std::nullopt},
        {"https://cdn.example.io/photo", std::nullopt},  // a dot in the host is not the path's
        {"https://example.com/v1.2.3/photo", std::nullopt},  // "3/photo" is too long
        {"https://example.com/a.jpeg2000", std::nullopt},
        {"https://example.com/a.tiff", "tiff"},
        {"https://example.com/a.", ""},
        {"https://example.com/a.b/cd", "b/cd"},
        {"https://example.com/a.B/C", "b/c"},
        {"img/photo.gif?v=2", "gif"},  // relative text: read up to "?" or "#"
        {"img/photo.JPEG#top", "jpeg"},
        {"img/photo?v=1.2", std::nullopt},
        {"../pics/x.y.z.Png", "png"},
        {"", std::nullopt},
        {"https://example.com/photo.t\xC3\xA9", std::nullopt},  // parsed: "t%C3%A9" is 7 bytes
        {"img/photo.t\xC3\xA9", "t\xC3\xA9"},                  // raw: 3 bytes
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.url);
        EXPECT_EQ(images::extract_image_extension(c.url), c.ext);
    }
}

TEST(ImageAudit, LegacyRasterFormats) {
    for (const char* ext : {"png", "jpg", "jpeg", "gif", "bmp", "tiff", "tif"}) {
        SCOPED_TRACE(ext);
        EXPECT_TRUE(images::is_legacy_raster_format(ext));
    }
    // The check is exact and case-sensitive, so it expects already-lowercased text: capitals, a
    // trailing space, a shortened name and unlisted formats all fail.
    for (const char* ext : {"webp", "avif", "svg", "PNG", "", "png ", "jp", "ico"}) {
        SCOPED_TRACE(ext);
        EXPECT_FALSE(images::is_legacy_raster_format(ext));
    }
}

TEST(ImageAudit, IssuesInDocumentOrder) {
    crawler::CrawledPage page;
    page.url = "https://example.com/gallery";
    // Each entry holds URL, alt text and whether dimensions are set; the trailing comments say
    // which problems each should raise.
    page.images = {
        {"https://example.com/ok.webp", "A cat", true},            // no problem: no entry
        {"https://example.com/up/photo.PNG?x=1", "Alt", true},       // legacy only
        {"https://example.com/ok2.webp", "", true},                // alt only
        {"https://example.com/all.jpg", "", false},                // all three
        {"https://example.com/pic", " \t\xC2\xA0\xE3\x80\x80", false},  // white-space alt
        {"https://example.com/dot.", "alt", false},                // empty extension
        {"https://example.com/a.b/cd", "alt", false},
        {"https://example.com/i.svg", "Logo", false},
    };
    struct Expected {
        std::string image_url;
        std::string format;
        std::string recommendation;
        bool legacy, missing_alt, missing_dimensions;
    };
    // format is the extension uppercased, or IMG when none is found, and empty for an empty
    // extension. recommendation joins the applicable advice with " | " in a fixed order:
    // conversion, alt text, then dimensions.
    const std::vector<Expected> expected = {
        {"https://example.com/up/photo.PNG?x=1", "PNG", "Convert .png to .webp", true, false,
         false},
        {"https://example.com/ok2.webp", "WEBP", "Add alt text", false, true, false},
        {"https://example.com/all.jpg", "JPG",
         "Convert .jpg to .webp | Add alt text | Set width/height (CLS)", true, true, true},
        {"https://example.com/pic", "IMG", "Add alt text | Set width/height (CLS)", false, true,
         true},
        {"https://example.com/dot.", "", "Set width/height (CLS)", false, false, true},
        {"https://example.com/a.b/cd", "B/CD", "Set width/height (CLS)", false, false, true},
        {"https://example.com/i.svg", "SVG", "Set width/height (CLS)", false, false, true},
    };

    const auto issues = images::audit_page_images(page);
    ASSERT_EQ(issues.size(), expected.size());
    for (std::size_t i = 0; i < issues.size(); ++i) {
        SCOPED_TRACE(expected[i].image_url);
        EXPECT_EQ(issues[i].page_url, page.url);
        EXPECT_EQ(issues[i].image_url, expected[i].image_url);
        EXPECT_EQ(issues[i].format, expected[i].format);
        EXPECT_EQ(issues[i].recommendation, expected[i].recommendation);
        EXPECT_EQ(issues[i].legacy_format, expected[i].legacy);
        EXPECT_EQ(issues[i].missing_alt, expected[i].missing_alt);
        EXPECT_EQ(issues[i].missing_dimensions, expected[i].missing_dimensions);
    }

    // A page without images yields no issues.
    page.images.clear();
    EXPECT_TRUE(images::audit_page_images(page).empty());
}

}  // namespace
