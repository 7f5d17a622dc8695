#pragma once
// The save dialog every export goes through, as a replaceable function: the
// window program uses the native file chooser, tests script the answer.

#include <cstdint>
#include <functional>
#include <string>

namespace app {

// What the dialog is asked: the proposed file name and one file-type filter
// with one extension (without the dot).
struct SaveRequest {
    std::string proposed_name;
    std::string filter_name;
    std::string extension;
};

// What it answered: a path chosen, a cancel, or no dialog at all (no display,
// the toolkit failed to start), with the reason in text.
struct SaveChoice {
    enum class Kind : std::uint8_t { Chosen, Cancelled, Unavailable };
    Kind kind = Kind::Cancelled;
    std::string path;    // Chosen: exactly as the dialog returned it
    std::string reason;  // Unavailable: why
};

using SaveDialogFn = std::function<SaveChoice(const SaveRequest&)>;

}  // namespace app
