#pragma once
// Opening a web address in the user's browser. Only the program's own fixed
// addresses are opened; nothing here contacts a server itself.

#include <functional>
#include <string>
#include <string_view>

namespace app {

// Starts the platform's opener ("xdg-open") in the background with the
// address as its one argument: no shell is involved, so no character of the
// address is interpreted. The opener's exit is collected in the background;
// a failure to start it is not reported.
void open_in_browser(std::string_view address);

// What the hyperlinks call: open_in_browser unless a test replaced it.
using LinkOpener = std::function<void(const std::string& address)>;
void set_link_opener(LinkOpener opener);  // empty restores open_in_browser
void open_link(std::string_view address);

}  // namespace app
