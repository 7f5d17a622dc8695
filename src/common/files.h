#pragma once
// Whole-file reads and writes. Writes are all-or-nothing: a temporary file in
// the target folder, every write and the close checked, then a rename over
// the target, so a failure never leaves a half-written or truncated file.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "common/result.h"

namespace common {

// Writes bytes to path atomically. The message on failure is the operating
// system's error text (for example "Permission denied (os error 13)").
Status write_file_atomic(const std::string& path, std::string_view bytes);

// The step at which write_file_atomic failed, for callers whose messages tell
// creating the file apart from writing it.
enum class WriteStep : std::uint8_t { None, Open, Write, Close, Rename };

// As above; on failure *failed_step (when not null) names the step.
Status write_file_atomic(const std::string& path, std::string_view bytes, WriteStep* failed_step);

// Reads a regular file of at most max_bytes; anything else (missing, a FIFO,
// a folder, too large, unreadable) is a failure.
Result<std::string> read_regular_file(const std::string& path, std::size_t max_bytes);

// Test seam: when set, called at each step of write_file_atomic ("open",
// "write", "close", "rename"); returning a non-zero errno makes that step fail
// with it.
using WriteFaultHook = std::function<int(std::string_view step)>;
void set_write_fault_hook(WriteFaultHook hook);

// "{strerror} (os error {errno})".
std::string os_error_text(int err);

}  // namespace common
