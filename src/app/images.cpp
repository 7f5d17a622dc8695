/*
 * Looks up embedded PNGs by name in a build-generated table and decodes them to RGBA with
 * stb_image. image_texture uploads each decoded image through the installed uploader and caches
 * one texture per name, null included. A name is therefore decoded at most once per uploader.
 * paint_image and draw_image both go through image_texture and draw nothing on null.
 */
#include "app/images.h"

#include <map>
#include <string>

#include <stb_image.h>

// Generated at build time from assets/*.png.
struct EmbeddedFile {
    const char* name;
    const unsigned char* data;
    std::size_t size;
};
// The table ends at an entry with a null name, where both scans stop.
extern const EmbeddedFile orvane_asset_table[];

namespace app {

namespace {

TextureUploader& uploader() {
    static TextureUploader u;
    return u;
}

// std::less<> lets find take a string_view without building a std::string.
std::map<std::string, ImTextureID, std::less<>>& cache() {
    static std::map<std::string, ImTextureID, std::less<>> c;
    return c;
}

}  // namespace

std::vector<EmbeddedImage> embedded_images() {
    std::vector<EmbeddedImage> out;
    for (const EmbeddedFile* f = orvane_asset_table; f->name; ++f)
        out.push_back({f->name, f->data, f->size});
    return out;
}

std::optional<EmbeddedImage> find_embedded_image(std::string_view name) {
    for (const EmbeddedFile* f = orvane_asset_table; f->name; ++f)
        if (name == f->name) return EmbeddedImage{f->name, f->data, f->size};
    return std::nullopt;
}

std::optional<DecodedImage> decode_png(const unsigned char* data, std::size_t size) {
    // stb takes the length as an int, so larger buffers are refused.
    if (!data || size == 0 || size > static_cast<std::size_t>(INT32_MAX)) return std::nullopt;
    int w = 0, h = 0, n = 0;
    // Requesting 4 channels whatever n is makes the buffer w*h*4 bytes, e.g. 2x3 gives 24.
    unsigned char* px = stbi_load_from_memory(data, static_cast<int>(size), &w, &h, &n, 4);
    if (!px) return std::nullopt;
    DecodedImage img;
    img.width = w;
    img.height = h;
    img.rgba.assign(px, px + static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4);
    stbi_image_free(px);
    return img;
}

void set_texture_uploader(TextureUploader u) {
    uploader() = std::move(u);
    // Entries cached before a uploader existed, including nulls, are dropped so the next draw
    // uploads again.
    cache().clear();
}

ImTextureID image_texture(std::string_view name) {
    auto& c = cache();
    if (auto it = c.find(name); it != c.end()) return it->second;
    ImTextureID tex = nullptr;
    if (uploader()) {
        if (auto img = find_embedded_image(name)) {
            if (auto px = decode_png(img->data, img->size)) tex = uploader()(*px);
        }
    }
    c.emplace(std::string(name), tex);
    return tex;
}

void paint_image(ImDrawList* dl, std::string_view name, ImVec2 min, ImVec2 max) {
    if (ImTextureID tex = image_texture(name)) dl->AddImage(tex, min, max);
}

void draw_image(std::string_view name, ImVec2 size) {
    const ImVec2 p = ImGui::GetCursorScreenPos();
    // The space is reserved even when nothing is drawn, so the layout does not depend on the
    // image.
    ImGui::Dummy(size);
    if (ImGui::IsItemVisible())
        paint_image(ImGui::GetWindowDrawList(), name, p, ImVec2(p.x + size.x, p.y + size.y));
}

}  // namespace app
