// Starts the real program on a display of its own (Xvfb), takes a screenshot
// and checks known pixels of the three panels. Every wait is bounded, and
// every process the test starts is ended by it.

#include "x_window.h"

#include "app/images.h"

namespace {

using namespace app_test;
using Window = XWindowTest;

TEST_F(Window, OpensWithItsPanelsTitleAndIcon) {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    const std::string display = start_xvfb();
    ASSERT_FALSE(display.empty()) << "Xvfb did not start:\n" << slurp(dir_ / "xvfb.log");

    ASSERT_TRUE(app_.start({kProgram},
                           {"DISPLAY=" + display, "HOME=" + (dir_ / "home").string(),
                            "LOCALAPPDATA=", "LIBGL_ALWAYS_SOFTWARE=1"},
                           dir_ / "app.log"));
    const auto info = wait_for_window(display);
    ASSERT_TRUE(info.has_value()) << "no window; program output:\n" << slurp(dir_ / "app.log");
    const int x0 = field(*info, "Absolute upper-left X:");
    const int y0 = field(*info, "Absolute upper-left Y:");
    const int w = field(*info, "Width:");
    const int h = field(*info, "Height:");
    EXPECT_GE(w, 1020);
    EXPECT_GE(h, 640);

    // Title, application name, the 256-pixel icon and the minimum size
    // (which a window manager enforces; Xvfb has none).
    const std::vector<std::string> wanted = {
        "WM_NAME(STRING) = \"Orvane Crawlmere\"",
        "WM_CLASS(STRING) = \"Orvane Crawlmere\", \"Orvane Crawlmere\"",
        "Icon (256 x 256)",
        "minimum size: 1020 by 640",
    };
    std::string props;
    // The window exists a moment before its properties are all set.
    for (const auto until = Clock::now() + 30s; Clock::now() < until;) {
        ASSERT_EQ(run_on(display, {"xprop", "-name", "Orvane Crawlmere", "WM_NAME", "WM_CLASS", "WM_NORMAL_HINTS"},
                         dir_ / "xprop.txt"),
                  0);
        props = slurp(dir_ / "xprop.txt");
        // Only the icon's size: its pixels would fill pages.
        ASSERT_EQ(run_on(display, {"xprop", "-name", "Orvane Crawlmere", "-len", "8", "_NET_WM_ICON"},
                         dir_ / "xprop.txt"),
                  0);
        props += slurp(dir_ / "xprop.txt");
        bool all = true;
        for (const auto& w : wanted) all = all && props.find(w) != std::string::npos;
        if (all) break;
        std::this_thread::sleep_for(200ms);
    }
    for (const auto& w : wanted) EXPECT_NE(props.find(w), std::string::npos) << w << "\n" << props;

    // Sidebar margin, status bar margin and central panel margin: areas that
    // stay background whatever the panels come to hold.
    const int mid_y = y0 + (h - 34) / 2;
    struct Probe {
        const char* name;
        int x, y;
        Rgb want;
    };
    const Probe probes[] = {
        {"sidebar", x0 + 5, mid_y, {0x0A, 0x19, 0x3C}},
        {"status bar", x0 + w / 2, y0 + h - 3, {0x0D, 0x20, 0x4D}},
        {"central panel", x0 + 240 + 5, mid_y, {0xF1, 0xF5, 0xF9}},
    };
    const fs::path shot = fs::path(ORVANE_BINARY_DIR) / "window_test.png";
    std::optional<app::DecodedImage> img;
    auto matches = [&](const Probe& p) {
        const std::size_t at = (static_cast<std::size_t>(p.y) * img->width + p.x) * 4;
        return std::abs(img->rgba[at] - p.want.r) <= 2 && std::abs(img->rgba[at + 1] - p.want.g) <= 2 &&
               std::abs(img->rgba[at + 2] - p.want.b) <= 2;
    };
    // The first frames may still be on their way: look again until they show.
    const auto deadline = Clock::now() + 60s;
    bool all = false;
    while (!all && Clock::now() < deadline && app_.running()) {
        ASSERT_EQ(run_on(display, {"import", "-window", "root", shot.string()}, dir_ / "import.txt"), 0)
            << slurp(dir_ / "import.txt");
        const std::string png = slurp(shot);
        img = app::decode_png(reinterpret_cast<const unsigned char*>(png.data()), png.size());
        ASSERT_TRUE(img.has_value());
        ASSERT_GE(img->width, x0 + w);
        ASSERT_GE(img->height, y0 + h);
        all = true;
        for (const auto& p : probes) all = all && matches(p);
        if (!all) std::this_thread::sleep_for(300ms);
    }
    for (const auto& p : probes) {
        SCOPED_TRACE(p.name);
        EXPECT_TRUE(img && matches(p)) << "screenshot kept at " << shot;
    }
    EXPECT_TRUE(app_.running()) << slurp(dir_ / "app.log");
}

TEST_F(Window, NoDisplayIsReportedOnStandardErrorWithStatusOne) {
    ASSERT_TRUE(fs::exists(kProgram)) << kProgram;
    ASSERT_TRUE(app_.start({kProgram},
                           {"DISPLAY=:31999", "WAYLAND_DISPLAY=", "HOME=" + (dir_ / "home").string()},
                           dir_ / "app.log"));
    const auto status = app_.wait_exit(60s);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(*status, 1);
    EXPECT_EQ(slurp(dir_ / "app.log").rfind("Error: ", 0), 0u) << slurp(dir_ / "app.log");
}

}  // namespace
