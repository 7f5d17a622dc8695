#pragma once
// The per-user application-data folder and the recent start URLs kept in
// "recent_urls.txt" inside it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

inline constexpr std::size_t kMaxRecentUrls = 10;
// Files of the data folder larger than this are not read.
inline constexpr std::size_t kMaxDataFileBytes = 16u << 20;

// $LOCALAPPDATA/OrvaneCrawlmere when LOCALAPPDATA is set (even to an empty
// value, which gives the relative "OrvaneCrawlmere"), else
// $HOME/.config/OrvaneCrawlmere, else none. Looked up anew at every call.
std::optional<std::filesystem::path> app_data_dir();

// The recent-URL list that a file text holds: lines split at "\n" (one "\r"
// before it dropped), trimmed, blank ones skipped, the first ten kept.
std::vector<std::string> parse_recent_urls(std::string_view text);

// The recent URLs from the file; empty without a folder or a readable file
// (missing, not a regular file, too large, not UTF-8).
std::vector<std::string> load_recent_urls();

// Puts url first, removing entries equal to it ignoring ASCII case, keeps ten,
// and rewrites the file whole. Failures are silent: the list in memory is
// updated whatever happens to the file.
void save_recent_url(std::vector<std::string>& list, const std::string& url);

}  // namespace app
