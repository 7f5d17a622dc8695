#include "app/snapshots.h"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <limits>
#include <system_error>

#include "app/app_data.h"
#include "common/files.h"
#include "common/text.h"

namespace app {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kFolder = "snapshots";

// One value per line, written so that the reader gets it back: no line
// break of its own (a line feed would start a new key, a carriage return at
// the end would be taken for part of a CRLF ending), and valid UTF-8.
void append_line(std::string& out, std::string_view key, std::string_view value) {
    out += key;
    out += '=';
    const std::string text =
        text::is_valid_utf8(value) ? std::string(value) : text::sanitize_utf8(value);
    for (char c : text) out += (c == '\n' || c == '\r') ? ' ' : c;
    out += '\n';
}

// An optional "+", then one or more ASCII digits, within T's range; else 0.
template <class T>
T read_number(std::string_view v) {
    if (!v.empty() && v.front() == '+') v.remove_prefix(1);
    if (v.empty()) return 0;
    if (!std::all_of(v.begin(), v.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    std::uint64_t n = 0;
    const auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), n);
    if (ec != std::errc() || end != v.data() + v.size()) return 0;
    if (n > std::numeric_limits<T>::max()) return 0;
    return static_cast<T>(n);
}

// The name's extension after its last dot; a name whose only dot is the
// first character has none.
bool split_name(const std::string& name, std::string& stem, std::string& ext) {
    const auto dot = name.rfind('.');
    if (dot == std::string::npos || dot == 0) return false;
    stem = name.substr(0, dot);
    ext = name.substr(dot + 1);
    return true;
}

// Whether something already exists under that name. When the folder cannot
// be looked into, the name counts as free and the write reports the failure.
bool path_taken(const fs::path& p) {
    std::error_code ec;
    const auto st = fs::symlink_status(p, ec);
    return !ec && st.type() != fs::file_type::not_found;
}

}  // namespace

std::string snapshot_id_for(std::int64_t unix_seconds) {
    return "snap_" + std::to_string(unix_seconds);
}

std::string snapshot_file_text(const AuditSnapshot& s) {
    std::string out;
    append_line(out, "label", s.label);
    append_line(out, "url", s.url);
    append_line(out, "health_score", std::to_string(s.health_score));
    append_line(out, "pages_crawled", std::to_string(s.pages_crawled));
    append_line(out, "broken_count", std::to_string(s.broken_count));
    append_line(out, "redirect_count", std::to_string(s.redirect_count));
    append_line(out, "meta_issues", std::to_string(s.meta_issues));
    append_line(out, "image_issues", std::to_string(s.image_issues));
    for (const auto& u : s.broken_urls) append_line(out, "broken_url", u);
    return out;
}

std::optional<AuditSnapshot> parse_snapshot(std::string id, std::string_view text) {
    AuditSnapshot s;
    s.id = std::move(id);
    std::size_t start = 0;
    while (start <= text.size()) {
        const std::size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (nl != std::string_view::npos && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const auto eq = line.find('=');
        if (eq != std::string_view::npos) {
            const std::string_view key = line.substr(0, eq);
            const std::string_view value = line.substr(eq + 1);
            if (key == "label") s.label = value;
            else if (key == "url") s.url = value;
            else if (key == "broken_url") s.broken_urls.emplace_back(value);
            else if (key == "health_score") s.health_score = read_number<std::uint8_t>(value);
            else if (key == "pages_crawled") s.pages_crawled = read_number<std::uint64_t>(value);
            else if (key == "broken_count") s.broken_count = read_number<std::uint64_t>(value);
            else if (key == "redirect_count") s.redirect_count = read_number<std::uint64_t>(value);
            else if (key == "meta_issues") s.meta_issues = read_number<std::uint64_t>(value);
            else if (key == "image_issues") s.image_issues = read_number<std::uint64_t>(value);
        }
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    if (s.url.empty()) return std::nullopt;
    return s;
}

common::Status write_snapshot_file(AuditSnapshot& snapshot) {
    const auto dir = app_data_dir();
    if (!dir) return common::fail("no application-data folder (neither LOCALAPPDATA nor HOME is set)");
    const fs::path folder = *dir / kFolder;
    std::error_code ec;
    fs::create_directories(folder, ec);  // a failure shows in the write below

    std::string id = snapshot.id;
    auto file_for = [&](const std::string& i) {
        return folder / (i + "." + std::string(kSnapshotExtension));
    };
    // Two saves in the same second must not overwrite each other.
    for (int n = 2; path_taken(file_for(id)); ++n) {
        if (n > 1000) return common::fail("too many snapshots saved in one second");
        id = snapshot.id + "_" + std::to_string(n);
    }

    const std::string old_id = std::move(snapshot.id);
    snapshot.id = id;
    auto written = common::write_file_atomic(file_for(id).string(), snapshot_file_text(snapshot));
    if (!written.ok()) snapshot.id = old_id;
    return written;
}

std::vector<AuditSnapshot> load_snapshots() {
    std::vector<AuditSnapshot> out;
    const auto dir = app_data_dir();
    if (!dir) return out;
    std::error_code ec;
    fs::directory_iterator it(*dir / kFolder, ec);
    if (ec) return out;
    for (; it != fs::directory_iterator(); it.increment(ec)) {
        if (ec) break;
        const fs::path path = it->path();
        std::string stem, ext;
        if (!split_name(path.filename().string(), stem, ext) || ext != kSnapshotExtension) continue;
        auto bytes = common::read_regular_file(path.string(), kMaxDataFileBytes);
        if (!bytes.ok() || !text::is_valid_utf8(bytes.value())) continue;
        if (!text::is_valid_utf8(stem)) stem = "snap";
        if (auto snap = parse_snapshot(std::move(stem), bytes.value())) out.push_back(std::move(*snap));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const AuditSnapshot& a, const AuditSnapshot& b) { return a.id > b.id; });
    return out;
}

}  // namespace app
