// Glyphs on demand: code points that the start-up atlas lacks are rasterised
// between frames into the atlas' free area, from the first file of each
// font's lookup chain that has them. When the free area is full the atlas
// grows downwards in place: existing glyphs keep their pixels (their texture
// coordinates are rescaled), so nothing is rasterised twice.

#include <imgui.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

#include "app/font_table.h"
#include "app/fonts.h"

namespace app {

namespace {

using namespace font_detail;

constexpr int kMinGrowthRows = 256;

int source_file(Family family, char32_t cp) {
    FontTable& t = table();
    auto [it, inserted] = t.source[family].try_emplace(cp, -1);
    if (!inserted) return it->second;
    for (int f : t.chain[family]) {
        FontFile& file = t.files[f];
        if (ensure_loaded(file) && stbtt_FindGlyphIndex(&file.info, static_cast<int>(cp)) != 0) {
            it->second = f;
            break;
        }
    }
    return it->second;
}

// The em of a family at a text size, in pixels: what its first face gets
// when the toolkit fits that face's ascent and descent into the size.
// Fallback faces are drawn at the same em, so their letters match the
// family's in size whatever room their own metrics leave for marks.
float em_pixels(Family family, float size, int file) {
    FontTable& t = table();
    int primary = file;
    if (!t.chain[family].empty() && t.files[t.chain[family].front()].ok) primary = t.chain[family].front();
    const stbtt_fontinfo& info = t.files[primary].info;
    return stbtt_ScaleForPixelHeight(&info, size) / stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
}

// Fallback glyphs (thousands on a CJK site) are rasterised once per tier of
// sizes, at the tier's largest, and drawn at most 15% smaller at its other
// sizes; the family's own faces get every size exactly.
float tier_size(float size) {
    static constexpr float kTierTops[] = {10.5f, 12.0f, 13.5f, 15.0f, 17.0f, 20.0f, 23.0f};
    for (float top : kTierTops)
        if (size <= top) return top;
    return size;
}

// Adds rows at the bottom of the atlas and makes them the free area. False
// when the atlas may not grow any more.
bool grow(ImFontAtlas& atlas, GlyphUpdate& up) {
    FontTable& t = table();
    const int old_h = atlas.TexHeight;
    const int new_h = std::min(t.max_height, old_h + std::max(kMinGrowthRows, old_h / 2));
    if (new_h <= old_h) return false;
    const std::size_t w = static_cast<std::size_t>(atlas.TexWidth);
    auto* alpha = static_cast<unsigned char*>(IM_ALLOC(w * new_h));
    std::memcpy(alpha, atlas.TexPixelsAlpha8, w * old_h);
    std::memset(alpha + w * old_h, 0, w * (new_h - old_h));
    IM_FREE(atlas.TexPixelsAlpha8);
    atlas.TexPixelsAlpha8 = alpha;
    if (atlas.TexPixelsRGBA32) {
        auto* rgba = static_cast<unsigned int*>(IM_ALLOC(w * new_h * 4));
        std::memcpy(rgba, atlas.TexPixelsRGBA32, w * old_h * 4);
        std::fill(rgba + w * old_h, rgba + w * new_h, IM_COL32(255, 255, 255, 0));
        IM_FREE(atlas.TexPixelsRGBA32);
        atlas.TexPixelsRGBA32 = rgba;
    }
    // Texture coordinates are fractions of the height: rescale them.
    const float k = static_cast<float>(old_h) / static_cast<float>(new_h);
    atlas.TexHeight = new_h;
    atlas.TexUvScale = ImVec2(1.0f / atlas.TexWidth, 1.0f / new_h);
    atlas.TexUvWhitePixel.y *= k;
    for (ImVec4& uv : atlas.TexUvLines) {
        uv.y *= k;
        uv.w *= k;
    }
    for (ImFont* f : atlas.Fonts) {
        for (ImFontGlyph& g : f->Glyphs) {
            g.V0 *= k;
            g.V1 *= k;
        }
    }
    t.free_x = 0;
    t.free_y = old_h;
    t.free_w = atlas.TexWidth;
    t.free_h = new_h - old_h;
    t.shelf_x = t.shelf_y = t.shelf_h = 0;
    up.grown = true;
    return true;
}

// A place for a w x h bitmap in the free area (shelves, left to right).
bool place(int w, int h, int& x, int& y) {
    FontTable& t = table();
    if (t.shelf_x + w > t.free_w) {
        t.shelf_y += t.shelf_h;
        t.shelf_x = 0;
        t.shelf_h = 0;
    }
    if (w > t.free_w || t.shelf_y + h > t.free_h) return false;
    x = t.free_x + t.shelf_x;
    y = t.free_y + t.shelf_y;
    t.shelf_x += w;
    t.shelf_h = std::max(t.shelf_h, h);
    return true;
}

void mark_dirty(GlyphUpdate& up, int y0, int y1) {
    if (up.dirty_y1 <= up.dirty_y0) {
        up.dirty_y0 = y0;
        up.dirty_y1 = y1;
    } else {
        up.dirty_y0 = std::min(up.dirty_y0, y0);
        up.dirty_y1 = std::max(up.dirty_y1, y1);
    }
}

// Rasterises cp from file with an em of em_px pixels into the atlas, as the
// toolkit's own builder does (stb_truetype, oversampled and prefiltered).
// False when the atlas is full and may not grow.
bool rasterise(ImFontAtlas& atlas, int file_index, float em_px, char32_t cp, Slot& slot,
               GlyphUpdate& up) {
    FontFile& file = table().files[file_index];
    const int oh = file.fallback ? 1 : 2;
    const int glyph = stbtt_FindGlyphIndex(&file.info, static_cast<int>(cp));
    const float scale = stbtt_ScaleForMappingEmToPixels(&file.info, em_px);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&file.info, glyph, &advance, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&file.info, glyph, scale * oh, scale, 0, 0, &x0, &y0, &x1, &y1);
    slot.advance = scale * static_cast<float>(advance);
    if (x1 <= x0 || y1 <= y0) {  // white space: an advance only
        slot.placed = true;
        return true;
    }
    slot.w = x1 - x0 + oh - 1;
    slot.h = y1 - y0;
    const int pad = atlas.TexGlyphPadding;
    while (!place(slot.w + pad, slot.h + pad, slot.px, slot.py))
        if (!grow(atlas, up)) return false;
    float sub_x = 0, sub_y = 0;
    stbtt_MakeGlyphBitmapSubpixelPrefilter(
        &file.info, atlas.TexPixelsAlpha8 + static_cast<std::size_t>(slot.py) * atlas.TexWidth + slot.px,
        slot.w, slot.h, atlas.TexWidth, scale * oh, scale, 0, 0, oh, 1, &sub_x, &sub_y, glyph);
    slot.x0 = static_cast<float>(x0) / oh + sub_x;
    slot.y0 = static_cast<float>(y0) + sub_y;
    slot.x1 = static_cast<float>(x0 + slot.w) / oh + sub_x;
    slot.y1 = static_cast<float>(y0 + slot.h) + sub_y;
    slot.placed = true;
    mark_dirty(up, slot.py, slot.py + slot.h);
    return true;
}

// Gives cp to every font that lacks it. False when the atlas is full.
bool add_code_point(ImFontAtlas& atlas, char32_t cp, std::vector<bool>& changed, GlyphUpdate& up) {
    FontTable& t = table();
    for (std::size_t k = 0; k < t.baked.size(); ++k) {
        BakedFont& b = t.baked[k];
        if (b.font->FindGlyphNoFallback(static_cast<ImWchar>(cp))) continue;
        const int file = source_file(b.family, cp);
        if (file < 0) continue;
        const bool fallback = t.files[file].fallback;
        const float em = em_pixels(b.family, fallback ? tier_size(b.size) : b.size, file);
        const float scale = em_pixels(b.family, b.size, file) / em;
        const std::uint64_t key = static_cast<std::uint64_t>(cp) |
                                  static_cast<std::uint64_t>(file) << 21 |
                                  static_cast<std::uint64_t>(std::lround(em * 64)) << 32;
        Slot& slot = t.slots[key];
        if (!slot.placed && !rasterise(atlas, file, em, cp, slot, up)) {
            t.slots.erase(key);
            return false;
        }
        if (!changed[k]) {
            // The lookup table build appends a tab glyph when the last glyph
            // is not one; drop it so it is not doubled.
            if (!b.font->Glyphs.empty() && b.font->Glyphs.back().Codepoint == '\t')
                b.font->Glyphs.pop_back();
            changed[k] = true;
        }
        const float top = std::round(b.font->Ascent);
        const float iw = 1.0f / atlas.TexWidth, ih = 1.0f / atlas.TexHeight;
        const float advance = fallback ? std::round(slot.advance * scale) : slot.advance;
        b.font->AddGlyph(b.font->ConfigData, static_cast<ImWchar>(cp), slot.x0 * scale,
                         slot.y0 * scale + top, slot.x1 * scale, slot.y1 * scale + top,
                         slot.px * iw, slot.py * ih, (slot.px + slot.w) * iw,
                         (slot.py + slot.h) * ih, advance);
    }
    return true;
}

// Copies the changed rows of the alpha atlas into the RGBA copy.
void sync_rgba(ImFontAtlas& atlas, int y0, int y1) {
    if (!atlas.TexPixelsRGBA32 || y1 <= y0) return;
    const std::size_t begin = static_cast<std::size_t>(y0) * atlas.TexWidth;
    const std::size_t end = static_cast<std::size_t>(y1) * atlas.TexWidth;
    for (std::size_t i = begin; i < end; ++i)
        atlas.TexPixelsRGBA32[i] = IM_COL32(255, 255, 255, atlas.TexPixelsAlpha8[i]);
}

}  // namespace

void limit_font_atlas_height(int rows) {
    table().max_height = std::min(table().max_height, rows);
}

GlyphUpdate add_font_glyphs(ImGuiIO& io, const std::vector<char32_t>& code_points,
                            std::chrono::steady_clock::time_point deadline) {
    FontTable& t = table();
    GlyphUpdate up;
    if (t.baked.empty()) return up;
    ImFontAtlas& atlas = *io.Fonts;
    std::vector<bool> changed(t.baked.size(), false);
    const std::size_t handled_before = t.on_demand;
    for (char32_t cp : code_points) {
        // Beyond 16 bits the toolkit draws the replacement mark.
        if (cp > 0xFFFF || t.handled[cp]) continue;
        // At least one per call, so the work always moves on.
        if (t.on_demand > handled_before && std::chrono::steady_clock::now() > deadline) {
            up.more = true;
            break;
        }
        t.handled[cp] = true;
        ++t.on_demand;
        // A full atlas leaves the rest to the replacement mark.
        if (!add_code_point(atlas, cp, changed, up)) break;
    }
    for (std::size_t k = 0; k < t.baked.size(); ++k)
        if (changed[k]) t.baked[k].font->BuildLookupTable();
    sync_rgba(atlas, up.dirty_y0, up.dirty_y1);
    return up;
}

}  // namespace app
