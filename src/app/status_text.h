#pragma once
// The numbers and texts the window shows about a scan, computed without any
// drawing: the status bar's size and time, the progress fraction, the page
// limit choices and the sidebar's issue counts. Numbers are written the same
// way whatever the process locale.

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/app_state.h"

namespace app {

// "512.0 KB" below 1 MiB (bytes / 1024, one decimal), else "1.50 MB"
// (bytes / 1048576, two decimals).
std::string format_total_size(std::uint64_t bytes);

// "HH:MM:SS" of the seconds rounded to the nearest whole second (halves away
// from zero); hours are not capped. Negative and NaN give "00:00:00"; a value
// beyond 64 bits counts as the largest 64-bit number of seconds.
std::string format_scan_time(double seconds);

// Seconds from start to now (whole seconds plus nanoseconds / 1e9).
double elapsed_seconds(std::chrono::steady_clock::time_point start,
                       std::chrono::steady_clock::time_point now);

// The scan's done fraction in 0..1, in 32-bit floats: unlimited scans
// divide by what is known so far (done + pending) and stop at 0.99; limited
// ones divide by the limit and stop at 1.
float scan_progress_fraction(std::uint64_t pages_done, std::uint64_t pending,
                             std::uint64_t max_pages);

// The "Max Pages" drop-down, in list order.
struct PageLimitChoice {
    std::string_view label;
    std::uint64_t value;
};
inline constexpr std::array<PageLimitChoice, 10> kPageLimitChoices = {{
    {"25", 25},
    {"50", 50},
    {"100", 100},
    {"250", 250},
    {"500", 500},
    {"1000", 1000},
    {"2500", 2500},
    {"5000", 5000},
    {"10000", 10000},
    {"Unlimited (All)", kUnlimitedPages},
}};

// The closed drop-down's text: "Unlimited" for no limit, else the number.
std::string page_limit_label(std::uint64_t max_pages);

// The count a sidebar entry shows for its tab (none for Overview and
// Sitemap), over the whole lists with the rows' own issue predicates.
std::optional<std::uint64_t> sidebar_badge(const CrawlmereApp& app, Tab tab);

// sidebar_badge with the counts over every row kept between frames until the
// results change (app/tab_cache.h): the sidebar is drawn in every frame.
std::optional<std::uint64_t> kept_sidebar_badge(CrawlmereApp& app, Tab tab);

// Title and meta rows with an issue, counted the way every caller counts them.
std::uint64_t meta_issue_count(const CrawlmereApp& app);

// The part of a one-line text worth drawing: its first kMaxDrawnLineChars
// code points. That is wider than any screen; the toolkit walks, and reserves
// vertices for, every glyph of a line it draws, visible or not, so a crawled
// URL of megabytes would cost that much every frame.
inline constexpr std::size_t kMaxDrawnLineChars = 2000;
std::string_view drawable_line(std::string_view text);

}  // namespace app
