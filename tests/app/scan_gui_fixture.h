#pragma once
// Whole frames of the window without a window, over the scan fixture's
// application: one headless context per test suite, the pointer, a click.

#include <imgui.h>

#include "headless_context.h"
#include "scan_fixture.h"

namespace app_test {

class ScanGuiFixture : public ScanFixture {
protected:
    static void SetUpTestSuite() { ctx_ = create_headless_context(ImVec2(1920, 1080)); }
    static void TearDownTestSuite() {
        ImGui::DestroyContext(ctx_);
        ctx_ = nullptr;
    }

    void frame_gui() {
        ImGui::NewFrame();
        app.update(ctx);
        ImGui::Render();
    }

    static void mouse(ImVec2 at, bool down) {
        ImGui::GetIO().MousePos = at;
        ImGui::GetIO().MouseDown[0] = down;
    }

    // Pointer over, pressed, released: a frame each, as a hand would.
    void click(ImVec2 at) {
        mouse(at, false);
        frame_gui();
        mouse(at, true);
        frame_gui();
        mouse(at, false);
        frame_gui();
    }

private:
    static inline ImGuiContext* ctx_ = nullptr;
};

}  // namespace app_test
