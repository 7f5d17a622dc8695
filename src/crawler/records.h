#pragma once
// The records that leave the crawl engine and the settings that enter it.
// Plain values; texts are UTF-8; lists keep the order the crawl produced.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

namespace crawler {

enum class UserAgentPreset : std::uint8_t {
    ChromeDesktop = 0,
    GooglebotDesktop = 1,
    GooglebotMobile = 2,
    OrvaneBot = 3,
};

inline constexpr std::size_t kUserAgentPresetCount = 4;

inline constexpr std::array<std::string_view, kUserAgentPresetCount> kUserAgentLabels = {
    "Chrome Desktop",
    "Googlebot Desktop",
    "Googlebot Mobile",
    "OrvaneBot (Crawlmere)",
};

inline constexpr std::array<std::string_view, kUserAgentPresetCount> kUserAgentStrings = {
    "Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36 (KHTML, like Gecko) "
    "Chrome/131.0.0.0 Safari/537.36",
    "Mozilla/5.0 (compatible; Googlebot/2.1; +http://www.google.com/bot.html)",
    "Mozilla/5.0 (Linux; Android 6.0.1; Nexus 5X Build/MMB29P) AppleWebKit/537.36 (KHTML, like "
    "Gecko) Chrome/131.0.0.0 Mobile Safari/537.36 (compatible; Googlebot/2.1; "
    "+http://www.google.com/bot.html)",
    "OrvaneBot/1.0 (+https://orvane.example/crawlmere/bot)",
};

inline std::string_view label(UserAgentPreset p) {
    return kUserAgentLabels[static_cast<std::size_t>(p) % kUserAgentPresetCount];
}
inline std::string_view user_agent_string(UserAgentPreset p) {
    return kUserAgentStrings[static_cast<std::size_t>(p) % kUserAgentPresetCount];
}

// Request headers and limits shared by both HTTP clients of a crawl.
inline constexpr std::string_view kAcceptHeader =
    "text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8";
inline constexpr std::string_view kAcceptLanguageHeader = "en-US,en;q=0.9";
inline constexpr long kRequestTimeoutMs = 12'000;
// Page client: a 3xx response is returned unchanged.
inline constexpr long kPageClientMaxRedirects = 0;
// Discovery client (robots.txt, live sitemaps): follows up to five.
inline constexpr long kDiscoveryClientMaxRedirects = 5;
// Decoded body limits.
inline constexpr std::size_t kMaxPageBodyBytes = 32u << 20;
inline constexpr std::size_t kMaxRobotsBodyBytes = 500u << 10;
inline constexpr std::size_t kMaxSitemapBodyBytes = 50u << 20;

struct CrawlConfig {
    std::vector<std::string> exclude_patterns;
    std::uint64_t delay_ms = 0;
    UserAgentPreset user_agent = UserAgentPreset::ChromeDesktop;
};

struct ImageInfo {
    std::string src;
    std::string alt;
    bool has_dimensions = false;

    friend bool operator==(const ImageInfo&, const ImageInfo&) = default;
};

// What a page's own HTML says, as page extraction finds it. Page extraction
// (PageExtract) and the crawl's page record (CrawledPage) both are one, so
// the facts pass from one to the other in a single move.
struct PageFacts {
    std::string title;
    std::string meta_description;
    std::string og_title;
    std::string og_description;
    std::string og_image;
    std::string twitter_card;
    std::vector<std::string> mixed_content;
    std::vector<std::string> schema_types;
    std::vector<std::string> schema_errors;
    std::vector<std::pair<std::string, std::string>> hreflang;  // (language code, target URL)
    std::vector<std::string> generic_anchors;
    std::vector<ImageInfo> images;
    std::optional<std::string> canonical;
    std::uint64_t h1_count = 0;
    std::uint64_t word_count = 0;
    std::uint64_t content_hash = 0;
    std::uint64_t render_blocking_scripts = 0;
    std::uint64_t images_not_lazy = 0;
    bool heading_skip = false;
    bool noindex = false;
    bool has_viewport = false;
};

// One crawled page of the site: its facts plus what the fetch and the crawl
// around it learned.
struct CrawledPage : PageFacts {
    std::string url;
    std::uint64_t response_ms = 0;
    std::uint64_t size = 0;
    std::uint64_t internal_links = 0;
    std::uint64_t inlinks = 0;
    std::uint64_t depth = 0;
    std::uint16_t status = 0;
    bool hsts = false;
    bool x_content_type_options = false;
};

struct BrokenLink {
    std::string url;
    std::string status;
    std::string found_on;

    friend bool operator==(const BrokenLink&, const BrokenLink&) = default;
};

struct RedirectLink {
    std::string requested;
    std::string final_url;
    std::string found_on;
    std::string chain;
    std::uint64_t hops = 0;
    bool is_loop = false;

    friend bool operator==(const RedirectLink&, const RedirectLink&) = default;
};

struct RobotsAudit {
    std::string content;
    std::vector<std::string> sitemaps;
    std::vector<std::string> disallow_rules;
    bool found = false;
    bool disallow_all = false;
    bool has_sitemap_directive = false;
    // The Allow values of the applying groups, same rules as disallow_rules;
    // longest match against the Disallow values decides what is blocked.
    std::vector<std::string> allow_rules;
};

// What the crawl learned about WordPress on the site: the first version and
// SEO plug-in any page showed, the first cache header, and the end-phase
// probes of the WordPress endpoints.
struct WordPressSiteSignals {
    std::optional<std::string> wp_version;
    std::optional<std::string> seo_plugin;
    std::optional<std::string> cache_header;  // "{name}: {value}"
    bool is_wordpress = false;
    bool sitemap_index_ok = false;
    bool wp_sitemap_ok = false;
    bool xmlrpc_reachable = false;
};

// Crawl events, in variant order.
namespace event {
struct Robots {
    RobotsAudit robots;
};
struct LiveSitemapUrls {
    std::vector<std::string> urls;
};
struct Progress {
    std::string current_url;
    std::uint64_t pages_done = 0;
    std::uint64_t pending = 0;
    std::uint64_t ok_count = 0;
    std::uint64_t redirect_count = 0;
    std::uint64_t error_count = 0;
};
struct Page {
    CrawledPage page;
};
struct BrokenLink {
    crawler::BrokenLink link;
};
struct Redirect {
    RedirectLink redirect;
};
struct InlinkCounts {
    std::unordered_map<std::string, std::uint64_t> counts;
};
struct WordPressInfo {
    WordPressSiteSignals signals;
};
struct Finished {
    std::uint64_t pages_done = 0;
    bool stopped = false;
};
struct Error {
    std::string message;
};
}  // namespace event

using CrawlEvent = std::variant<event::Robots, event::LiveSitemapUrls, event::Progress, event::Page,
                                event::BrokenLink, event::Redirect, event::InlinkCounts,
                                event::WordPressInfo, event::Finished, event::Error>;

}  // namespace crawler
