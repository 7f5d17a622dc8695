#pragma once
// The real program on a display of its own (Xvfb): child processes that the
// test always ends, the display, and the program's window once it exists.
// Every wait is bounded.

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "x_session.h"

namespace app_test {

const std::string kProgram = std::string(ORVANE_BINARY_DIR) + "/orvane-crawlmere";

struct Rgb {
    int r, g, b;
};

class XWindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() /
               ("orvane_window_" + std::to_string(::getpid()) + "_" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
    }
    void TearDown() override {
        app_.stop();
        xvfb_.stop();
        fs::remove_all(dir_);
    }

    // Starts Xvfb on a free display; returns ":N".
    std::string start_xvfb() { return app_test::start_xvfb(xvfb_, dir_ / "xvfb.log", 1400, 900); }

    // xwininfo's report of the program's window, once it exists.
    std::optional<std::string> wait_for_window(const std::string& display) {
        const auto deadline = Clock::now() + 60s;
        while (Clock::now() < deadline && app_.running()) {
            const auto rc = run_on(display, {"xwininfo", "-name", "Orvane Crawlmere"}, dir_ / "xwininfo.txt");
            if (rc && *rc == 0) return slurp(dir_ / "xwininfo.txt");
            std::this_thread::sleep_for(200ms);
        }
        return std::nullopt;
    }

    static int field(const std::string& report, const std::string& name) {
        const auto at = report.find(name);
        return at == std::string::npos ? -1 : std::atoi(report.c_str() + at + name.size());
    }

    fs::path dir_;
    Child xvfb_;
    Child app_;
};

}  // namespace app_test
