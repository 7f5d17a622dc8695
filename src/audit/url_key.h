#pragma once
// The comparison key the site-wide passes use for URLs from different lists:
// every trailing "/" removed, ASCII letters lower-cased, nothing else changed.
// Internal to the audit module until the crawler's own helper is available.

#include <string>
#include <string_view>

#include "common/text.h"

namespace audit::detail {

inline std::string url_key(std::string_view url) {
    while (!url.empty() && url.back() == '/') url.remove_suffix(1);
    return text::ascii_lower(url);
}

}  // namespace audit::detail
