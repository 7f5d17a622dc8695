#pragma once
// Saved scan summaries: one "snap_<seconds>.orvane" text file each, in the
// "snapshots" folder of the application-data folder. Written when the user
// saves one, read once at start-up, never edited or deleted.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/result.h"

namespace app {

struct AuditSnapshot {
    std::string id;  // file name without ".orvane"
    std::string label;
    std::string url;
    std::uint8_t health_score = 0;
    std::uint64_t pages_crawled = 0;
    std::uint64_t broken_count = 0;
    std::uint64_t redirect_count = 0;
    std::uint64_t meta_issues = 0;
    std::uint64_t image_issues = 0;
    std::vector<std::string> broken_urls;

    friend bool operator==(const AuditSnapshot&, const AuditSnapshot&) = default;
};

inline constexpr std::string_view kSnapshotExtension = "orvane";

// "snap_" followed by the Unix time in seconds.
std::string snapshot_id_for(std::int64_t unix_seconds);

// The file text: eight key=value lines, then one "broken_url=" line per
// broken URL; LF after every line. Inside values, line feeds and carriage
// returns become spaces (the reader drops a carriage return before a line
// feed, so one left at a value's end would vanish) and invalid UTF-8 becomes
// U+FFFD (the reader skips files that are not UTF-8): whatever a snapshot
// holds, its file reads back.
std::string snapshot_file_text(const AuditSnapshot& snapshot);

// Reads a file's text into a snapshot with the given id. None when the file
// has no "url" line or its last one is empty.
std::optional<AuditSnapshot> parse_snapshot(std::string id, std::string_view text);

// Writes the snapshot's file whole or not at all. The failure message is the
// reason ("no application-data folder", or the system's error text). An
// existing snapshot file is never replaced: when the id is taken (two saves in
// the same second), the id becomes "<id>_2", "<id>_3", ... and the snapshot
// carries the id it was written under.
common::Status write_snapshot_file(AuditSnapshot& snapshot);

// Every readable snapshot of the folder, largest id first (stable). Only
// regular files up to 16 MiB named "*.orvane" are read.
std::vector<AuditSnapshot> load_snapshots();

}  // namespace app
