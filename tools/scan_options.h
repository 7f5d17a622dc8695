#pragma once
// The scan settings the command-line tools share with the window, read from
// the command line with the window's defaults:
//
//   [--max-pages N|unlimited] [--delay MS] [--external] [--user-agent 0-3] [--exclude "p1, p2"]

#include <charconv>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "app/app_state.h"
#include "crawler/records.h"

namespace tools {

struct ScanOptions {
    std::uint64_t max_pages = app::kDefaultMaxPages;
    std::uint64_t delay_ms = 0;
    bool external = false;
    crawler::UserAgentPreset user_agent = crawler::UserAgentPreset::ChromeDesktop;
    std::string exclude = std::string(app::kDefaultExcludeText);  // as typed; split at scan start
};

// A decimal count and nothing else.
inline std::optional<std::uint64_t> parse_count(std::string_view s) {
    std::uint64_t v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || end != s.data() + s.size() || s.empty()) return std::nullopt;
    return v;
}

// An argument that names an option; "-" alone does not.
inline bool is_option(std::string_view arg) { return arg.size() > 1 && arg[0] == '-'; }

// The value after the option at argv[i], moving i onto it; usage (which ends
// the program) when there is none.
template <class Usage>
std::string_view option_value(int argc, char** argv, int& i, Usage&& usage) {
    if (i + 1 >= argc) usage("missing value after an option");
    return argv[++i];
}

// Reads argv[i] into o when it is one of the shared options (with its value,
// moving i past it); false when it is not. A bad value goes to usage.
template <class Usage>
bool read_scan_option(ScanOptions& o, int argc, char** argv, int& i, Usage&& usage) {
    const std::string_view arg = argv[i];
    if (arg == "--max-pages") {
        const std::string_view v = option_value(argc, argv, i, usage);
        if (v == "unlimited") o.max_pages = app::kUnlimitedPages;
        else if (const auto n = parse_count(v)) o.max_pages = *n;
        else usage("--max-pages takes a number or \"unlimited\"");
    } else if (arg == "--delay") {
        const auto n = parse_count(option_value(argc, argv, i, usage));
        if (!n) usage("--delay takes milliseconds");
        o.delay_ms = n.value_or(0);
    } else if (arg == "--external") {
        o.external = true;
    } else if (arg == "--user-agent") {
        const auto n = parse_count(option_value(argc, argv, i, usage));
        if (!n || *n >= crawler::kUserAgentPresetCount) usage("--user-agent takes 0 to 3");
        o.user_agent = static_cast<crawler::UserAgentPreset>(n.value_or(0));
    } else if (arg == "--exclude") {
        o.exclude = std::string(option_value(argc, argv, i, usage));
    } else {
        return false;
    }
    return true;
}

}  // namespace tools
