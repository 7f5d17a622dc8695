#pragma once
// An ImGui context for frames without a window, set up as the window sets up
// its own: the program's fonts, style and input settings, and a texture name
// for the font atlas (so a draw list that loses the font texture fails the
// toolkit's check, as it would in the window). Shared by the headless tests
// and the GUI benchmarks.

#include <imgui.h>

#include <cstdint>

#include "app/fonts.h"
#include "app/theme.h"

namespace app_test {

// The font atlas's texture name in headless frames.
inline const ImTextureID kFontTexture = reinterpret_cast<ImTextureID>(std::uintptr_t{7});

// Creates the context, makes it current and returns it; the caller destroys it.
inline ImGuiContext* create_headless_context(ImVec2 display) {
    ImGuiContext* ctx = ImGui::CreateContext();
    ImGuiIO& io = ImGui::GetIO();
    app::apply_io_settings(io);
    // Keyboard navigation needs a key map: key i is KeysDown[i].
    for (int k = 0; k < ImGuiKey_COUNT; ++k) io.KeyMap[k] = k;
    io.DisplaySize = display;
    io.DeltaTime = 1.0f / 60.0f;
    app::load_fonts(io);
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    io.Fonts->SetTexID(kFontTexture);
    app::apply_style(ImGui::GetStyle());
    return ctx;
}

}  // namespace app_test
