#pragma once
// The embedded PNG images: lookup by file name, decoding, and the textures
// made from them. Textures are created lazily on the GUI thread the first
// time an image is drawn; an image that does not decode draws nothing.

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include <imgui.h>

namespace app {

struct DecodedImage {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgba;  // width * height * 4 bytes, straight alpha
};

struct EmbeddedImage {
    std::string_view name;
    const unsigned char* data = nullptr;
    std::size_t size = 0;
};

// The window icon; the same artwork as the sidebar logo's mark.
inline constexpr std::string_view kWindowIcon = "00_Orvane_Window_Icon.png";

// Every image compiled into the program, in file-name order.
std::vector<EmbeddedImage> embedded_images();
std::optional<EmbeddedImage> find_embedded_image(std::string_view name);

// 8-bit RGBA pixels of a PNG; none when the bytes do not decode.
std::optional<DecodedImage> decode_png(const unsigned char* data, std::size_t size);

// Creates a texture from pixels; returns 0 on failure. The window installs
// one backed by OpenGL; without one (tests) no image is drawn.
using TextureUploader = std::function<ImTextureID(const DecodedImage&)>;
void set_texture_uploader(TextureUploader uploader);

// The texture of an embedded image, created on first use and cached (a
// failure is cached too); null when there is none.
ImTextureID image_texture(std::string_view name);

// Reserves size at the cursor and draws the image scaled to exactly that size.
void draw_image(std::string_view name, ImVec2 size);
// Draws the image into a rectangle without touching the layout.
void paint_image(ImDrawList* dl, std::string_view name, ImVec2 min, ImVec2 max);

}  // namespace app
