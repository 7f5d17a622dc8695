/*
 * Fixed content of the utility pages, held as constexpr views of string literals, so each text
 * lives for the whole program and the pages draw it without copying. The guide is a fixed-size
 * array of title and text pairs; the other pages use one constant per piece of content.
 */
#pragma once
// The static texts and addresses of the utility window's three pages: the
// audit guide, the update status and the about page. Nothing is fetched:
// the update page always reports the version built in.

#include <array>
#include <string_view>

namespace app {

// The product's own web addresses (the same site as the bot's information page).
inline constexpr std::string_view kProductSiteAddress = "https://orvane.example/crawlmere";
// Linked from the guide page; the update and about pages link kProductSiteAddress instead.
inline constexpr std::string_view kDocumentationAddress = "https://orvane.example/crawlmere/docs";

struct GuideEntry {
    std::string_view title;
    std::string_view text;
};

// The size must match the entries: more initializers do not compile, and fewer would leave empty
// entries that the guide still lays out and draws.
inline constexpr std::array<GuideEntry, 6> kAuditGuide = {{
    {"Site Crawl & Max Pages",
     "Enter any website URL, choose Max Pages (25 to Unlimited), and enable 'Check external links' "
     "if needed."},
    {"Redirects, Chains & Loops",
     "Traces 301/302/307/308 chains up to 8 hops and flags redirect loops automatically."},
    {"Title, Meta & Social/OG Preview",
     "Click any Page URL in Title & Meta Audit to preview Google SERP + Open Graph / X social share "
     "cards side by side."},
    {"On-Page & Canonical Conflicts",
     "Checks H1 count, heading hierarchy, thin pages, mixed content, Schema.org JSON-LD, and "
     "canonicals pointing to 404/redirect/noindex."},
    {"Live robots.txt & sitemap.xml",
     "Cross-checks your live robots.txt and sitemap.xml against crawled pages, plus generates a "
     "clean XML sitemap."},
    {"Exports (Excel, CSV & Executive PDF)",
     "Export full multi-sheet Excel workbooks, tab-level CSV/PDFs, or an Executive SEO Audit PDF "
     "from Overview."},
}};

inline constexpr std::string_view kGuideHeading = "Quick Audit Guide";
inline constexpr std::string_view kDocumentationLinkLabel = "Visit orvane.example Documentation";

// The version number appears separately in this heading, in the pill and in kAboutVersion, so
// changing it means editing all three.
inline constexpr std::string_view kUpdatesHeading = "Orvane Crawlmere v1.0.0";
inline constexpr std::string_view kUpdatesPill = "You are running the latest version (v1.0.0)";
// Adjacent literals join into one text; the newline puts the channel line above the list of
// features.
inline constexpr std::string_view kUpdatesNotes =
    "Release Channel: Stable (Desktop Windows)\n"
    "Includes: 8x Parallel Crawler, Redirect Chain Tracer, Canonical Conflict Audit, Open Graph "
    "Preview, Live robots.txt & Sitemap Cross-Check, and Executive PDF Reports.";
inline constexpr std::string_view kReleasesLinkLabel = "Check Releases on orvane.example";

inline constexpr std::string_view kAboutHeading = "Orvane Crawlmere";
inline constexpr std::string_view kAboutVersion =
    "Version 1.0.0  \xE2\x80\xA2  Optimize \xE2\x80\xA2 Rank \xE2\x80\xA2 Grow";
inline constexpr std::string_view kAboutDescription =
    "A fast, native desktop Technical SEO Crawler & Website Auditor built for site owners, course "
    "creators, WordPress sites, and agencies.";
inline constexpr std::string_view kAboutNotice = "\xC2\xA9 2025 Orvane. All rights reserved.";

}  // namespace app
