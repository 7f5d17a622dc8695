/*
 * Writes the Crawl Settings window's choices into the application state. Each setter refuses while
 * a scan runs, and returns true only when the stored value actually changed.
 */
#include "app/settings_model.h"

namespace app {

bool choose_user_agent(CrawlmereApp& app, crawler::UserAgentPreset preset) {
    if (!settings_editable(app) || app.user_agent == preset) return false;
    app.user_agent = preset;
    return true;
}

bool choose_delay(CrawlmereApp& app, const DelayPill& pill) {
    if (!settings_editable(app) || app.delay_ms == pill.delay_ms) return false;
    app.delay_ms = pill.delay_ms;
    return true;
}

bool apply_exclusion_preset(CrawlmereApp& app, const ExclusionPreset& preset) {
    if (!settings_editable(app) || app.exclude_text == preset.text) return false;
    // Copies the preset's view into owned text, because the window's text field edits exclude_text
    // in place.
    app.exclude_text = std::string(preset.text);
    return true;
}

}  // namespace app
