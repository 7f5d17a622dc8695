/*
 * Finds the font files on disk, decides which faces each family uses, and bakes the start-up atlas
 * at every listed size. register_files records each face and fallback with its candidate paths,
 * reads the family faces, and stores each family's lookup chain of file indices; build_atlas then
 * bakes regular and bold fonts per size plus one monospace font, reserves a free rectangle for
 * glyphs added later, and resets all on-demand state in the shared table. load_fonts runs the two
 * in that order, because build_atlas reads the families and bytes that register_files leaves. The
 * getters return the baked font nearest a requested size.
 */
#include "app/fonts.h"

#include <imgui.h>

#include <cmath>

#include "app/font_table.h"
#include "common/files.h"

namespace app {

namespace {

using namespace font_detail;

constexpr const char* kDejaVuDir = "/usr/share/fonts/truetype/dejavu/";
constexpr const char* kNotoDir = "/usr/share/fonts/truetype/noto/";
constexpr const char* kMonoName = "dejavu_sans_mono";
// The byte limit handed to read_regular_file: 64 << 20 is 67 108 864 bytes.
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

// The start-up atlas is this wide, with a free area for glyphs on demand.
constexpr int kAtlasWidth = 4096;
constexpr int kInitialFreeRows = 256;


// Linear search by name, -1 when absent; callers index files with the result directly, so each
// name they pass must have been added by register_files.
int find_file(const std::string& name) {
    const auto& files = table().files;
    for (std::size_t i = 0; i < files.size(); ++i)
        if (files[i].name == name) return static_cast<int>(i);
    return -1;
}

// The returned index is the file's position in files, which is what the chains store.
int add_file(std::string name, std::vector<std::string> paths, bool fallback) {
    FontFile f;
    f.name = std::move(name);
    f.paths = std::move(paths);
    f.fallback = fallback;
    table().files.push_back(std::move(f));
    return static_cast<int>(table().files.size()) - 1;
}

// The family faces (Windows paths first so a machine with Segoe UI uses it)
// and the fallbacks; chains for the on-demand lookups.
void register_files() {
    FontTable& t = table();
    // Starting from an empty list, each load_fonts registers and reads every file anew, with fresh
    // tried flags.
    t.files.clear();
    const std::string dv = kDejaVuDir;
    add_file(kSegoeUi, {"C:\\Windows\\Fonts\\segoeui.ttf"}, false);
    add_file(kSegoeUiBold, {"C:\\Windows\\Fonts\\segoeuib.ttf"}, false);
    add_file(kDejaVuSans, {dv + "DejaVuSans.ttf"}, false);
    // The condensed cut is close to Segoe UI Bold's widths, so bold labels
    // fit the fixed-width sidebar; the regular cut is the fallback.
    add_file(kDejaVuSansBold, {dv + "DejaVuSansCondensed-Bold.ttf", dv + "DejaVuSans-Bold.ttf"}, false);
    add_file(kMonoName, {dv + "DejaVuSansMono.ttf"}, false);

    std::vector<int> fallback_regular, fallback_bold;
    // The bold entry lists the regular file as its second path, so a script without a bold cut
    // still draws; the empty first script gives the plain NotoSans-Regular.ttf.
    for (const char* script : kNotoScripts) {
        const std::string stem = std::string(kNotoDir) + "NotoSans" + script;
        const int r = add_file(std::string("noto_") + script, {stem + "-Regular.ttf"}, true);
        const int b = add_file(std::string("noto_bold_") + script, {stem + "-Bold.ttf", stem + "-Regular.ttf"}, true);
        fallback_regular.push_back(r);
        fallback_bold.push_back(b);
    }
    const int tibetan = add_file("noto_tibetan", {std::string(kNotoDir) + "NotoSerifTibetan-Regular.ttf"}, true);
    const int cjk = add_file("wqy_microhei", {kCjkFallback}, true);
    // Both chains share these two file indices, so each file is read at most once for regular and
    // bold lookups together.
    for (auto* list : {&fallback_regular, &fallback_bold}) {
        list->push_back(tibetan);
        list->push_back(cjk);
    }

    // Only the family faces are read now; fallback files are read when an on-demand lookup first
    // reaches them.
    for (const char* name : {kSegoeUi, kSegoeUiBold, kDejaVuSans, kDejaVuSansBold, kMonoName})
        ensure_loaded(t.files[find_file(name)]);
    auto have = [&](const char* name) { return t.files[find_file(name)].ok; };
    t.families = font_families(have(kSegoeUi), have(kSegoeUiBold), have(kDejaVuSans),
                               have(kDejaVuSansBold));

    // kBuiltinFont has no file and is dropped, so with no system face the regular chain is the
    // fallbacks alone.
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
    // The mono file comes first, then the whole regular chain, so code points it lacks come from
    // the regular faces and fallbacks; without a mono file the chain equals the regular one.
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

// The first face becomes the font and later faces merge into it; the font is recorded in baked so
// on-demand glyphs can be added to it later.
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
        // faces only holds names whose files loaded, because font_families received their ok
        // flags, so bytes is set; the table keeps ownership while the atlas reads from them.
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
    // The previous fonts were dropped from regular, bold and baked just above, so no pointer into
    // the cleared atlas remains there.
    io.Fonts->Clear();
    io.Fonts->TexDesiredWidth = kAtlasWidth;
    // The height is not rounded up to a power of two, so the texture is only as tall as packing
    // needs.
    io.Fonts->Flags |= ImFontAtlasFlags_NoPowerOfTwoHeight;
    for (float size : kFontSizes) {
        t.regular.emplace_back(size, bake(io, t.families.proportional, size, kRegular));
        t.bold.emplace_back(size, bake(io, t.families.bold, size, kBold));
    }
    // Without the mono file the monospace font is baked from the built-in font.
    if (t.files[find_file(kMonoName)].ok) {
        t.mono = bake(io, {kMonoName}, kMonospaceTextSize, kMono);
    } else {
        t.mono = bake(io, {kBuiltinFont}, kMonospaceTextSize, kMono);
    }
    // A rectangle kAtlasWidth - 2 wide and kInitialFreeRows tall; after Build its position becomes
    // the free area for on-demand glyphs.
    const int free_rect = io.Fonts->AddCustomRectRegular(kAtlasWidth - 2, kInitialFreeRows);
    io.Fonts->Build();
    // The renderer uploads the RGBA copy; it exists from now on so that
    // on-demand glyphs can be written into both.
    unsigned char* px = nullptr;
    int w = 0, h = 0;
    io.Fonts->GetTexDataAsRGBA32(&px, &w, &h);
    const ImFontAtlasCustomRect* r = io.Fonts->GetCustomRectByIndex(free_rect);
    t.free_x = r->X;
    t.free_y = r->Y;
    t.free_w = r->Width;
    t.free_h = r->Height;
    t.shelf_x = t.shelf_y = t.shelf_h = 0;
    t.slots.clear();
    for (auto& s : t.source) s.clear();
    // One flag per 16-bit code point, all cleared, so every code point is looked up again against
    // the new fonts.
    t.handled.assign(0x10000, false);
    t.on_demand = 0;
    io.FontDefault = nearest(t.regular, kBodyTextSize);
}

}  // namespace

namespace font_detail {

// A function-local static: one table for the process, created on first call.
FontTable& table() {
    static FontTable t;
    return t;
}

// Attempted at most once per file; unreadable or empty paths are skipped, and bytes that do not
// parse are dropped before the next path is tried. Font index 0 also covers collections such as
// the .ttc fallback.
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

}  // namespace font_detail

// With both DejaVu faces only: proportional {kDejaVuSans}, bold {kDejaVuSansBold, kDejaVuSans};
// with nothing, both are {kBuiltinFont}.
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

// build_atlas depends on the families and loaded bytes left by register_files, so the order
// matters.
void load_fonts(ImGuiIO& io) {
    register_files();
    build_atlas(io);
}

AtlasStats font_atlas_stats(const ImGuiIO& io) {
    AtlasStats s;
    s.width = io.Fonts->TexWidth;
    s.height = io.Fonts->TexHeight;
    // Counts glyphs of every baked font, merged faces and on-demand additions included; on_demand
    // counts code points handled, not glyphs.
    for (const ImFont* f : io.Fonts->Fonts) s.glyphs += static_cast<std::size_t>(f->Glyphs.Size);
    s.on_demand = table().on_demand;
    return s;
}

ImFont* regular_font(float size) { return nearest(table().regular, size); }
ImFont* bold_font(float size) { return nearest(table().bold, size); }
// Before load_fonts has set mono, the current font is returned.
ImFont* mono_font() { return table().mono ? table().mono : ImGui::GetFont(); }

}  // namespace app
