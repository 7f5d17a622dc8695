#include "app/fonts.h"

#include <imgui.h>
#include <stb_truetype.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <unordered_map>
#include <utility>

#include "common/files.h"

namespace app {

namespace {

// ---------------------------------------------------------------------------
// Font files

struct FontFile {
    std::string name;
    std::vector<std::string> paths;  // tried in order
    int oversample_h = 2;
    // Read on first use; the atlas keeps pointers into bytes.
    bool tried = false;
    bool ok = false;
    std::unique_ptr<std::string> bytes;
    stbtt_fontinfo info{};
};

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kNotoDir = "/usr/share/fonts/truetype/noto/";
constexpr const char* kMonoName = "dejavu_sans_mono";
constexpr std::size_t kMaxFontBytes = 64u << 20;

// Fallbacks for what the family's own faces lack, in lookup order: general
// Noto Sans (Latin, Greek and Cyrillic beyond DejaVu), the scripts of the
// Basic Multilingual Plane by their Noto face, then WenQuanYi Micro Hei for
// CJK ideographs, kana and Hangul. Only the Basic Multilingual Plane: the
// toolkit's characters are 16 bits wide.
const char* const kNotoScripts[] = {
    "",           "Arabic",      "Hebrew",          "Armenian", "Georgian",   "Syriac",
    "Thaana",     "NKo",         "Devanagari",      "Bengali",  "Gurmukhi",   "Gujarati",
    "Oriya",      "Tamil",       "Telugu",          "Kannada",  "Malayalam",  "Sinhala",
    "Thai",       "Lao",         "Myanmar",         "Khmer",    "Ethiopic",   "Cherokee",
    "CanadianAboriginal", "Mongolian", "Tifinagh",  "Yi",       "Vai",        "Javanese",
    "Balinese",   "Sundanese",   "Symbols",         "Symbols2", "Math",
};
constexpr const char* kCjkFallback = "/usr/share/fonts/truetype/wqy/wqy-microhei.ttc";

// Latin text, the punctuation the window shows ("—", "•", "…", arrows), the
// shapes "○", "●", "✓" and the replacement mark.
const ImWchar kBaseRanges[] = {
    0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x2030, 0x203A, 0x20AC, 0x20AC,
    0x2122, 0x2122, 0x2190, 0x2193, 0x25CB, 0x25CB, 0x25CF, 0x25CF, 0x2713, 0x2714,
    0xFFFD, 0xFFFD, 0,
};

// The atlas is this wide; on-demand glyphs go into a spare area reserved at
// build time, which doubles when full, up to what graphics drivers accept.
constexpr int kAtlasWidth = 4096;
constexpr int kInitialSpareRows = 256;
constexpr int kMaxAtlasHeight = 16384;

enum Family { kRegular = 0, kBold = 1, kMono = 2, kFamilyCount = 3 };

struct BakedFont {
    ImFont* font = nullptr;
    float size = 0;
    Family family = kRegular;
};

// A rasterised glyph, placed in the spare area; offsets relative to the
// baseline. Fonts of one size whose chains end in the same file share it.
struct Slot {
    bool placed = false;
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    float u0 = 0, v0 = 0, u1 = 0, v1 = 0;
    float advance = 0;
};

struct FontTable {
    std::vector<FontFile> files;
    std::vector<int> chain[kFamilyCount];  // file indices, lookup order
    FontFamilies families;
    std::vector<BakedFont> baked;
    std::vector<std::pair<float, ImFont*>> regular;
    std::vector<std::pair<float, ImFont*>> bold;
    ImFont* mono = nullptr;

    // On-demand state, reset by each build.
    int spare_rows = kInitialSpareRows;
    int spare_rect = -1;
    int spare_x = 0, spare_y = 0, spare_w = 0, spare_h = 0;
    int shelf_x = 0, shelf_y = 0, shelf_h = 0;
    std::unordered_map<std::uint64_t, Slot> slots;
    std::unordered_map<char32_t, int> source[kFamilyCount];  // -1: no file has it
    std::size_t on_demand = 0;  // code points asked for so far
};

FontTable& table() {
    static FontTable t;
    return t;
}

int find_file(const std::string& name) {
    const auto& files = table().files;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].name == name) return static_cast<int>(i);
    return -1;
}

int add_file(std::string name, std::vector<std::string> paths, int oversample_h) {
    FontFile f;
    f.name = std::move(name);
    f.paths = std::move(paths);
    f.oversample_h = oversample_h;
    table().files.push_back(std::move(f));
    return static_cast<int>(table().files.size()) - 1;
}

bool ensure_loaded(FontFile& f) {
    if (f.tried) return f.ok;
    f.tried = true;
    for (const auto& p : f.paths) {
        auto bytes = common::read_regular_file(p, kMaxFontBytes);
        if (!bytes.ok() || bytes.value().empty()) continue;
        f.bytes = std::make_unique<std::string>(std::move(bytes.value()));
        const auto* data = reinterpret_cast<const unsigned char*>(f.bytes->data());
        const int offset = stbtt_GetFontOffsetForIndex(data, 0);
        f.ok = offset >= 0 && stbtt_InitFont(&f.info, data, offset) != 0;
        if (f.ok) return true;
        f.bytes.reset();
    }
    return false;
}

// The family faces (Windows paths first so a machine with Segoe UI uses it)
// and the fallbacks; chains for the on-demand lookups.
void register_files() {
    FontTable& t = table();
    t.files.clear();
    const std::string dv = kDejaVuDir;
    add_file(kSegoeUi, {"C:\\Windows\\Fonts\\segoeui.ttf"}, 2);
    add_file(kSegoeUiBold, {"C:\\Windows\\Fonts\\segoeuib.ttf"}, 2);
    add_file(kDejaVuSans, {dv + "DejaVuSans.ttf"}, 2);
    // The condensed cut is close to Segoe UI Bold's widths, so bold labels
    // fit the fixed-width sidebar; the regular cut is the fallback.
    add_file(kDejaVuSansBold, {dv + "DejaVuSansCondensed-Bold.ttf", dv + "DejaVuSans-Bold.ttf"}, 2);
    add_file(kMonoName, {dv + "DejaVuSansMono.ttf"}, 2);

    // Fallback glyphs are drawn at whole-pixel advances, without the
    // horizontal oversampling that small Latin text needs.
    std::vector<int> fallback_regular, fallback_bold;
    for (const char* script : kNotoScripts) {
        const std::string stem = std::string(kNotoDir) + "NotoSans" + script;
        const int r = add_file(std::string("noto_") + script, {stem + "-Regular.ttf"}, 1);
        const int b = add_file(std::string("noto_bold_") + script, {stem + "-Bold.ttf", stem + "-Regular.ttf"}, 1);
        fallback_regular.push_back(r);
        fallback_bold.push_back(b);
    }
    const int tibetan = add_file("noto_tibetan", {std::string(kNotoDir) + "NotoSerifTibetan-Regular.ttf"}, 1);
    const int cjk = add_file("wqy_microhei", {kCjkFallback}, 1);
    for (auto* list : {&fallback_regular, &fallback_bold}) {
        list->push_back(tibetan);
        list->push_back(cjk);
    }

    for (const char* name : {kSegoeUi, kSegoeUiBold, kDejaVuSans, kDejaVuSansBold, kMonoName})
        ensure_loaded(t.files[find_file(name)]);
    auto have = [&](const char* name) { return t.files[find_file(name)].ok; };
    t.families = font_families(have(kSegoeUi), have(kSegoeUiBold), have(kDejaVuSans),
                               have(kDejaVuSansBold));

    auto faces = [&](const std::vector<std::string>& names) {
        std::vector<int> out;
        for (const auto& n : names)
            if (n != kBuiltinFont) out.push_back(find_file(n));
        return out;
    };
    t.chain[kRegular] = faces(t.families.proportional);
    t.chain[kRegular].insert(t.chain[kRegular].end(), fallback_regular.begin(), fallback_regular.end());
    t.chain[kBold] = faces(t.families.bold);
    t.chain[kBold].insert(t.chain[kBold].end(), fallback_bold.begin(), fallback_bold.end());
    t.chain[kMono] = have(kMonoName) ? std::vector<int>{find_file(kMonoName)} : std::vector<int>{};
    t.chain[kMono].insert(t.chain[kMono].end(), t.chain[kRegular].begin(), t.chain[kRegular].end());
}

// ---------------------------------------------------------------------------
// Building the atlas

ImFont* nearest(const std::vector<std::pair<float, ImFont*>>& fonts, float size) {
    ImFont* best = nullptr;
    float best_d = 1e9f;
    for (const auto& [s, f] : fonts) {
        const float d = std::fabs(s - size);
        if (d < best_d) {
            best_d = d;
            best = f;
        }
    }
    return best ? best : ImGui::GetFont();
}

ImFont* bake(ImGuiIO& io, const std::vector<std::string>& faces, float size, Family family) {
    ImFont* font = nullptr;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        ImFontConfig cfg;
        cfg.MergeMode = i > 0;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.SizePixels = size;
        if (faces[i] == kBuiltinFont) {
            ImFont* f = io.Fonts->AddFontDefault(&cfg);
            if (!font) font = f;
            continue;
        }
        const std::string& bytes = *table().files[find_file(faces[i])].bytes;
        cfg.FontDataOwnedByAtlas = false;
        ImFont* f = io.Fonts->AddFontFromMemoryTTF(const_cast<char*>(bytes.data()),
                                                   static_cast<int>(bytes.size()), size, &cfg,
                                                   kBaseRanges);
        if (!font) font = f;
    }
    table().baked.push_back({font, size, family});
    return font;
}

void build_atlas(ImGuiIO& io) {
    FontTable& t = table();
    t.regular.clear();
    t.bold.clear();
    t.baked.clear();
    t.slots.clear();
    io.Fonts->Clear();
    io.Fonts->TexDesiredWidth = kAtlasWidth;
    io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    for (float size : kFontSizes) {
        t.regular.emplace_back(size, bake(io, t.families.proportional, size, kRegular));
        t.bold.emplace_back(size, bake(io, t.families.bold, size, kBold));
    }
    if (t.files[find_file(kMonoName)].ok) {
        t.mono = bake(io, {kMonoName}, kMonospaceTextSize, kMono);
    } else {
        t.mono = bake(io, {kBuiltinFont}, kMonospaceTextSize, kMono);
    }
    t.spare_rect = io.Fonts->AddCustomRectRegular(kAtlasWidth - 2, t.spare_rows);
    io.Fonts->Build();
    // The renderer uploads the RGBA copy; it exists from now on so that
    // on-demand glyphs can be written into both.
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    const ImFontAtlasCustomRect* r = io.Fonts->GetCustomRectByIndex(t.spare_rect);
    t.spare_x = r->X;
    t.spare_y = r->Y;
    t.spare_w = r->Width;
    t.spare_h = r->Height;
    t.shelf_x = t.shelf_y = t.shelf_h = 0;
    io.FontDefault = nearest(t.regular, kBodyTextSize);
}

// ---------------------------------------------------------------------------
// Glyphs on demand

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

// A place for a w x h bitmap in the spare area (shelves, left to right).
bool place(int w, int h, int& x, int& y) {
    FontTable& t = table();
    if (t.shelf_x + w > t.spare_w) {
        t.shelf_y += t.shelf_h;
        t.shelf_x = 0;
        t.shelf_h = 0;
    }
    if (w > t.spare_w || t.shelf_y + h > t.spare_h) return false;
    x = t.spare_x + t.shelf_x;
    y = t.spare_y + t.shelf_y;
    t.shelf_x += w;
    t.shelf_h = std::max(t.shelf_h, h);
    return true;
}

// The em of a family at a text size, in pixels: what its first face gets
// when the toolkit fits that face's ascent and descent into the size.
// Fallback faces are drawn at the same em, so their letters match the
// family's in size whatever room their own metrics leave for marks.
float em_pixels(Family family, float size, int fallback_file) {
    FontTable& t = table();
    int primary = fallback_file;
    if (!t.chain[family].empty() && t.files[t.chain[family].front()].ok) primary = t.chain[family].front();
    const stbtt_fontinfo& info = t.files[primary].info;
    return stbtt_ScaleForPixelHeight(&info, size) / stbtt_ScaleForMappingEmToPixels(&info, 1.0f);
}

// Rasterises cp from file with an em of em_px pixels into the atlas, as the
// toolkit's own builder does (stb_truetype, oversampled and prefiltered).
// False when the spare area is full.
bool rasterise(ImFontAtlas& atlas, int file_index, float em_px, char32_t cp, Slot& slot,
               GlyphUpdate& up) {
    FontFile& file = table().files[file_index];
    const int oh = file.oversample_h;
    const int glyph = stbtt_FindGlyphIndex(&file.info, static_cast<int>(cp));
    const float scale = stbtt_ScaleForMappingEmToPixels(&file.info, em_px);
    int advance = 0, lsb = 0;
    stbtt_GetGlyphHMetrics(&file.info, glyph, &advance, &lsb);
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    stbtt_GetGlyphBitmapBoxSubpixel(&file.info, glyph, scale * oh, scale, 0, 0, &x0, &y0, &x1, &y1);
    slot.advance = scale * static_cast<float>(advance);
    if (oh == 1) slot.advance = std::round(slot.advance);
    slot.placed = true;
    if (x1 <= x0 || y1 <= y0) return true;  // white space: an advance only

    const int w = x1 - x0 + oh - 1;
    const int h = y1 - y0;
    int px = 0, py = 0;
    if (!place(w + atlas.TexGlyphPadding, h + atlas.TexGlyphPadding, px, py)) return false;
    float sub_x = 0, sub_y = 0;
    stbtt_MakeGlyphBitmapSubpixelPrefilter(&file.info,
                                           atlas.TexPixelsAlpha8 + py * atlas.TexWidth + px, w, h,
                                           atlas.TexWidth, scale * oh, scale, 0, 0, oh, 1, &sub_x,
                                           &sub_y, glyph);
    slot.x0 = static_cast<float>(x0) / oh + sub_x;
    slot.y0 = static_cast<float>(y0) + sub_y;
    slot.x1 = static_cast<float>(x0 + w) / oh + sub_x;
    slot.y1 = static_cast<float>(y0 + h) + sub_y;
    const float iw = 1.0f / atlas.TexWidth, ih = 1.0f / atlas.TexHeight;
    slot.u0 = px * iw;
    slot.v0 = py * ih;
    slot.u1 = (px + w) * iw;
    slot.v1 = (py + h) * ih;
    if (up.dirty_y1 <= up.dirty_y0) {
        up.dirty_y0 = py;
        up.dirty_y1 = py + h;
    } else {
        up.dirty_y0 = std::min(up.dirty_y0, py);
        up.dirty_y1 = std::max(up.dirty_y1, py + h);
    }
    return true;
}

// Adds the code points to every font that lacks them; false when the spare
// area filled up on the way.
bool add_code_points(ImGuiIO& io, const std::vector<char32_t>& cps, GlyphUpdate& up) {
    FontTable& t = table();
    ImFontAtlas& atlas = *io.Fonts;
    std::vector<bool> changed(t.baked.size(), false);
    bool ok = true;
    for (std::size_t i = 0; ok && i < cps.size(); ++i) {
        const char32_t cp = cps[i];
        if (cp > 0xFFFF) continue;  // beyond ImWchar: drawn as the replacement mark
        for (std::size_t k = 0; k < t.baked.size(); ++k) {
            BakedFont& b = t.baked[k];
            if (b.font->FindGlyphNoFallback(static_cast<ImWchar>(cp))) continue;
            const int file = source_file(b.family, cp);
            if (file < 0) continue;
            const float em = em_pixels(b.family, b.size, file);
            const std::uint64_t key = static_cast<std::uint64_t>(cp) |
                                      static_cast<std::uint64_t>(file) << 21 |
                                      static_cast<std::uint64_t>(std::lround(em * 64)) << 32;
            Slot& slot = t.slots[key];
            if (!slot.placed && !rasterise(atlas, file, em, cp, slot, up)) {
                t.slots.erase(key);
                ok = false;
                break;
            }
            if (!changed[k]) {
                // The lookup table build appends a tab glyph when the last one
                // is not a tab; drop it so it is not doubled.
                if (!b.font->Glyphs.empty() && b.font->Glyphs.back().Codepoint == '\t')
                    b.font->Glyphs.pop_back();
                changed[k] = true;
            }
            const float top = std::round(b.font->Ascent);
            b.font->AddGlyph(b.font->ConfigData, static_cast<ImWchar>(cp), slot.x0, slot.y0 + top,
                             slot.x1, slot.y1 + top, slot.u0, slot.v0, slot.u1, slot.v1,
                             slot.advance);
        }
    }
    for (std::size_t k = 0; k < t.baked.size(); ++k)
        if (changed[k]) t.baked[k].font->BuildLookupTable();
    return ok;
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

FontFamilies font_families(bool segoe_ui, bool segoe_ui_bold, bool dejavu_sans,
                           bool dejavu_sans_bold) {
    FontFamilies f;
    if (segoe_ui) f.proportional.push_back(kSegoeUi);
    if (dejavu_sans) f.proportional.push_back(kDejaVuSans);
    if (f.proportional.empty()) f.proportional.push_back(kBuiltinFont);
    if (segoe_ui_bold) f.bold.push_back(kSegoeUiBold);
    if (dejavu_sans_bold) f.bold.push_back(kDejaVuSansBold);
    // Without a bold face the bold family is the proportional one, so bold
    // labels still draw, in the regular face.
    f.bold.insert(f.bold.end(), f.proportional.begin(), f.proportional.end());
    return f;
}

void load_fonts(ImGuiIO& io) {
    FontTable& t = table();
    register_files();
    for (auto& s : t.source) s.clear();
    t.on_demand = 0;
    t.spare_rows = kInitialSpareRows;
    build_atlas(io);
}

GlyphUpdate add_font_glyphs(ImGuiIO& io, const std::vector<char32_t>& code_points) {
    FontTable& t = table();
    GlyphUpdate up;
    if (t.baked.empty()) return up;
    bool ok = add_code_points(io, code_points, up);
    while (!ok && io.Fonts->TexHeight + t.spare_rows <= kMaxAtlasHeight) {
        t.spare_rows *= 2;
        build_atlas(io);
        up = GlyphUpdate{};
        up.rebuilt = true;
        ok = add_code_points(io, code_points, up);
    }
    // Whatever did not fit draws as the replacement mark.
    t.on_demand = code_points.size();
    sync_rgba(*io.Fonts, up.dirty_y0, up.dirty_y1);
    return up;
}

AtlasStats font_atlas_stats(const ImGuiIO& io) {
    AtlasStats s;
    s.width = io.Fonts->TexWidth;
    s.height = io.Fonts->TexHeight;
    for (const ImFont* f : io.Fonts->Fonts) s.glyphs += static_cast<std::size_t>(f->Glyphs.Size);
    s.on_demand = table().on_demand;
    return s;
}

ImFont* regular_font(float size) { return nearest(table().regular, size); }
ImFont* bold_font(float size) { return nearest(table().bold, size); }
ImFont* mono_font() { return table().mono ? table().mono : ImGui::GetFont(); }

}  // namespace app
