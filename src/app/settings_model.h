#pragma once
// The choices of the Crawl Settings window and what each one stores in the
// application state. Values are written when chosen and read by the next
// scan start; a running crawl keeps the copy it was started with. While a
// scan runs the window refuses every change but "Done".

#include <array>
#include <cstdint>
#include <string_view>

#include "app/app_state.h"

namespace app {

struct DelayPill {
    std::string_view label;
    std::uint64_t delay_ms;
};

// Left to right; a pill shows selected only for its own exact value.
inline constexpr std::array<DelayPill, 3> kDelayPills = {{
    {"0 ms (8x Parallel)", 0},
    {"150 ms (Polite)", 150},
    {"400 ms (Shared Hosting Safe)", 400},
}};

struct ExclusionPreset {
    std::string_view label;
    std::string_view text;  // replaces the whole exclusion text
};

inline constexpr std::array<ExclusionPreset, 3> kExclusionPresets = {{
    {"+ WordPress Noise", "?replytocom=, /wp-json/, /wp-admin/, ?s=, /feed/"},
    {"+ WooCommerce", "?replytocom=, /wp-json/, /cart/, /checkout/, /my-account/, ?add-to-cart="},
    {"Clear", ""},
}};

inline constexpr std::string_view kExclusionHint = "e.g. ?replytocom=, /wp-json/, /cart/, ?s=";
inline constexpr std::string_view kSettingsLockedNote =
    "Stop the active scan to modify crawl settings.";

// The settings can be changed only while no scan runs.
inline bool settings_editable(const CrawlmereApp& app) { return !app.is_scanning; }

// Each applies the user's choice when the settings are editable and reports
// whether anything changed.
bool choose_user_agent(CrawlmereApp& app, crawler::UserAgentPreset preset);
bool choose_delay(CrawlmereApp& app, const DelayPill& pill);
bool apply_exclusion_preset(CrawlmereApp& app, const ExclusionPreset& preset);

}  // namespace app
