/*
 * Checks each image of one crawled page for a legacy raster format, blank alt text and missing
 * width/height, and builds one issue per image that fails any check. The extension comes from the
 * parsed URL path, or from the raw text cut at "?" or "#" when parsing fails. It is lower-cased
 * before the fixed format list is searched. The recommendation joins one fixed phrase per failed
 * check.
 */
#include "audit/images/image_audit.h"

#include <array>

#include "common/text.h"
#include "crawler/url.h"

namespace audit::images {

namespace {

// Text after the last dot that is longer than this is treated as no extension, e.g.
// "/file.backup".
constexpr std::size_t kMaxExtensionBytes = 5;

constexpr std::array<std::string_view, 7> kLegacyRasterFormats = {"png", "jpg", "jpeg", "gif",
                                                                 "bmp", "tiff", "tif"};

constexpr std::string_view kSeparator = " | ";
constexpr std::string_view kAddAlt = "Add alt text";
constexpr std::string_view kSetDimensions = "Set width/height (CLS)";

std::optional<std::string> extension_of_path(std::string_view path) {
    const std::size_t dot = path.rfind('.');
    if (dot == std::string_view::npos) return std::nullopt;
    const std::string_view piece = path.substr(dot + 1);
    if (piece.size() > kMaxExtensionBytes) return std::nullopt;
    // At most five bytes: stays inside the string's own buffer.
    std::string ext(piece);
    text::ascii_lower_in_place(ext);
    return ext;
}

std::string ascii_upper(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
    return out;
}

// Phrases always come in the order format, alt, dimensions. A PNG that also lacks alt text gives
// "Convert .png to .webp | Add alt text".
std::string recommendation_for(std::string_view ext, bool legacy, bool missing_alt,
                               bool missing_dimensions) {
    std::string out;
    out.reserve(64);
    if (legacy) out.append("Convert .").append(ext).append(" to .webp");
    if (missing_alt) {
        if (!out.empty()) out.append(kSeparator);
        out.append(kAddAlt);
    }
    if (missing_dimensions) {
        if (!out.empty()) out.append(kSeparator);
        out.append(kSetDimensions);
    }
    return out;
}

}  // namespace

std::optional<std::string> extract_image_extension(std::string_view image_url) {
    // A text without any "." has no extension however it parses: the parser
    // never adds a dot to a path.
    if (image_url.find('.') == std::string_view::npos) return std::nullopt;
    const auto parsed = crawler::Url::parse(image_url);
    if (parsed) return extension_of_path(parsed.value().path());
    // The text is cut before any query or fragment, so "a/img.png?v=1.2" yields "png" and not a
    // dot taken from the query.
    return extension_of_path(image_url.substr(0, image_url.find_first_of("?#")));
}

bool is_legacy_raster_format(std::string_view extension) {
    for (std::string_view legacy : kLegacyRasterFormats)
        if (extension == legacy) return true;
    return false;
}

std::vector<ImageAuditIssue> audit_page_images(const crawler::CrawledPage& page) {
    std::vector<ImageAuditIssue> issues;
    for (const crawler::ImageInfo& image : page.images) {
        // Alt text made only of whitespace counts as missing.
        const bool missing_alt = text::trim_view(image.alt).empty();
        const bool missing_dimensions = !image.has_dimensions;
        const auto ext = extract_image_extension(image.src);
        const bool legacy = ext && is_legacy_raster_format(*ext);
        if (!legacy && !missing_alt && !missing_dimensions) continue;

        ImageAuditIssue issue;
        issue.page_url = page.url;
        issue.image_url = image.src;
        // With no extension, legacy is false, so the empty view passed below never reaches the
        // "Convert" phrase.
        issue.format = ext ? ascii_upper(*ext) : std::string("IMG");
        issue.recommendation =
            recommendation_for(ext ? std::string_view(*ext) : std::string_view(), legacy,
                               missing_alt, missing_dimensions);
        issue.legacy_format = legacy;
        issue.missing_alt = missing_alt;
        issue.missing_dimensions = missing_dimensions;
        issues.push_back(std::move(issue));
    }
    return issues;
}

}  // namespace audit::images
