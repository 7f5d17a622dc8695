#pragma once
// Keeps the renderer's font texture in step with the atlas after glyphs
// were added on demand (GL context current, between frames).

#include "app/fonts.h"

struct ImGuiIO;

namespace app {

// A grown atlas is uploaded whole through the renderer; otherwise only the
// changed rows are copied into the existing texture. The renderer's device
// objects must exist (ImGui_ImplOpenGL3_CreateDeviceObjects), or it would
// make a second texture at its first frame.
void upload_font_glyphs(ImGuiIO& io, const GlyphUpdate& update);

}  // namespace app
