#pragma once
// The last step of the CSV and PDF writers: the finished bytes go to the
// target whole or not at all, and the message tells a file that could not be
// created apart from one that could not be saved.

#include <string>
#include <string_view>

#include "common/files.h"
#include "common/result.h"

namespace export_ {

// Messages: "Could not create {kind} file: {}", "Failed saving {kind} file: {}".
inline common::Status save_whole_file(const std::string& path, std::string_view bytes,
                                      std::string_view kind) {
    common::WriteStep step = common::WriteStep::None;
    auto written = common::write_file_atomic(path, bytes, &step);
    if (written) return common::ok_status();
    const char* what = step == common::WriteStep::Open ? "Could not create " : "Failed saving ";
    return common::fail(what + std::string(kind) + " file: " + written.error());
}

}  // namespace export_
