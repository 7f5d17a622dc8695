/*
 * Computes the comparison figures without drawing: count deltas turned into coloured cards, a set
 * difference of broken URLs, and the snapshot record of the current scan. save_current_snapshot
 * ties these to the state. It builds a snapshot from the current results and writes it with
 * write_snapshot_file. Only on success does it put the snapshot at the front of snapshots and
 * point compare_index at it.
 */
#include "app/compare_model.h"

#include <algorithm>
#include <chrono>
#include <unordered_set>

#include "app/status_text.h"
#include "audit/site_audits.h"
#include "crawler/url.h"

namespace app {

namespace {

constexpr Colour kNoChange = 0x64748B;
constexpr Colour kBetter = 0x166534;
constexpr Colour kWorse = 0xDC2626;

CompareCard make_card(std::string_view title, std::uint64_t saved, std::uint64_t current,
                      bool better_when_higher) {
    CompareCard card;
    card.title = title;
    card.values = std::to_string(saved) + " -> " + std::to_string(current);
    const CountDelta d = count_delta(saved, current);
    // Equal counts give a grey "No change" with no sign.
    if (d.magnitude == 0) {
        card.change = "No change";
        card.change_colour = kNoChange;
        return card;
    }
    // Example: saved 72, current 85 gives "+13". For Health Score, better_when_higher is true, so
    // false != true is true and the colour is green. For a count that is better when lower, false
    // != false is false, so the colour is red.
    card.change = (d.negative ? "-" : "+") + std::to_string(d.magnitude);
    card.change_colour = (d.negative != better_when_higher) ? kBetter : kWorse;
    return card;
}

}  // namespace

CountDelta count_delta(std::uint64_t saved, std::uint64_t current) {
    // Only the subtraction that cannot underflow is done. Example: saved 10, current 4 gives
    // {true, 6}.
    if (current >= saved) return {false, current - saved};
    return {true, saved - current};
}

std::array<CompareCard, 4> compare_cards(const AuditSnapshot& s, std::uint8_t current_score,
                                         std::uint64_t current_broken,
                                         std::uint64_t current_meta_issues,
                                         std::uint64_t current_image_issues) {
    return {make_card("Health Score", s.health_score, current_score, true),
            make_card("404 / Broken", s.broken_count, current_broken, false),
            make_card("Meta Issues", s.meta_issues, current_meta_issues, false),
            make_card("Image Issues", s.image_issues, current_image_issues, false)};
}

BrokenUrlDiff broken_url_diff(std::span<const crawler::BrokenLink> current,
                              std::span<const std::string> saved_urls) {
    // The sets hold views into the strings of current and saved_urls, so those must outlive this
    // call. The sets also merge duplicates, so each distinct URL counts once.
    std::unordered_set<std::string_view> now;
    for (const auto& b : current) now.insert(b.url);
    std::unordered_set<std::string_view> before(saved_urls.begin(), saved_urls.end());
    BrokenUrlDiff d;
    // Example: saved {a, b} and current {b, c, c} give fixed 1 (a) and added 1 (c).
    for (std::string_view u : before) d.fixed += now.count(u) == 0;
    for (std::string_view u : now) d.added += before.count(u) == 0;
    return d;
}

PillColoursSpec new_404s_colours(std::uint64_t added) {
    if (added > 0) return {0x991B1B, 0xFEE2E2};
    return {0x64748B, 0xF1F5F9};
}

AuditSnapshot snapshot_of_current_scan(const CrawlmereApp& a, std::int64_t unix_seconds) {
    const auto health = audit::compute_health_score(a.pages.size(), a.robots_audit, a.broken_links,
                                                    a.meta_rows, a.onpage_rows, a.speed_rows,
                                                    a.image_issues);
    std::string host = a.url_input;
    // When scan_url fails to parse or has no host, host stays as the URL field text.
    if (auto url = crawler::Url::parse(a.scan_url); url.ok() && url.value().host())
        host = std::string(*url.value().host());

    AuditSnapshot s;
    // A time before the epoch is clamped to 0 before it is turned into an id.
    s.id = snapshot_id_for(std::max<std::int64_t>(unix_seconds, 0));
    s.label = host + " \xE2\x80\x94 Score " + std::to_string(health.score) + "/100 (" +
              std::to_string(a.pages.size()) + " pages)";
    // The stored URL is the URL field text, not scan_url, so the two may differ if the field was
    // edited after the scan started.
    s.url = a.url_input;
    s.health_score = health.score;
    s.pages_crawled = a.pages.size();
    s.broken_count = a.broken_links.size();
    s.redirect_count = a.redirects.size();
    s.meta_issues = meta_issue_count(a);
    s.image_issues = a.image_issues.size();
    s.broken_urls.reserve(a.broken_links.size());
    for (const auto& b : a.broken_links) s.broken_urls.push_back(b.url);
    return s;
}

std::string snapshot_save_failed_status(std::string_view reason) {
    return "Could not save the snapshot: " + std::string(reason);
}

std::uint64_t clamp_compare_index(std::uint64_t index, std::size_t snapshot_count) {
    return index < snapshot_count ? index : 0;
}

// The save action of the comparison window's first button.
void CrawlmereApp::save_current_snapshot() {
    if (pages.empty() && broken_links.empty()) {
        status_message = std::string(kSnapshotNeedsScanStatus);
        return;
    }
    const auto now = std::chrono::system_clock::now().time_since_epoch();
    AuditSnapshot snap =
        snapshot_of_current_scan(*this, std::chrono::duration_cast<std::chrono::seconds>(now).count());
    // A failed save leaves the list and the compared snapshot as they were.
    if (auto written = write_snapshot_file(snap); !written.ok()) {
        status_message = snapshot_save_failed_status(written.error());
        return;
    }
    snapshots.insert(snapshots.begin(), std::move(snap));
    // Index 0 is the snapshot just inserted at the front, so the window compares against it next.
    compare_index = 0;
    status_message = std::string(kSnapshotSavedStatus);
}

}  // namespace app
