/*
 * Keeps the renderer's OpenGL font texture in step with the atlas after on-demand glyphs: a grown
 * atlas is rebuilt whole by the renderer, otherwise only the changed band of rows is copied in
 * place.
 */
#include "app/gl_font_texture.h"

#include <GL/gl.h>
#include <imgui.h>

#include <cstdint>

#include "backends/imgui_impl_opengl3.h"

#ifndef GL_UNPACK_ROW_LENGTH
#define GL_UNPACK_ROW_LENGTH 0x0CF2
#endif

namespace app {

void upload_font_glyphs(ImGuiIO& io, const GlyphUpdate& update) {
    ImFontAtlas& atlas = *io.Fonts;
    const auto tex = static_cast<GLuint>(reinterpret_cast<std::uintptr_t>(atlas.TexID));
    if (update.grown) {
        ImGui_ImplOpenGL3_DestroyFontsTexture();
        ImGui_ImplOpenGL3_CreateFontsTexture();
        return;
    }
    // Nothing to copy without a texture, without a non-empty band (dirty_y1 > dirty_y0) or without
    // RGBA pixels in the atlas.
    if (tex == 0 || update.dirty_y1 <= update.dirty_y0 || !atlas.TexPixelsRGBA32) return;
    GLint previous = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
    glBindTexture(GL_TEXTURE_2D, tex);
    glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    // Whole-width rows: row 100 of a 1024-wide atlas starts 102400 pixels into the packed RGBA32
    // data.
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, update.dirty_y0, atlas.TexWidth,
                    update.dirty_y1 - update.dirty_y0, GL_RGBA, GL_UNSIGNED_BYTE,
                    atlas.TexPixelsRGBA32 + static_cast<std::size_t>(update.dirty_y0) * atlas.TexWidth);
    glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
}

}  // namespace app
