#pragma once
// Fonts: the proportional family (Segoe UI, then DejaVu Sans, then the
// toolkit's built-in font), the bold family `orvane_bold` (the bold faces,
// then a copy of the proportional list) and a monospace face. Each family is
// baked at every text size the window uses; lookups take the nearest size.
//
// Up front the atlas holds Latin text and the program's own symbols. Every
// other character is added on demand (add_font_glyphs) from the first font
// of the family's chain that has it: the family's own faces, then fallback
// fonts for the scripts DejaVu lacks (CJK, Thai, Indic...). A character no
// installed font has draws as the replacement mark U+FFFD.

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

struct ImFont;
struct ImGuiIO;

namespace app {

// Font names, in the order files are tried.
inline constexpr const char* kSegoeUi = "segoe_ui";
inline constexpr const char* kSegoeUiBold = "segoe_ui_bold";
inline constexpr const char* kDejaVuSans = "dejavu_sans";
inline constexpr const char* kDejaVuSansBold = "dejavu_sans_bold";
inline constexpr const char* kBuiltinFont = "builtin";

// Baked text sizes (logical pixels).
inline constexpr float kFontSizes[] = {9.0f,  10.5f, 11.0f, 11.5f, 12.0f, 12.5f,
                                       13.0f, 13.5f, 14.0f, 14.5f, 15.0f, 16.0f,
                                       17.0f, 18.0f, 19.0f, 20.0f, 23.0f};
inline constexpr float kBodyTextSize = 13.5f;
inline constexpr float kButtonTextSize = 13.0f;
inline constexpr float kHeadingTextSize = 19.0f;
inline constexpr float kMonospaceTextSize = 12.0f;

struct FontFamilies {
    std::vector<std::string> proportional;  // first face first, fallbacks after
    std::vector<std::string> bold;          // the `orvane_bold` family
};

// The families, given which font files could be read.
FontFamilies font_families(bool segoe_ui, bool segoe_ui_bold, bool dejavu_sans,
                           bool dejavu_sans_bold);

// Reads the font files (missing ones are skipped silently), bakes every size
// into io.Fonts and makes the body size the default font. Call once, before
// the first frame; the atlas is built when it returns.
void load_fonts(ImGuiIO& io);

// What add_font_glyphs changed in the atlas texture.
struct GlyphUpdate {
    bool grown = false;  // the texture is taller: upload it whole
    int dirty_y0 = 0;    // else these rows changed (empty when equal)
    int dirty_y1 = 0;
    bool more = false;   // the deadline passed first: call again next frame
};

// Adds to every baked font the glyphs of the code points it does not have
// yet; code points handled by an earlier call are skipped at once. Call
// between frames, with the code points collected so far. Glyphs go into the
// atlas' free area; when that is full the atlas grows downwards in place
// (up to 8192 rows, or the driver's limit; past that, characters draw as the
// replacement mark). It stops once deadline has passed, so a frame that
// meets a thousand new CJK characters does not stall the window: the rest
// follow in the next frames and draw as the replacement mark until then.
GlyphUpdate add_font_glyphs(
    ImGuiIO& io, const std::vector<char32_t>& code_points,
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max());

// The tallest atlas the graphics driver takes (its largest texture size).
void limit_font_atlas_height(int rows);

struct AtlasStats {
    int width = 0;
    int height = 0;
    std::size_t glyphs = 0;     // over all baked fonts
    std::size_t on_demand = 0;  // code points handled by add_font_glyphs
};
AtlasStats font_atlas_stats(const ImGuiIO& io);

// The baked font nearest to size; the toolkit's current font before
// load_fonts has run.
ImFont* regular_font(float size);
ImFont* bold_font(float size);
ImFont* mono_font();

}  // namespace app
