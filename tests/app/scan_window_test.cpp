// The real program under Xvfb, driven by synthetic input (xdotool): a URL
// typed into the field and Enter scan a small local site, whose results show
// in the sidebar counts and the status bar; and closing the window while a
// fetch hangs ends the process at once and cleanly.

#include "x_window.h"

#include <cstdio>

#include "app/images.h"
#include "support/test_server.h"

// Last: Xlib's macros (None, Status, Bool, ...) must not reach other headers.
#include <X11/Xlib.h>

namespace {

using namespace app_test;

constexpr Rgb kSidebarFill{0x0A, 0x19, 0x3C};
using testsupport::Reply;
using testsupport::TestServer;

// Asks the window to close the way a window manager does (a bare X server
// has none): the WM_DELETE_WINDOW message of the WM_PROTOCOLS protocol.
bool send_close_request(const std::string& display, unsigned long window) {
    ::Display* d = XOpenDisplay(display.c_str());
    if (!d) return false;
    XEvent e{};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(d, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(XInternAtom(d, "WM_DELETE_WINDOW", False));
    e.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(d, window, False, NoEventMask, &e) != 0;
    XFlush(d);
    XCloseDisplay(d);
    return sent;
}

class ScanWindow : public XWindowTest {
protected:
    using DecodedImage = app::DecodedImage;

    static void SetUpTestSuite() { testsupport::clear_proxy_environment(); }

    // Starts Xvfb and the program with an empty data folder; the program's
    // window id, or 0.
    unsigned long start_program() {
        display_ = start_xvfb();
        if (display_.empty()) {
            ADD_FAILURE() << "Xvfb did not start:\n" << slurp(dir_ / "xvfb.log");
            return 0;
        }
        if (!app_.start({kProgram},
                        {"DISPLAY=" + display_, "HOME=" + (dir_ / "home").string(), "LOCALAPPDATA=",
                         "LIBGL_ALWAYS_SOFTWARE=1"},
                        dir_ / "app.log") ||
            !wait_for_window(display_)) {
            ADD_FAILURE() << "no window; program output:\n" << slurp(dir_ / "app.log");
            return 0;
        }
        const auto rc = run_on(display_, {"xdotool", "search", "--name", "Orvane Crawlmere"}, dir_ / "search.txt");
        if (!rc || *rc != 0) {
            ADD_FAILURE() << "xdotool found no window: " << slurp(dir_ / "search.txt");
            return 0;
        }
        // The window exists a moment before its first frame is shown; input
        // sent before that is lost.
        bool drawn = false;
        for (const auto until = Clock::now() + 60s; !drawn && Clock::now() < until;) {
            const auto img = screenshot("scan_window_start.png");
            drawn = img && count_colour(*img, 0, 300, 10, 310, kSidebarFill) == 100;
            if (!drawn) std::this_thread::sleep_for(200ms);
        }
        if (!drawn) ADD_FAILURE() << "the window was never drawn";
        return std::strtoul(slurp(dir_ / "search.txt").c_str(), nullptr, 10);
    }

    void xdotool(std::vector<std::string> args) {
        args.insert(args.begin(), "xdotool");
        const auto rc = run_on(display_, args, dir_ / "xdotool.txt");
        EXPECT_TRUE(rc && *rc == 0) << args[1] << ": " << slurp(dir_ / "xdotool.txt");
    }
    // A key held long enough for a frame to see it down: the toolkit reads
    // keys as held or not, once per frame.
    void hold(const std::vector<std::string>& keys) {
        std::vector<std::string> down, up;
        for (const auto& k : keys) down.insert(down.end(), {"keydown", k});
        for (auto k = keys.rbegin(); k != keys.rend(); ++k) up.insert(up.end(), {"keyup", *k});
        xdotool(down);
        std::this_thread::sleep_for(200ms);
        xdotool(up);
    }
    // Replaces the URL field's text with url and presses Enter.
    void scan(const std::string& url) {
        xdotool({"mousemove", "480", "45", "click", "1"});
        std::this_thread::sleep_for(300ms);
        hold({"ctrl", "a"});
        xdotool({"type", "--delay", "40", url});
        std::this_thread::sleep_for(300ms);
        hold({"Return"});
    }

    std::optional<DecodedImage> screenshot(const std::string& name) {
        const fs::path shot = fs::path(ORVANE_BINARY_DIR) / name;
        const auto rc = run_on(display_, {"import", "-window", "root", shot.string()}, dir_ / "import.txt");
        if (!rc || *rc != 0) return std::nullopt;
        const std::string png = slurp(shot);
        return app::decode_png(reinterpret_cast<const unsigned char*>(png.data()), png.size());
    }

    // Pixels within 3 of colour in the box [x0, x1) x [y0, y1).
    static int count_colour(const DecodedImage& img, int x0, int y0, int x1, int y1, Rgb c) {
        int n = 0;
        for (int y = y0; y < y1 && y < img.height; ++y) {
            for (int x = x0; x < x1 && x < img.width; ++x) {
                const unsigned char* p = &img.rgba[(static_cast<std::size_t>(y) * img.width + x) * 4];
                n += std::abs(p[0] - c.r) <= 3 && std::abs(p[1] - c.g) <= 3 && std::abs(p[2] - c.b) <= 3;
            }
        }
        return n;
    }
    static int count_different(const DecodedImage& a, const DecodedImage& b, int x0, int y0, int x1, int y1) {
        int n = 0;
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4;
                n += a.rgba[at] != b.rgba[at] || a.rgba[at + 1] != b.rgba[at + 1] || a.rgba[at + 2] != b.rgba[at + 2];
            }
        }
        return n;
    }

    std::string display_;
};

// The sidebar's count pills: the band right of the entry labels, from the
// "404 & Broken Links" entry to "Images (WebP, Alt, CLS)".
constexpr int kBadgeX0 = 150, kBadgeX1 = 228, kBadgeY0 = 214, kBadgeY1 = 446;
constexpr Rgb kBadgeFill{0x1E, 0x3A, 0x8A};

TEST_F(ScanWindow, ATypedUrlAndEnterScanTheSiteIntoTheSidebarAndStatusBar) {
    TestServer server;
    const std::string twin = "<title>Twin title used on two pages of this site</title>";
    server.on("/", Reply::html("<html><head><title>Home page of the little test site</title></head><body>"
                               "<a href=\"/a\">a</a><a href=\"/b\">b</a><a href=\"/missing\">gone</a>"
                               "<img src=\"/logo.png\"></body></html>"));
    server.on("/a", Reply::html("<html><head>" + twin + "</head><body><a href=\"/\">home</a></body></html>"));
    server.on("/b", Reply::html("<html><head>" + twin + "</head><body><a href=\"/\">home</a></body></html>"));

    ASSERT_NE(start_program(), 0u);
    const auto before = screenshot("scan_window_before.png");
    ASSERT_TRUE(before);
    EXPECT_EQ(count_colour(*before, kBadgeX0, kBadgeY0, kBadgeX1, kBadgeY1, kBadgeFill), 0);

    scan(server.url("/"));
    // The crawl has fetched every page, then the frames that follow draw it.
    const auto deadline = Clock::now() + 60s;
    while (Clock::now() < deadline && server.count("/missing") == 0) std::this_thread::sleep_for(100ms);
    ASSERT_GE(server.count("/a"), 1u) << "the scan did not start; program output:\n" << slurp(dir_ / "app.log");
    ASSERT_GE(server.count("/b"), 1u);

    // The window sits at the screen's top-left corner (no window manager).
    std::optional<DecodedImage> after;
    int badges = 0, status_changed = 0;
    const auto info = wait_for_window(display_);
    ASSERT_TRUE(info);
    const int h = field(*info, "Height:");
    while (Clock::now() < deadline) {
        after = screenshot("scan_window_after.png");
        ASSERT_TRUE(after);
        badges = count_colour(*after, kBadgeX0, kBadgeY0, kBadgeX1, kBadgeY1, kBadgeFill);
        status_changed = count_different(*before, *after, 40, h - 26, 700, h - 8);
        if (badges > 100 && status_changed > 100) break;
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_GT(badges, 100) << "no count pills in the sidebar; see " << ORVANE_BINARY_DIR << "/scan_window_after.png";
    EXPECT_GT(status_changed, 100) << "the status line did not change";
    EXPECT_TRUE(app_.running()) << slurp(dir_ / "app.log");
    // The URL was recorded as the newest recent URL.
    EXPECT_EQ(slurp(dir_ / "home" / ".config" / "OrvaneCrawlmere" / "recent_urls.txt"), server.url("/"));
}

TEST_F(ScanWindow, ClosingDuringAHangingFetchExitsAtOnce) {
    TestServer server;
    Reply never = Reply::html("late");
    never.delay = 120s;  // far beyond the crawl's 12-second request time-out
    server.on("/robots.txt", never);
    server.on("/", never);

    const unsigned long window = start_program();
    ASSERT_NE(window, 0u);
    scan(server.url("/"));
    const auto deadline = Clock::now() + 30s;
    while (Clock::now() < deadline && server.count("/robots.txt") == 0) std::this_thread::sleep_for(50ms);
    if (server.count("/robots.txt") == 0) screenshot("scan_window_close.png");
    ASSERT_GE(server.count("/robots.txt"), 1u) << "the scan did not start; see " << ORVANE_BINARY_DIR
                                               << "/scan_window_close.png";
    std::this_thread::sleep_for(300ms);

    const auto closed_at = Clock::now();
    ASSERT_TRUE(send_close_request(display_, window));
    // Not a speed check: a program that waited for the hanging request would
    // still be running after its time-out.
    const auto status = app_.wait_exit(8s);
    const double seconds = std::chrono::duration<double>(Clock::now() - closed_at).count();
    ASSERT_TRUE(status.has_value()) << "still running " << seconds << " s after the close request";
    EXPECT_EQ(*status, 0) << "program output:\n" << slurp(dir_ / "app.log");
    EXPECT_EQ(slurp(dir_ / "app.log"), "");
    std::printf("exit %.2f s after the close request\n", seconds);
}

}  // namespace
