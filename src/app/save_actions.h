#pragma once
// The one way a file is saved from the window: ask for a path in the save
// dialog, write the file, report the outcome in the status line. The export
// actions and the Sitemap tab's "Save sitemap.xml" go through it.

#include <functional>
#include <string>
#include <string_view>

#include "app/app_state.h"
#include "common/result.h"

namespace app {

// Asks app.save_dialog (the native file chooser when it is empty). A cancel
// returns at once and changes nothing. Otherwise the status line becomes
// success_prefix + the chosen path when write(path) succeeded, else
// failure_prefix + its message; a dialog that cannot open at all is a
// failure too ("no file dialog available: {reason}"), never a silent cancel.
void save_with_dialog(CrawlmereApp& app, const SaveRequest& request,
                      std::string_view success_prefix, std::string_view failure_prefix,
                      const std::function<common::Status(const std::string& path)>& write);

}  // namespace app
