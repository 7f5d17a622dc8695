#pragma once
// Internal to fonts.cpp and font_glyphs.cpp: the font files, the baked fonts
// and the state of the glyphs added on demand.

#include <imgui.h>
#include <stb_truetype.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/fonts.h"

namespace app::font_detail {

struct FontFile {
    std::string name;
    std::vector<std::string> paths;  // tried in order
    // The family's own faces are oversampled like the start-up atlas;
    // fallback faces are drawn at whole-pixel advances.
    bool fallback = false;
    // Read on first use; the atlas keeps pointers into bytes.
    bool tried = false;
    bool ok = false;
    std::unique_ptr<std::string> bytes;
    stbtt_fontinfo info{};
};

enum Family { kRegular = 0, kBold = 1, kMono = 2, kFamilyCount = 3 };

struct BakedFont {
    ImFont* font = nullptr;
    float size = 0;
    Family family = kRegular;
};

// A rasterised glyph in the atlas, in pixels; offsets from the pen on the
// baseline. Fonts whose lookups end in the same file at the same em share it.
struct Slot {
    bool placed = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    int px = 0, py = 0, w = 0, h = 0;
    float advance = 0;
};

struct FontTable {
    std::vector<FontFile> files;
    std::vector<int> chain[kFamilyCount];  // file indices in lookup order
    FontFamilies families;
    std::vector<BakedFont> baked;
    std::vector<std::pair<float, ImFont*>> regular;
    std::vector<std::pair<float, ImFont*>> bold;
    ImFont* mono = nullptr;

    // Glyphs on demand, reset by load_fonts: the free area they go into
    // (filled in shelves), the rasterised glyphs and where each code point
    // comes from.
    int free_x = 0, free_y = 0, free_w = 0, free_h = 0;
    int shelf_x = 0, shelf_y = 0, shelf_h = 0;
    std::unordered_map<std::uint64_t, Slot> slots;
    std::unordered_map<char32_t, int> source[kFamilyCount];  // -1: no file has it
    std::vector<bool> handled;  // code points already given to every font
    std::size_t on_demand = 0;
    // A bound on the memory the atlas takes (about 160 MiB with its RGBA
    // copy at 8192 rows, some 10 000 CJK characters), or less when the
    // graphics driver takes no taller texture.
    int max_height = 8192;
};

FontTable& table();
bool ensure_loaded(FontFile& f);

}  // namespace app::font_detail
