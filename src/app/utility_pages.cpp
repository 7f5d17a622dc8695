/*
 * Maps a utility page to its window title; Documentation, and any value outside the enum, reaches
 * the final return.
 */
#include "app/utility_pages.h"

namespace app {

std::string_view utility_window_title(UtilityPage page) {
    switch (page) {
        case UtilityPage::Updates: return "Check for Updates";
        case UtilityPage::About: return "About Orvane Crawlmere";
        case UtilityPage::Documentation: break;
    }
    return "Documentation \xE2\x80\x94 Orvane Crawlmere";
}

}  // namespace app
