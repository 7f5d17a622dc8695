#pragma once
// ImGui frames without a window: a fixed display size, the program's fonts
// and style, and mouse input injected by the test.

#include <gtest/gtest.h>
#include <imgui.h>

#include <functional>

#include "headless_context.h"

namespace app_test {

class HeadlessGui : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ctx_ = create_headless_context(ImVec2(1000, 700));
    }
    static void TearDownTestSuite() {
        ImGui::DestroyContext(ctx_);
        ctx_ = nullptr;
    }
    void SetUp() override {
        // Start each test with the pointer away and released.
        mouse(ImVec2(-1000, -1000), false);
        frame([] {});
        frame([] {});
    }

    static void mouse(ImVec2 pos, bool down) {
        ImGuiIO& io = ImGui::GetIO();
        io.MousePos = pos;
        io.MouseDown[0] = down;
    }

    // One frame with body drawn in a full-display window; returns the mouse
    // cursor that the frame asked for.
    static ImGuiMouseCursor frame(const std::function<void()>& body) {
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImGui::GetIO().DisplaySize);
        ImGui::Begin("test", nullptr,
                     ImGuiWindowFlags_NoDecoration | ImGuiWindowFlags_NoSavedSettings);
        body();
        ImGui::End();
        const ImGuiMouseCursor cursor = ImGui::GetMouseCursor();
        ImGui::Render();
        return cursor;
    }

    static ImVec2 centre(ImVec2 min, ImVec2 max) {
        return ImVec2((min.x + max.x) / 2, (min.y + max.y) / 2);
    }

private:
    static inline ImGuiContext* ctx_ = nullptr;
};

}  // namespace app_test
