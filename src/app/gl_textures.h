#pragma once
// Texture uploads through the window's OpenGL context (GUI thread only).

namespace app {

// Installs the uploader that makes OpenGL textures for the embedded images.
void install_gl_texture_uploader();

}  // namespace app
