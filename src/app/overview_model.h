#pragma once
// What the overview dashboard shows, computed from the application state
// without drawing: the health score and its colour band, the counts of the
// metric cards, the robots and security pills, the audit progress and the
// shortcut targets. The dashboard draws these every frame and keeps nothing.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/colour.h"
#include "audit/rows.h"

namespace app {

// The status-pill palettes the dashboard uses; the drawing maps each to its
// text-on-fill colours.
enum class PillTone : std::uint8_t { Green, Amber, Red, Blue };

struct PillSpec {
    std::string text;
    PillTone tone = PillTone::Green;
    friend bool operator==(const PillSpec&, const PillSpec&) = default;
};

// The pills of the robots and security card, left to right: robots.txt,
// the sitemap directive (only when robots.txt was found), HTTPS (decided on
// the URL field alone).
std::vector<PillSpec> robots_security_pills(const crawler::RobotsAudit& robots,
                                            std::string_view url_input,
                                            std::uint64_t pages_done);

// #16A34A from 80, #D97706 from 50, else #DC2626.
Colour health_score_colour(std::uint8_t score);

// "Critical: {}" red, "Warnings: {}" amber, "Notices: {}" blue.
std::array<PillSpec, 3> health_pills(const audit::HealthSummary& health);

struct OverviewFigures {
    audit::HealthSummary health;
    std::uint64_t meta_issues = 0;    // meta rows with an issue
    std::uint64_t onpage_issues = 0;  // on-page rows with an issue
    std::uint64_t issues_found = 0;   // broken + meta + on-page + image issues
};

// One pass over each list of the current results.
OverviewFigures overview_figures(const CrawlmereApp& app);

struct KpiCardSpec {
    std::string_view title;
    std::string value;
    Colour fill = 0;
    Colour border = 0;
    Colour accent = 0;
    std::string_view icon;
};

// The six metric cards, in column order.
std::array<KpiCardSpec, 6> kpi_cards(const CrawlmereApp& app, const OverviewFigures& figures);

struct QuickAction {
    std::string_view label;  // "\n" splits it over two lines
    std::string_view image;
    Tab tab;
};

// The eight quick-action tiles, in column order.
const std::array<QuickAction, 8>& quick_actions();

// The progress circle's fraction: while scanning the scan's fraction
// (scan_progress_fraction, shared with the top bar's progress bar), at most
// 0.95; otherwise 1 once a fetch has finished, else 0.
float audit_fraction(bool is_scanning, std::uint64_t pages_done, std::uint64_t pending,
                     std::uint64_t max_pages);

struct ArcPoint {
    float x = 0;
    float y = 0;
};

// The circle's labels and arc for fraction f (clamped to 0..1).
struct ProgressCircle {
    std::string percent;  // "95%"
    std::string_view caption;  // "Complete" from 0.99, else "Scanning"
    Colour arc_colour = 0;     // green from 0.99, else blue
    // Points of the open arc relative to the centre, clockwise from the top
    // (y grows downward); empty when f is 0. At most 61.
    std::vector<ArcPoint> arc;
};

inline constexpr float kProgressRadius = 46.0f;

ProgressCircle progress_circle(float f);

struct ProgressStep {
    std::string_view text;
    bool done = false;
};

// "Scanning Website Pages...", "Analyzing SEO & Course Rules...",
// "Generating Sitemap & Reports...".
std::array<ProgressStep, 3> progress_steps(const CrawlmereApp& app);

// "View Report >": the broken-links tab when there is a broken link, else
// Title & Meta.
Tab view_report_tab(const CrawlmereApp& app);

// Red while issues were found, else green.
Colour issues_found_colour(std::uint64_t issues_found);

}  // namespace app
