/*
 * Installs an uploader that turns each decoded RGBA image into an OpenGL texture with a full mip
 * chain, each level built from the one above by an alpha-weighted 2 x 2 box filter, down to 1 x 1.
 */
#include "app/gl_textures.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstdint>

#include "app/images.h"

namespace app {

namespace {

// The next mip level: each pixel the mean of up to 2 x 2 source pixels,
// weighted by alpha so transparent edges do not darken.
DecodedImage half_size(const DecodedImage& src) {
    DecodedImage dst;
    // Each side is halved, floored and never below 1: 5 x 1 becomes 2 x 1 (source column 4
    // unused), 1 x 4 becomes 1 x 2.
    dst.width = std::max(1, src.width / 2);
    dst.height = std::max(1, src.height / 2);
    dst.rgba.resize(static_cast<std::size_t>(dst.width) * dst.height * 4);
    for (int y = 0; y < dst.height; ++y) {
        for (int x = 0; x < dst.width; ++x) {
            unsigned sum[4] = {};
            unsigned n = 0;
            for (int dy = 0; dy < 2; ++dy) {
                for (int dx = 0; dx < 2; ++dx) {
                    // Clamping repeats the last row or column when a side is 1, so n is always 4
                    // and a 1-wide image averages each pixel with itself.
                    const int sx = std::min(src.width - 1, x * 2 + dx);
                    const int sy = std::min(src.height - 1, y * 2 + dy);
                    const unsigned char* p =
                        &src.rgba[(static_cast<std::size_t>(sy) * src.width + sx) * 4];
                    // Colour is summed weighted by alpha, then divided by the alpha sum: a red
                    // pixel at alpha 255 beside three transparent black ones stays pure red (255)
                    // at alpha 63, not a dark quarter red.
                    for (int c = 0; c < 3; ++c) sum[c] += p[c] * p[3];
                    sum[3] += p[3];
                    ++n;
                }
            }
            unsigned char* q = &dst.rgba[(static_cast<std::size_t>(y) * dst.width + x) * 4];
            for (int c = 0; c < 3; ++c)
                q[c] = static_cast<unsigned char>(sum[3] ? sum[c] / sum[3] : 0);
            q[3] = static_cast<unsigned char>(sum[3] / n);
        }
    }
    return dst;
}

}  // namespace

void install_gl_texture_uploader() {
    set_texture_uploader([](const DecodedImage& img) -> ImTextureID {
        GLuint tex = 0;
        glGenTextures(1, &tex);
        // A failed name allocation yields a null texture ID.
        if (tex == 0) return nullptr;
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        // The images are drawn well below their pixel size; mip levels keep
        // them smooth.
        DecodedImage level = img;
        for (GLint i = 0;; ++i) {
            glTexImage2D(GL_TEXTURE_2D, i, GL_RGBA, level.width, level.height, 0, GL_RGBA,
                         GL_UNSIGNED_BYTE, level.rgba.data());
            // Level 0 is the image itself; each pass uploads one level and halves it, stopping
            // after the 1 x 1 level, so the chain is complete for the mipmap minification filter.
            if (level.width == 1 && level.height == 1) break;
            level = half_size(level);
        }
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(tex));
    });
}

}  // namespace app
