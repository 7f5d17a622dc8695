#pragma once
// What the comparison window shows, computed without drawing: the four
// before-and-after cards, the fixed and new broken-URL counts, and the
// snapshot that "Save Current Scan Snapshot" builds from the current scan.
// Snapshot texts come from disk and may have been edited by hand: they are
// shown as plain text only.

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_state.h"
#include "app/colour.h"
#include "app/snapshots.h"

namespace app {

// current - saved, exactly: the counts are unsigned 64-bit, so the
// difference is kept as a sign and a magnitude and never wraps.
struct CountDelta {
    bool negative = false;
    std::uint64_t magnitude = 0;
    friend bool operator==(const CountDelta&, const CountDelta&) = default;
};
CountDelta count_delta(std::uint64_t saved, std::uint64_t current);

struct CompareCard {
    std::string_view title;
    std::string values;       // "{saved} -> {current}"
    std::string change;       // "No change", "+13", "-6"
    Colour change_colour = 0;  // grey without change, green when better, red when worse
};

// The four cards, left to right: "Health Score" (better when it rises), then
// "404 / Broken", "Meta Issues" and "Image Issues" (better when they fall).
// The broken card uses the snapshot's broken_count, not its URL list.
std::array<CompareCard, 4> compare_cards(const AuditSnapshot& saved, std::uint8_t current_score,
                                         std::uint64_t current_broken,
                                         std::uint64_t current_meta_issues,
                                         std::uint64_t current_image_issues);

struct BrokenUrlDiff {
    std::uint64_t fixed = 0;  // distinct saved URLs no longer broken
    std::uint64_t added = 0;  // distinct current URLs not broken before
    friend bool operator==(const BrokenUrlDiff&, const BrokenUrlDiff&) = default;
};

// Exact byte comparison of the URL texts; duplicates count once.
BrokenUrlDiff broken_url_diff(std::span<const crawler::BrokenLink> current,
                              std::span<const std::string> saved_urls);

struct PillColoursSpec {
    Colour text = 0;
    Colour fill = 0;
};
// "New 404s": red while there are new ones, grey at 0.
PillColoursSpec new_404s_colours(std::uint64_t added);

// The snapshot of the current scan saved at unix_seconds: label
// "{host} — Score {score}/100 ({pages} pages)", where host is the host of
// scan_url, or the URL field's text when scan_url has none.
AuditSnapshot snapshot_of_current_scan(const CrawlmereApp& app, std::int64_t unix_seconds);

inline constexpr std::string_view kSnapshotSavedStatus = "Saved audit snapshot for comparison.";
inline constexpr std::string_view kSnapshotNeedsScanStatus =
    "Run a scan first before saving a snapshot.";
// "Could not save the snapshot: {reason}".
std::string snapshot_save_failed_status(std::string_view reason);

// The snapshot the window compares against: compare_index, reset to 0 when
// it points past the end. Call only with snapshots.
std::uint64_t clamp_compare_index(std::uint64_t index, std::size_t snapshot_count);

}  // namespace app
