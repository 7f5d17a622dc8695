/*
 * Finds the per-user data folder from the environment and keeps the recent-URL list in one text
 * file there, newest first. load_recent_urls goes through app_data_dir, a size-capped read, a
 * UTF-8 check and parse_recent_urls. save_recent_url changes the caller's list before touching
 * disk, so the list in memory never depends on the file.
 */
#include "app/app_data.h"

#include <cstdlib>
#include <system_error>

#include "common/files.h"
#include "common/text.h"

namespace app {

namespace fs = std::filesystem;

namespace {
constexpr std::string_view kFolderName = "OrvaneCrawlmere";
constexpr std::string_view kRecentFile = "recent_urls.txt";
}  // namespace

std::optional<fs::path> app_data_dir() {
    // A set but empty LOCALAPPDATA still wins: HOME is only the fallback for
    // an unset variable.
    if (const char* local = std::getenv("LOCALAPPDATA")) return fs::path(local) / kFolderName;
    if (const char* home = std::getenv("HOME")) return fs::path(home) / ".config" / kFolderName;
    return std::nullopt;
}

std::vector<std::string> parse_recent_urls(std::string_view text) {
    std::vector<std::string> out;
    std::size_t start = 0;
    // Allowing start to equal the size visits a last, empty segment, which is then skipped.
    // Parsing stops once ten lines are kept. Example: "a\n\n b \r\n" gives "a" and then "b" (the
    // "\r" is dropped and the spaces are trimmed).
    while (start <= text.size() && out.size() < kMaxRecentUrls) {
        const std::size_t nl = text.find('\n', start);
        std::string_view line =
            text.substr(start, nl == std::string_view::npos ? std::string_view::npos : nl - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const std::string_view trimmed = text::trim_view(line);
        if (!trimmed.empty()) out.emplace_back(trimmed);
        if (nl == std::string_view::npos) break;
        start = nl + 1;
    }
    return out;
}

std::vector<std::string> load_recent_urls() {
    const auto dir = app_data_dir();
    if (!dir) return {};
    auto bytes = common::read_regular_file((*dir / kRecentFile).string(), kMaxDataFileBytes);
    if (!bytes.ok() || !text::is_valid_utf8(bytes.value())) return {};
    return parse_recent_urls(bytes.value());
}

void save_recent_url(std::vector<std::string>& list, const std::string& url) {
    // Removing before inserting means no other case variant of url stays in the list; the new
    // text's own case is the one kept.
    std::erase_if(list, [&](const std::string& e) { return text::iequals_ascii(e, url); });
    list.insert(list.begin(), url);
    if (list.size() > kMaxRecentUrls) list.resize(kMaxRecentUrls);

    const auto dir = app_data_dir();
    if (!dir) return;
    std::error_code ec;
    fs::create_directories(*dir, ec);  // a failure shows in the write below

    // Entries are joined with "\n" and have no final newline, which is the form parse_recent_urls
    // reads back.
    std::string joined;
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (i) joined += '\n';
        joined += list[i];
    }
    (void)common::write_file_atomic((*dir / kRecentFile).string(), joined);
}

}  // namespace app
