#pragma once
// The native save dialog: GTK 3's file chooser, modal on the GUI thread.

#include "app/save_dialog.h"

namespace app {

// Shows the file chooser in save mode with the proposed name, the one filter
// and overwrite confirmation, and blocks until the user answers. GTK starts
// on the first call, without touching the process locale (numbers must keep
// their decimal point); when it cannot start (no display), this and every
// later call answer Unavailable with the reason. The dialog is gone from the
// screen when the call returns.
SaveChoice native_save_dialog(const SaveRequest& request);

}  // namespace app
