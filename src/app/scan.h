#pragma once
// The rules of a scan that are not drawing: how the exclusion text becomes
// patterns, which page is the start page, and the status lines the intake
// writes. Scan start, stop and the intake themselves are methods of
// CrawlmereApp (scan.cpp, intake.cpp).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr std::string_view kStoppingStatus = "Stopping scan...";
// The status after a crawl thread that ended without its final event.
inline constexpr std::string_view kCrawlEndedUnexpectedly = "Crawl ended unexpectedly.";

// The exclusion text split at every ",", each piece trimmed of white space,
// empty pieces dropped; order and case kept.
std::vector<std::string> split_exclusions(std::string_view text);

// The page is the scan's start page: equal after every trailing "/" is
// removed from both, ignoring ASCII letter case; nothing else is ignored.
bool is_start_page(std::string_view url, std::string_view scan_url);

// "Crawling (8x parallel)... 12/100 | Queue: 30 | OK: 11 | Redirects: 1 |
// Broken: 0", with "All" as the limit of an unlimited scan.
std::string crawling_line(std::uint64_t pages_done, std::uint64_t max_pages, std::uint64_t pending,
                          std::uint64_t ok_count, std::uint64_t redirect_count,
                          std::uint64_t error_count);

}  // namespace app
