// Starts the real program on a display of its own (Xvfb), takes a screenshot
// and checks known pixels of the three panels. Every wait is bounded, and
// every process the test starts is ended by it.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "app/images.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

const std::string kProgram = std::string(ORVANE_BINARY_DIR) + "/orvane-crawlmere";

std::string slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A child process, ended (TERM, then KILL) when the object goes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child() { stop(); }

    // argv[0] is looked up in PATH. env entries are added to (or replace)
    // the test's environment; output goes to log (when given). Descriptors
    // without close-on-exec stay open in the child.
    bool start(const std::vector<std::string>& argv, const std::vector<std::string>& env,
               const fs::path& log = {}) {
        std::vector<std::string> envs;
        for (char** e = environ; *e; ++e) {
            const std::string kv = *e;
            const std::string key = kv.substr(0, kv.find('='));
            bool replaced = false;
            for (const auto& add : env) replaced |= add.substr(0, add.find('=')) == key;
            if (!replaced) envs.push_back(kv);
        }
        for (const auto& add : env)
            if (add.back() != '=') envs.push_back(add);  // "NAME=" alone removes NAME
        std::vector<char*> av, ev;
        for (const auto& a : argv) av.push_back(const_cast<char*>(a.c_str()));
        av.push_back(nullptr);
        for (const auto& e : envs) ev.push_back(const_cast<char*>(e.c_str()));
        ev.push_back(nullptr);

        posix_spawn_file_actions_t fa;
        posix_spawn_file_actions_init(&fa);
        posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
        const std::string log_path = log.empty() ? "/dev/null" : log.string();
        posix_spawn_file_actions_addopen(&fa, 1, log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_adddup2(&fa, 1, 2);
        const int rc = posix_spawnp(&pid_, av[0], &fa, nullptr, av.data(), ev.data());
        posix_spawn_file_actions_destroy(&fa);
        if (rc != 0) pid_ = -1;
        return rc == 0;
    }

    // Exit status once the child has ended by itself within timeout.
    std::optional<int> wait_exit(Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        while (pid_ > 0) {
            int status = 0;
            const pid_t r = ::waitpid(pid_, &status, WNOHANG);
            if (r == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            if (r < 0 || Clock::now() > deadline) break;
            std::this_thread::sleep_for(20ms);
        }
        return std::nullopt;
    }

    bool running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (::waitpid(pid_, &status, WNOHANG) == pid_) {
            pid_ = -1;
            return false;
        }
        return true;
    }

    void stop() {
        if (pid_ <= 0) return;
        ::kill(pid_, SIGTERM);
        if (!wait_exit(5s) && pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Runs a short command to its end (bounded); its exit status, or none.
std::optional<int> run(const std::vector<std::string>& argv, const std::string& display,
                       const fs::path& out) {
    Child c;
    if (!c.start(argv, {"DISPLAY=" + display}, out)) return std::nullopt;
    return c.wait_exit(30s);
}

struct Rgb {
    int r, g, b;
};

class Window : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orvane_window_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
    }
    void TearDown() override {
        app_.stop();
        xvfb_.stop();
        fs::remove_all(dir_);
    }

    // Starts Xvfb on a free display; returns ":N".
    std::string start_xvfb() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) return {};
        // The write end must survive into Xvfb.
        ::fcntl(fds[1], F_SETFD, 0);
        const bool ok = xvfb_.start({"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0",
                                     "1400x900x24", "-nolisten", "tcp", "-noreset"},
                                    {}, dir_ / "xvfb.log");
        ::close(fds[1]);
        std::string number;
        if (ok) {
            const auto deadline = Clock::now() + 20s;
            pollfd p{fds[0], POLLIN, 0};
            while (Clock::now() < deadline && number.find('\n') == std::string::npos) {
                if (::poll(&p, 1, 200) > 0) {
                    char buf[32];
                    const ssize_t n = ::read(fds[0], buf, sizeof buf);
                    if (n <= 0) break;
                    number.append(buf, static_cast<std::size_t>(n));
                }
            }
        }
        ::close(fds[0]);
        while (!number.empty() && (number.back() == '\n' || number.back() == ' ')) number.pop_back();
        return number.empty() ? std::string() : ":" + number;
    }

    // xwininfo's report of the program's window, once it exists.
    std::optional<std::string> wait_for_window(const std::string& display) {
        const auto deadline = Clock::now() + 60s;
        while (Clock::now() < deadline && app_.running()) {
            const auto rc = run({"xwininfo", "-name", "Orvane Crawlmere"}, display, dir_ / "xwininfo.txt");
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
        ASSERT_EQ(run({"xprop", "-name", "Orvane Crawlmere", "WM_NAME", "WM_CLASS", "WM_NORMAL_HINTS"},
                      display, dir_ / "xprop.txt"),
                  0);
        props = slurp(dir_ / "xprop.txt");
        // Only the icon's size: its pixels would fill pages.
        ASSERT_EQ(run({"xprop", "-name", "Orvane Crawlmere", "-len", "8", "_NET_WM_ICON"}, display,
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
        ASSERT_EQ(run({"import", "-window", "root", shot.string()}, display, dir_ / "import.txt"), 0)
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
