// "Copy XML" reaches the X clipboard: on a display of its own (Xvfb), the
// Sitemap tab is drawn in a GLFW window through the toolkit's GLFW backend,
// the button is pressed, and xclip reads the clipboard back while the window
// keeps answering the selection requests.
#include <GLFW/glfw3.h>
#include <gtest/gtest.h>
#include <imgui.h>

#include "backends/imgui_impl_glfw.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include "app/app_state.h"
#include "app/fonts.h"
#include "app/theme.h"
#include "app/x_session.h"
#include "audit/sitemap/sitemap.h"
#include "tab_test_util.h"

namespace {

namespace fs = std::filesystem;
using app_test::Child;
using app_test::Clock;
using namespace std::chrono_literals;

class SitemapClipboard : public ::testing::Test {
protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orvane_clipboard_" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext() != nullptr) {
            ImGui_ImplGlfw_Shutdown();
            ImGui::DestroyContext();
        }
        if (window_ != nullptr) glfwDestroyWindow(window_);
        glfwTerminate();
        xvfb_.stop();
        fs::remove_all(dir_);
    }

    void frame(const std::function<void()>& body) {
        glfwPollEvents();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("test", nullptr, ImGuiWindowFlags_NoDecoration);
        body();
        ImGui::End();
        ImGui::Render();
    }

    fs::path dir_;
    Child xvfb_;
    GLFWwindow* window_ = nullptr;
};

TEST_F(SitemapClipboard, CopyXmlReadsBackFromTheXClipboard) {
    const std::string display = app_test::start_xvfb(xvfb_, dir_ / "xvfb.log", 1280, 800);
    ASSERT_FALSE(display.empty()) << "Xvfb did not start:\n" << app_test::slurp(dir_ / "xvfb.log");
    ::setenv("DISPLAY", display.c_str(), 1);
    ::unsetenv("WAYLAND_DISPLAY");
    ASSERT_TRUE(glfwInit());
    glfwWindowHint(GLFW_CLIENT_API, GLFW_NO_API);
    window_ = glfwCreateWindow(1020, 640, "Orvane Crawlmere", nullptr, nullptr);
    ASSERT_NE(window_, nullptr);
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    io.IniFilename = nullptr;
    ASSERT_TRUE(ImGui_ImplGlfw_InitForOther(window_, false));
    app::load_fonts(io);
    unsigned char* pixels = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&pixels, &w, &h);
    app::apply_style(ImGui::GetStyle());

    // A sitemap of some size, with the characters XML escapes.
    app::CrawlmereApp a;
    for (int i = 0; i < 5000; ++i) {
        crawler::CrawledPage p;
        p.url = "https://shop.example/p/" + std::to_string(i) + "?a=1&b=%C3%A9";
        p.status = 200;
        a.pages.push_back(p);
    }
    a.sitemap_xml = sitemap::generate_sitemap_xml(a.pages);
    ++a.sitemap_xml_revision;
    app::GuiContext ctx;
    frame([&] {
        views_test::click("Copy XML");
        a.render_sitemap_tab(ctx);
    });
    frame([&] { a.render_sitemap_tab(ctx); });
    ASSERT_EQ(a.status_message, "Copied sitemap.xml to clipboard.");

    // The window owns the selection: it must keep handling events while
    // xclip asks for the text.
    Child xclip;
    ASSERT_TRUE(xclip.start({"xclip", "-o", "-selection", "clipboard"}, {"DISPLAY=" + display},
                            dir_ / "clipboard.txt"));
    std::optional<int> exit;
    const auto deadline = Clock::now() + 30s;
    while (!(exit = xclip.wait_exit(0s)) && Clock::now() < deadline) glfwWaitEventsTimeout(0.02);
    ASSERT_EQ(exit, 0) << app_test::slurp(dir_ / "clipboard.txt").substr(0, 200);
    const std::string read_back = app_test::slurp(dir_ / "clipboard.txt");
    EXPECT_EQ(read_back.size(), a.sitemap_xml.size());
    EXPECT_TRUE(read_back == a.sitemap_xml);
}

}  // namespace
