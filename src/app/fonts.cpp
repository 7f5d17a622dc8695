#include "app/fonts.h"

#include <imgui.h>

#include <cmath>
#include <map>
#include <memory>
#include <utility>

#include "common/files.h"

namespace app {

namespace {

struct FontFile {
    const char* name;
    std::vector<const char*> paths;  // tried in order
};

// The Windows paths stay first so a machine with those fonts uses them.
const std::vector<FontFile>& font_files() {
    static const std::vector<FontFile> files = {
        {kSegoeUi, {"C:\\Windows\\Fonts\\segoeui.ttf"}},
        {kSegoeUiBold, {"C:\\Windows\\Fonts\\segoeuib.ttf"}},
        {kDejaVuSans, {"/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}},
        // The condensed cut is close to Segoe UI Bold's widths, so bold labels
        // fit the fixed-width sidebar; the regular cut is the fallback.
        {kDejaVuSansBold,
         {"/usr/share/fonts/truetype/dejavu/DejaVuSansCondensed-Bold.ttf",
          "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf"}},
    };
    return files;
}
constexpr const char* kMonoPath = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
constexpr std::size_t kMaxFontBytes = 64u << 20;

// Latin text, the punctuation the window shows ("—", "•", "…", arrows) and
// the shapes "○", "●", "✓", plus the replacement character.
const ImWchar kGlyphRanges[] = {
    0x0020, 0x00FF, 0x0100, 0x017F, 0x2010, 0x2027, 0x2030, 0x203A, 0x20AC, 0x20AC,
    0x2122, 0x2122, 0x2190, 0x2193, 0x25CB, 0x25CB, 0x25CF, 0x25CF, 0x2713, 0x2714,
    0xFFFD, 0xFFFD, 0,
};

struct FontTable {
    std::vector<std::pair<float, ImFont*>> regular;
    std::vector<std::pair<float, ImFont*>> bold;
    ImFont* mono = nullptr;
    // The atlas keeps pointers into these until the process ends.
    std::map<std::string, std::unique_ptr<std::string>> data;
};

FontTable& table() {
    static FontTable t;
    return t;
}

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

ImFont* bake(ImGuiIO& io, const std::vector<std::string>& faces, float size) {
    ImFont* font = nullptr;
    for (std::size_t i = 0; i < faces.size(); ++i) {
        ImFontConfig cfg;
        cfg.MergeMode = i > 0;
        cfg.OversampleH = 2;
        cfg.OversampleV = 1;
        cfg.SizePixels = size;
        if (faces[i] == kBuiltinFont) {
            font = io.Fonts->AddFontDefault(&cfg);
            continue;
        }
        auto& bytes = *table().data.at(faces[i]);
        cfg.FontDataOwnedByAtlas = false;
        ImFont* f = io.Fonts->AddFontFromMemoryTTF(bytes.data(), static_cast<int>(bytes.size()), size,
                                                   &cfg, kGlyphRanges);
        if (!font) font = f;
    }
    return font;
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
    t.regular.clear();
    t.bold.clear();
    auto read = [&](const char* name, const std::vector<const char*>& paths) {
        for (const char* p : paths) {
            auto bytes = common::read_regular_file(p, kMaxFontBytes);
            if (bytes.ok() && !bytes.value().empty()) {
                t.data[name] = std::make_unique<std::string>(std::move(bytes.value()));
                return true;
            }
        }
        return false;
    };
    bool have[4] = {};
    for (std::size_t i = 0; i < font_files().size(); ++i)
        have[i] = read(font_files()[i].name, font_files()[i].paths);
    const FontFamilies fam = font_families(have[0], have[1], have[2], have[3]);

    io.Fonts->Clear();
    for (float size : kFontSizes) {
        t.regular.emplace_back(size, bake(io, fam.proportional, size));
        t.bold.emplace_back(size, bake(io, fam.bold, size));
    }
    if (read("dejavu_sans_mono", {kMonoPath})) {
        t.mono = bake(io, {"dejavu_sans_mono"}, kMonospaceTextSize);
    } else {
        t.mono = bake(io, {kBuiltinFont}, kMonospaceTextSize);
    }
    io.FontDefault = regular_font(kBodyTextSize);
}

ImFont* regular_font(float size) { return nearest(table().regular, size); }
ImFont* bold_font(float size) { return nearest(table().bold, size); }
ImFont* mono_font() { return table().mono ? table().mono : ImGui::GetFont(); }

}  // namespace app
