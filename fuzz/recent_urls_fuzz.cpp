// The recent-URL file: reading any text, then keeping a new URL in the list.
// Input: a recent_urls.txt text.
//
// Properties: at most ten entries, each trimmed, not empty and on one line;
// the list written back (joined by line feeds, as the file is written) reads
// back unchanged; a saved URL comes first and no other entry equals it
// ignoring ASCII case.

#include <cstdlib>
#include <string>
#include <vector>

#include "app/app_data.h"
#include "common/text.h"
#include "fuzz_support.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // Without a data folder save_recent_url keeps the list in memory only.
    unsetenv("LOCALAPPDATA");
    unsetenv("HOME");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input = fuzz::as_text(data, size);
    std::vector<std::string> list = app::parse_recent_urls(input);

    FUZZ_CHECK(list.size() <= app::kMaxRecentUrls, "");
    std::string joined;
    for (const std::string& u : list) {
        FUZZ_CHECK(!u.empty() && text::trim_view(u) == u && u.find('\n') == std::string::npos, u);
        if (!joined.empty()) joined += '\n';
        joined += u;
    }
    FUZZ_CHECK(app::parse_recent_urls(joined) == list, joined);

    const std::string url(text::trim_view(input.substr(0, input.find('\n'))));
    if (url.empty()) return 0;
    app::save_recent_url(list, url);
    FUZZ_CHECK(!list.empty() && list.size() <= app::kMaxRecentUrls && list.front() == url, url);
    for (std::size_t i = 1; i < list.size(); ++i) FUZZ_CHECK(!text::iequals_ascii(list[i], url), list[i]);
    return 0;
}
