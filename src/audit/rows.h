/*
 * Plain data rows and status enumerations shared by the audits, with display labels. Each
 * enumeration's numeric values index its label table. Every label function maps an out-of-range
 * value to some label, either by masking the index with 3 or by falling back to a fixed entry.
 * Defaults describe a row before any audit fills it: statuses start at Missing or Info, and flags
 * start false.
 */
#pragma once
// Audit row types and their status enumerations with display labels. The
// per-page audits make these rows; the site-wide passes update them; the
// views and the exports read them.
//
// The audit module's namespaces: audit (per-page audits in audit.h, site-wide
// passes in site_audits.h) and its units audit::images (images/),
// audit::wordpress (wordpress/) and audit::sitemap (sitemap/).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace audit {

// Values follow the order of the label table below.
enum class LengthStatus : std::uint8_t { Missing = 0, TooShort = 1, TooLong = 2, Ok = 3 };

inline std::string_view label(LengthStatus s) {
    static constexpr std::array<std::string_view, 4> kLabels = {"Missing", "Too Short", "Too Long",
                                                                "OK"};
    // Masking with 3 means any stored byte picks one of the four labels; a raw 5 shows "Too
    // Short".
    return kLabels[static_cast<std::size_t>(s) & 3];
}

// Value order must match kLabels in the label function below.
enum class CanonicalStatus : std::uint8_t {
    ValidSelf = 0,
    Missing = 1,
    Mismatched = 2,
    PointsToRedirect = 3,
    PointsToError = 4,
    PointsToNoindex = 5,
};

inline std::string_view label(CanonicalStatus s) {
    static constexpr std::array<std::string_view, 6> kLabels = {
        "Valid (Self)",       "Missing",
        "Mismatched",         "Points to Redirect",
        "Points to 404/Error", "Points to Noindex"};
    const auto i = static_cast<std::size_t>(s);
    // Values beyond PointsToNoindex show as "Missing".
    return i < kLabels.size() ? kLabels[i] : kLabels[1];
}

struct MetaAuditRow {
    std::string url;
    std::string title;
    std::string meta_description;
    std::string og_title;
    std::string og_description;
    std::string og_image;
    std::string twitter_card;
    std::uint64_t title_chars = 0;
    std::uint64_t title_words = 0;
    std::uint64_t desc_chars = 0;
    std::uint64_t desc_words = 0;
    bool dup_title = false;
    bool dup_desc = false;
    LengthStatus title_status = LengthStatus::Missing;
    LengthStatus desc_status = LengthStatus::Missing;

    // Missing counts as an issue too, since it is not Ok.
    bool has_issue() const {
        return title_status != LengthStatus::Ok || desc_status != LengthStatus::Ok || dup_title ||
               dup_desc;
    }
    // Only the three Open Graph fields are checked; twitter_card plays no part.
    bool og_incomplete() const {
        return og_title.empty() || og_description.empty() || og_image.empty();
    }
};

struct OnPageAuditRow {
    std::string url;
    std::string canonical;
    // Empty unless reconcile_duplicate_content names the first page with the same fingerprint and
    // a different URL.
    std::string duplicate_of;
    std::vector<std::string> schema_types;
    std::vector<std::string> schema_errors;
    std::vector<std::string> hreflang_issues;
    std::uint64_t h1_count = 0;
    std::uint64_t word_count = 0;
    std::uint64_t mixed_content_count = 0;
    std::uint64_t hreflang_count = 0;
    std::uint64_t generic_anchor_count = 0;
    std::uint64_t inlinks = 0;
    bool heading_skip = false;
    bool noindex = false;
    bool thin = false;
    bool dup_content = false;
    bool is_http = false;
    // audit_page_onpage always overwrites this; site-wide passes may then change it again.
    CanonicalStatus canonical_status = CanonicalStatus::Missing;

    // Defined with the on-page audit.
    bool has_issue() const;
};

struct SpeedUrlAuditRow {
    std::string url;
    std::vector<std::string> url_issues;
    std::uint64_t response_ms = 0;
    double html_size_kb = 0.0;
    std::uint64_t inlinks = 0;
    std::uint64_t outlinks = 0;
    std::uint64_t depth = 0;
    std::uint64_t render_blocking_scripts = 0;
    std::uint64_t images_not_lazy = 0;
    bool slow = false;
    bool heavy = false;
    bool orphan = false;
    bool dead_end = false;
    bool has_viewport = false;
    bool hsts = false;
    bool x_content_type_options = false;

    // Defined with the speed and URL audit.
    bool has_issue() const;
};

struct HealthSummary {
    std::uint64_t critical = 0;
    std::uint64_t warnings = 0;
    std::uint64_t notices = 0;
    // 100 is also the result returned for an empty crawl.
    std::uint8_t score = 100;
};

}  // namespace audit

namespace audit::images {

struct ImageAuditIssue {
    std::string page_url;
    std::string image_url;
    std::string format;
    std::string recommendation;
    bool legacy_format = false;
    bool missing_alt = false;
    bool missing_dimensions = false;
};

}  // namespace audit::images

namespace audit::wordpress {

enum class WpCheckStatus : std::uint8_t { Ok = 0, Warning = 1, Critical = 2, Info = 3 };

inline std::string_view label(WpCheckStatus s) {
    static constexpr std::array<std::string_view, 4> kLabels = {"OK", "Warning", "Critical",
                                                                "Info"};
    // Masking with 3 covers all four values and maps any other byte to one of them.
    return kLabels[static_cast<std::size_t>(s) & 3];
}

struct WpCheckItem {
    std::string check;
    // Info is the status until a check decides otherwise.
    WpCheckStatus status = WpCheckStatus::Info;
    std::string details;
    std::string recommendation;
};

}  // namespace audit::wordpress

namespace audit::sitemap {

enum class SitemapIssueKind : std::uint8_t {
    MissingFromSitemap = 0,
    BrokenInSitemap = 1,
    RedirectInSitemap = 2,
    NoindexInSitemap = 3,
    BlockedByRobots = 4,
};

inline std::string_view label(SitemapIssueKind k) {
    static constexpr std::array<std::string_view, 5> kLabels = {
        "Missing from Live Sitemap", "Broken in Live Sitemap", "Redirect in Live Sitemap",
        "Noindex in Live Sitemap", "Blocked by robots.txt"};
    const auto i = static_cast<std::size_t>(k);
    // Out-of-range kinds show the first label.
    return i < kLabels.size() ? kLabels[i] : kLabels[0];
}

struct SitemapCrossCheckItem {
    std::string url;
    std::string message;
    SitemapIssueKind kind = SitemapIssueKind::MissingFromSitemap;
};

}  // namespace audit::sitemap

// Short names for the unit namespaces, usable everywhere: the operations
// read as their units call them (sitemap::generate_sitemap_xml,
// images::audit_page_images, wordpress::build_wp_audit_checks).
namespace images = audit::images;
namespace wordpress = audit::wordpress;
namespace sitemap = audit::sitemap;
