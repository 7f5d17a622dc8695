// Orvane Crawlmere: window, start-up and the event loop.

#include <GLFW/glfw3.h>
#include <imgui.h>

#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "app/app_state.h"
#include "app/fonts.h"
#include "app/gl_font_texture.h"
#include "app/gl_textures.h"
#include "app/glyph_collector.h"
#include "app/images.h"
#include "app/theme.h"
#include "app/widgets.h"

namespace {

constexpr const char* kTitle = "Orvane Crawlmere";
constexpr int kMinWidth = 1020;
constexpr int kMinHeight = 640;
// Size when restored from maximised (and under X servers without a window
// manager, which cannot maximise).
constexpr int kInitialWidth = 1280;
constexpr int kInitialHeight = 800;
// Time for new glyphs between two frames; what is left waits for the next.
constexpr std::chrono::milliseconds kGlyphBudget{25};

std::string g_last_glfw_error;

void on_glfw_error(int, const char* description) {
    g_last_glfw_error = description ? description : "unknown window system error";
}

int fail(const std::string& message) {
    std::fprintf(stderr, "Error: %s\n", message.c_str());
    return 1;
}

// Repaint requests may come from the crawl thread at any time, also while
// the window is being torn down: they go through this gate, which is closed
// before GLFW shuts down.
struct RepaintGate {
    std::mutex mu;
    bool open = true;
};

// How long an exit waits for a crawl that was asked to stop.
constexpr auto kCrawlExitWait = std::chrono::milliseconds(1000);

bool wait_for_crawl_end(const app::CrawlmereApp& state) {
    const auto deadline = std::chrono::steady_clock::now() + kCrawlExitWait;
    while (!state.crawl_thread_done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

void set_window_icon(GLFWwindow* window) {
    const auto png = app::find_embedded_image(app::kWindowIcon);
    if (!png) return;
    auto img = app::decode_png(png->data, png->size);
    if (!img) return;
    GLFWimage icon{img->width, img->height, img->rgba.data()};
    glfwSetWindowIcon(window, 1, &icon);
}

}  // namespace

int main() {
    glfwSetErrorCallback(on_glfw_error);
    if (!glfwInit()) return fail(g_last_glfw_error.empty() ? "cannot start GLFW" : g_last_glfw_error);

    glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
    glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
    glfwWindowHint(GLFW_MAXIMIZED, GLFW_TRUE);
    glfwWindowHintString(GLFW_X11_CLASS_NAME, kTitle);
    glfwWindowHintString(GLFW_X11_INSTANCE_NAME, kTitle);
    GLFWwindow* window = glfwCreateWindow(kInitialWidth, kInitialHeight, kTitle, nullptr, nullptr);
    if (!window) {
        const std::string msg =
            g_last_glfw_error.empty() ? "cannot create the window" : g_last_glfw_error;
        glfwTerminate();
        return fail(msg);
    }
    glfwSetWindowSizeLimits(window, kMinWidth, kMinHeight, GLFW_DONT_CARE, GLFW_DONT_CARE);
    set_window_icon(window);
    glfwMakeContextCurrent(window);
    glfwSwapInterval(1);

    IMGUI_CHECKVERSION();
    ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    app::apply_io_settings(io);
    if (!ImGui_ImplGlfw_InitForOpenGL(window, true) || !ImGui_ImplOpenGL3_Init("#version 130")) {
        ImGui::DestroyContext();
        glfwDestroyWindow(window);
        glfwTerminate();
        return fail("cannot set up OpenGL rendering");
    }
    app::install_gl_texture_uploader();

    GLint max_texture = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &max_texture);
    if (max_texture > 0) app::limit_font_atlas_height(max_texture);

    // Creation step.
    app::load_fonts(io);
    app::apply_style(ImGui::GetStyle());
    app::CrawlmereApp state = app::create_app();
    app::collect_startup_glyphs(state.glyphs, state);
    app::add_font_glyphs(io, state.glyphs.code_points());
    state.glyphs.take_new_arrivals();
    // The font texture is made now, from the complete atlas; later glyphs
    // are copied into it between frames.
    ImGui_ImplOpenGL3_CreateDeviceObjects();

    auto gate = std::make_shared<RepaintGate>();
    app::GuiContext ctx;
    ctx.repaint = [gate] {
        std::lock_guard<std::mutex> lock(gate->mu);
        if (gate->open) glfwPostEmptyEvent();
    };
    ctx.is_maximized = [window] { return glfwGetWindowAttrib(window, GLFW_MAXIMIZED) == GLFW_TRUE; };
    ctx.maximize = [window] { glfwMaximizeWindow(window); };

    const ImVec4 clear = app::colour_vec(app::kPanelBackground);
    // The loop sleeps until something happens, then draws a few frames so
    // hover and layout settle.
    int frames_left = 3;
    bool glyphs_due = false;  // collected characters still without glyphs
    while (!glfwWindowShouldClose(window)) {
        if (frames_left > 0) {
            glfwPollEvents();
            --frames_left;
        } else {
            // The caret blinks, and a running scan's time counts up even
            // while a fetch keeps the crawl quiet.
            if (io.WantTextInput || state.is_scanning) glfwWaitEventsTimeout(0.5);
            else glfwWaitEvents();
            frames_left = 2;
        }
        if (glfwWindowShouldClose(window)) break;

        // Characters that arrived since the last frame (crawled or typed
        // text) get their glyphs before this one is drawn, a frame's worth
        // of work at a time.
        app::collect_user_text_glyphs(state.glyphs, state);
        if (state.glyphs.take_new_arrivals()) glyphs_due = true;
        if (glyphs_due) {
            const app::GlyphUpdate up =
                app::add_font_glyphs(io, state.glyphs.code_points(),
                                     std::chrono::steady_clock::now() + kGlyphBudget);
            app::upload_font_glyphs(io, up);
            glyphs_due = up.more;
        }

        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        state.update(ctx);
        ImGui::Render();
        // Text that arrived during this frame is drawn again, with its glyphs.
        if (state.glyphs.take_new_arrivals()) glyphs_due = true;
        if (glyphs_due) frames_left = std::max(frames_left, 1);

        int fb_w = 0, fb_h = 0;
        glfwGetFramebufferSize(window, &fb_w, &fb_h);
        glViewport(0, 0, fb_w, fb_h);
        glClearColor(clear.x, clear.y, clear.z, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glfwSwapBuffers(window);
    }

    // A crawl still running is asked to stop and can no longer ask for
    // frames.
    state.stop_for_exit();
    {
        std::lock_guard<std::mutex> lock(gate->mu);
        gate->open = false;
    }
    ImGui_ImplOpenGL3_Shutdown();
    ImGui_ImplGlfw_Shutdown();
    ImGui::DestroyContext();
    glfwDestroyWindow(window);
    glfwTerminate();
    // A stopped crawl ends at its next check, but one waiting on a fetch that
    // never answers holds on until the request times out. Rather than wait
    // for it, leave without the exit handlers: the crawl's TLS and network
    // libraries would be torn down under its feet. Everything the program
    // keeps is written when it happens, so nothing is lost.
    if (!wait_for_crawl_end(state)) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
