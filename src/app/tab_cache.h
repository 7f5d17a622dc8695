#pragma once
// What the result tabs compute over whole lists, kept from one frame to the
// next (D16): each tab's shown rows, the counters of its heading, the
// preview's row and the sidebar's issue counts. A search over 100,000 rows
// reads every row's scattered strings; doing it once per change instead of
// once per frame keeps a frame of a still list cheap.
//
// An entry is kept for one value of the application's results_version, which
// every change to the result lists moves (the intake, scan start), and for
// one key: the tab's filter values and query. Any other version or key makes
// the next frame compute it afresh, so a kept entry never differs from a
// fresh computation. The length of the entry's source list is checked too:
// should a change ever miss the version, positions past the end of a
// shortened list are still never read.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace app {

// The tabs' filters (app_state.h).
enum class MetaFilter : std::uint8_t;
enum class BrokenLinkFilter : std::uint8_t;
enum class RedirectFilter : std::uint8_t;
enum class ImageIssueFilter : std::uint8_t;

// The six Title & Meta counters, each over the whole list.
struct MetaCounts {
    std::uint64_t missing = 0;
    std::uint64_t too_short = 0;
    std::uint64_t too_long = 0;
    std::uint64_t duplicates = 0;
    std::uint64_t missing_social = 0;
    std::uint64_t healthy = 0;  // has_issue does not hold

    friend bool operator==(const MetaCounts&, const MetaCounts&) = default;
};

// The Redirects pills' counts, over the whole list.
struct RedirectCounts {
    std::uint64_t all = 0;
    std::uint64_t chains = 0;
    std::uint64_t loops = 0;

    friend bool operator==(const RedirectCounts&, const RedirectCounts&) = default;
};

// One value computed from a result list of list_size records (and key),
// kept while the version, the length and the key stay the same.
template <class Value, class Key = std::tuple<>>
class Kept {
public:
    // The kept value when it was computed for these, else build()'s, which
    // is then kept.
    template <class Build>
    const Value& get(std::uint64_t version, std::size_t list_size, const Key& key,
                     Build&& build) {
        if (!kept_ || version_ != version || list_size_ != list_size || !(key_ == key)) {
            value_ = build();
            version_ = version;
            list_size_ = list_size;
            key_ = key;
            kept_ = true;
        }
        return value_;
    }
    // The value the last get returned; none before the first.
    const Value* kept() const { return kept_ ? &value_ : nullptr; }

private:
    bool kept_ = false;
    std::uint64_t version_ = 0;
    std::size_t list_size_ = 0;
    Key key_{};
    Value value_{};
};

// Shown rows: positions in the source list. The query in a key is the made
// query (views::make_query), so white space around the search text does not
// count as a change.
using ShownRows = std::vector<std::size_t>;

struct TabCaches {
    Kept<ShownRows, std::pair<BrokenLinkFilter, std::string>> broken_links;
    Kept<ShownRows, std::pair<RedirectFilter, std::string>> redirects;
    Kept<RedirectCounts> redirect_counts;
    Kept<ShownRows, std::tuple<ImageIssueFilter, std::string, std::string>> image_issues;
    Kept<ShownRows, std::pair<MetaFilter, std::string>> meta_rows;
    Kept<MetaCounts> meta_counts;
    Kept<ShownRows, std::pair<bool, std::string>> onpage_rows;
    Kept<ShownRows, std::pair<bool, std::string>> speed_rows;
    // The position in meta_rows of the preview's page, keyed on preview_url.
    Kept<std::optional<std::size_t>, std::optional<std::string>> preview_row;
    // Rows with an issue in each page list: the sidebar's counts, drawn in
    // every frame whichever tab is shown.
    Kept<std::uint64_t> meta_issues;
    Kept<std::uint64_t> onpage_issues;
    Kept<std::uint64_t> speed_issues;
};

}  // namespace app
