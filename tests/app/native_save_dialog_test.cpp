// The real GTK file chooser. Without a display it reports why it cannot open.
// On a display of its own (Xvfb), this test program starts a copy of itself
// as the host: the program's window, which runs "Export Excel" when the test
// asks. The test answers the dialog with synthetic keys (xdotool): Escape
// writes nothing, a typed path and Enter writes the workbook; after each the
// window is repainted where the dialog was.

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"

#include <clocale>
#include <cstdlib>
#include <optional>
#include <sstream>

#include "app/app_state.h"
#include "app/fonts.h"
#include "app/images.h"
#include "app/native_save_dialog.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "export_fixture.h"
#include "x_session.h"

namespace {

using app_test::Child;
using app_test::Clock;
using app_test::run_on;
using app_test::slurp;
namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr const char* kHostVar = "ORVANE_DIALOG_HOST";
constexpr const char* kHostTest = "NativeDialogHost.DISABLED_ExportsWhenAsked";
constexpr int kScreenW = 1920, kScreenH = 1080;
constexpr int kWindowW = 1600, kWindowH = 960;

// Runs before any test of this program has started GTK.
TEST(NativeSaveDialog, NoDisplayIsUnavailableWithTheReason) {
    ::unsetenv("DISPLAY");
    ::unsetenv("WAYLAND_DISPLAY");
    const app::SaveChoice c = app::native_save_dialog({"a.csv", "CSV File", "csv"});
    EXPECT_EQ(c.kind, app::SaveChoice::Kind::Unavailable);
    EXPECT_EQ(c.reason, "no display (DISPLAY is not set)");

    // Through an action: the failure message, never a silent cancel.
    app::CrawlmereApp a = app_test::sample_scan();
    a.export_all_excel();
    EXPECT_EQ(a.status_message,
              "Excel export failed: no file dialog available: no display (DISPLAY is not set)");
}

// ---------------------------------------------------------------------------
// The host: the program's window and frame loop. Before each frame it looks
// for "go<N>" in its folder; when found, that frame runs "Export Excel" and
// "status<N>" receives the status line afterwards.

void write_whole(const fs::path& p, const std::string& text) {
    {
        std::ofstream(p.string() + ".tmp") << text;
    }
    fs::rename(p.string() + ".tmp", p);
}

TEST(NativeDialogHost, DISABLED_ExportsWhenAsked) {
    const char* dir_env = std::getenv(kHostVar);
    ASSERT_NE(dir_env, nullptr);
    const fs::path dir = dir_env;
    ASSERT_TRUE(glfwInit());
    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    GLFWwindow* window = glfwCreateWindow(kWindowW, kWindowH, "Orvane Crawlmere", nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    glfwMakeContextCurrent(window);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    ImGui_ImplGlfw_InitForOpenGL(window, true);
    ImGui_ImplOpenGL3_Init("#version 130");
    app::load_fonts(io);
    app::apply_style(ImGui::GetStyle());

    app::CrawlmereApp state = app_test::sample_scan();
    app::GuiContext ctx;
    const ImVec4 clear = app::colour_vec(app::kPanelBackground);
    int round = 1;
    const auto deadline = Clock::now() + 120s;
    for (int frame = 0; Clock::now() < deadline && !glfwWindowShouldClose(window); ++frame) {
        glfwPollEvents();
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        state.update(ctx);
        const fs::path go = dir / ("go" + std::to_string(round));
        if (fs::exists(go)) {
            fs::remove(go);
            state.export_all_excel();  // inside the frame, as a button would
            write_whole(dir / "locale", std::setlocale(LC_NUMERIC, nullptr));
            write_whole(dir / ("status" + std::to_string(round)), state.status_message);
            ++round;
        }
        ImGui::Render();
        int w = 0, h = 0;
        glfwGetFramebufferSize(window, &w, &h);
        glViewport(0, 0, w, h);
        glClearColor(clear.x, clear.y, clear.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glfwSwapBuffers(window);
        if (frame == 10) write_whole(dir / "ready", "");
        std::this_thread::sleep_for(16ms);
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
}

// ---------------------------------------------------------------------------

struct Rect {
    int x = 0, y = 0, w = 0, h = 0;
};

class NativeDialogOnXvfb : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orvane_dialog_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "home");
        fs::create_directories(dir_ / "out");
    }
    void TearDown() override {
        host_.stop();
        xvfb_.stop();
        fs::remove_all(dir_);
    }

    // A tool's output on the display, or none when it failed.
    std::optional<std::string> tool(const std::vector<std::string>& argv) {
        const auto rc = run_on(display_, argv, dir_ / "tool.txt");
        if (!rc || *rc != 0) return std::nullopt;
        return slurp(dir_ / "tool.txt");
    }

    bool wait_for(const std::function<bool()>& done, Clock::duration timeout) {
        const auto deadline = Clock::now() + timeout;
        while (Clock::now() < deadline) {
            if (done()) return true;
            if (!host_.running()) return false;
            std::this_thread::sleep_for(100ms);
        }
        return false;
    }

    // The visible save dialog's window id and place.
    std::optional<std::pair<std::string, Rect>> wait_for_dialog() {
        std::optional<std::string> id;
        wait_for([&] { return (id = tool({"xdotool", "search", "--onlyvisible", "--name",
                                          "^Save File$"})).has_value(); },
                 60s);
        if (!id) return std::nullopt;
        const std::string first = id->substr(0, id->find('\n'));
        const auto geo = tool({"xdotool", "getwindowgeometry", "--shell", first});
        if (!geo) return std::nullopt;
        Rect r;
        std::istringstream in(*geo);
        for (std::string line; std::getline(in, line);) {
            const auto eq = line.find('=');
            if (eq == std::string::npos) continue;
            const int v = std::atoi(line.c_str() + eq + 1);
            const std::string key = line.substr(0, eq);
            if (key == "X") r.x = v;
            if (key == "Y") r.y = v;
            if (key == "WIDTH") r.w = v;
            if (key == "HEIGHT") r.h = v;
        }
        return std::make_pair(first, r);
    }

    std::optional<app::DecodedImage> screenshot(const fs::path& png) {
        if (!tool({"import", "-window", "root", png.string()})) return std::nullopt;
        const std::string bytes = slurp(png);
        return app::decode_png(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
    }

    // Share of the pixels of r (within the window, above its status bar)
    // that look the same in both shots.
    static double same_share(const app::DecodedImage& a, const app::DecodedImage& b, Rect r) {
        const int x1 = std::min(r.x + r.w, kWindowW), y1 = std::min(r.y + r.h, kWindowH - 40);
        long same = 0, all = 0;
        for (int y = std::max(r.y, 0); y < y1; ++y)
            for (int x = std::max(r.x, 0); x < x1; ++x) {
                const std::size_t at = (static_cast<std::size_t>(y) * a.width + x) * 4;
                bool eq = true;
                for (int c = 0; c < 3; ++c) eq = eq && std::abs(a.rgba[at + c] - b.rgba[at + c]) <= 8;
                same += eq;
                ++all;
            }
        return all == 0 ? 0.0 : static_cast<double>(same) / all;
    }

    std::string status(int round) { return slurp(dir_ / ("status" + std::to_string(round))); }

    fs::path dir_;
    std::string display_;
    Child xvfb_;
    Child host_;
};

TEST_F(NativeDialogOnXvfb, EscapeWritesNothingAndAPathWithEnterWritesTheWorkbook) {
    display_ = app_test::start_xvfb(xvfb_, dir_ / "xvfb.log", kScreenW, kScreenH);
    ASSERT_FALSE(display_.empty()) << "Xvfb did not start:\n" << slurp(dir_ / "xvfb.log");
    const std::string self = fs::read_symlink("/proc/self/exe").string();
    const std::vector<std::string> env = {
        "DISPLAY=" + display_,
        "WAYLAND_DISPLAY=",
        "HOME=" + (dir_ / "home").string(),
        std::string(kHostVar) + "=" + dir_.string(),
        "LIBGL_ALWAYS_SOFTWARE=1",
        "NO_AT_BRIDGE=1",
        "GSETTINGS_BACKEND=memory",  // the chooser keeps settings; no session bus here
        // GTK starting with its locale switch on would make LC_NUMERIC "C.UTF-8".
        "LANG=C.UTF-8",
        "LC_ALL=",
        "LC_NUMERIC=",
    };
    ASSERT_TRUE(host_.start(
        {self, std::string("--gtest_filter=") + kHostTest, "--gtest_also_run_disabled_tests"}, env,
        dir_ / "host.log"));
    ASSERT_TRUE(wait_for([&] { return fs::exists(dir_ / "ready"); }, 60s)) << slurp(dir_ / "host.log");
    std::this_thread::sleep_for(300ms);
    const auto before = screenshot(dir_ / "before.png");
    ASSERT_TRUE(before.has_value());

    // Round 1: the dialog over the window, then Escape.
    write_whole(dir_ / "go1", "");
    auto dialog = wait_for_dialog();
    ASSERT_TRUE(dialog.has_value()) << slurp(dir_ / "host.log");
    const fs::path shot = fs::path(ORVANE_BINARY_DIR) / "native_save_dialog.png";
    std::this_thread::sleep_for(500ms);  // let the chooser draw its contents
    ASSERT_TRUE(screenshot(shot).has_value());
    ASSERT_TRUE(tool({"xdotool", "windowfocus", "--sync", dialog->first}));
    ASSERT_TRUE(tool({"xdotool", "key", "Escape"}));
    ASSERT_TRUE(wait_for([&] { return fs::exists(dir_ / "status1"); }, 30s)) << slurp(dir_ / "host.log");
    EXPECT_EQ(status(1), "Scan complete.");
    EXPECT_TRUE(fs::is_empty(dir_ / "out"));
    EXPECT_EQ(slurp(dir_ / "locale"), "C");

    // The window shows through again where the dialog was.
    std::this_thread::sleep_for(500ms);
    const auto after = screenshot(dir_ / "after.png");
    ASSERT_TRUE(after.has_value());
    EXPECT_GT(same_share(*before, *after, dialog->second), 0.98)
        << "dialog at " << dialog->second.x << "," << dialog->second.y << " "
        << dialog->second.w << "x" << dialog->second.h;

    // Round 2: a typed path and Enter.
    const std::string target = (dir_ / "out" / "audit.xlsx").string();
    write_whole(dir_ / "go2", "");
    dialog = wait_for_dialog();
    ASSERT_TRUE(dialog.has_value()) << slurp(dir_ / "host.log");
    ASSERT_TRUE(tool({"xdotool", "windowfocus", "--sync", dialog->first}));
    ASSERT_TRUE(tool({"xdotool", "key", "ctrl+a"}));
    ASSERT_TRUE(tool({"xdotool", "type", "--delay", "20", target}));
    ASSERT_TRUE(tool({"xdotool", "key", "Return"}));
    ASSERT_TRUE(wait_for([&] { return fs::exists(dir_ / "status2"); }, 30s)) << slurp(dir_ / "host.log");
    EXPECT_EQ(status(2), "Exported full Excel workbook to " + target);
    EXPECT_EQ(slurp(target).substr(0, 2), "PK");
}

}  // namespace
