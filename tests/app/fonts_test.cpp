// Glyphs on demand: characters beyond the Latin set baked at start-up are
// added to every font from the first font file that has them.

#include "app/fonts.h"

#include <imgui.h>

#include "app/glyph_collector.h"
#include "common/text.h"
#include "headless_gui.h"

namespace {

using app_test::HeadlessGui;

class FontGlyphs : public HeadlessGui {
protected:
    static bool all_fonts_have(char32_t cp) {
        for (const ImFont* f : ImGui::GetIO().Fonts->Fonts)
            if (!f->FindGlyphNoFallback(static_cast<ImWchar>(cp))) return false;
        return true;
    }
    // Some pixel of the glyph's bitmap is inked, in the copy the renderer uploads.
    static bool inked(const ImFont* f, char32_t cp) {
        const ImFontGlyph* g = f->FindGlyphNoFallback(static_cast<ImWchar>(cp));
        if (!g) return false;
        const ImFontAtlas& a = *ImGui::GetIO().Fonts;
        const int x0 = static_cast<int>(g->U0 * a.TexWidth), x1 = static_cast<int>(g->U1 * a.TexWidth);
        const int y0 = static_cast<int>(g->V0 * a.TexHeight), y1 = static_cast<int>(g->V1 * a.TexHeight);
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if ((a.TexPixelsRGBA32[y * a.TexWidth + x] >> IM_COL32_A_SHIFT) & 0xFF) return true;
        return false;
    }
};

TEST_F(FontGlyphs, EveryScriptOfTheTitlesIsAddedToEveryFont) {
    // DejaVu's own scripts, then the fallback fonts' (CJK, Hangul, Thai, Devanagari).
    const std::u32string chars = U"ЖλșțệעعՀა日本語かカ한국ไทยनम";
    for (char32_t c : chars) EXPECT_FALSE(all_fonts_have(c)) << static_cast<unsigned>(c);

    app::GlyphCollector collector;
    collector.add_text("Жλșțệעع Հა 日本語かカ 한국 ไทย नम");
    ASSERT_TRUE(collector.take_new_arrivals());
    const app::GlyphUpdate up = app::add_font_glyphs(ImGui::GetIO(), collector.code_points());
    EXPECT_FALSE(up.grown);
    EXPECT_LT(up.dirty_y0, up.dirty_y1);
    for (char32_t c : chars) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(all_fonts_have(c));
        EXPECT_TRUE(inked(app::regular_font(13.5f), c));
        EXPECT_TRUE(inked(app::bold_font(19.0f), c));
        EXPECT_TRUE(inked(app::mono_font(), c));
    }
    // The bold family draws a bold face where one exists.
    const ImWchar zhe = 0x0416;
    EXPECT_GT(app::bold_font(13.5f)->FindGlyphNoFallback(zhe)->AdvanceX, 0.0f);
    EXPECT_NE(app::bold_font(13.5f)->FindGlyphNoFallback(zhe)->U0,
              app::regular_font(13.5f)->FindGlyphNoFallback(zhe)->U0);

    // Nothing new: nothing changes.
    const app::GlyphUpdate again = app::add_font_glyphs(ImGui::GetIO(), collector.code_points());
    EXPECT_FALSE(again.grown);
    EXPECT_EQ(again.dirty_y0, again.dirty_y1);

    // A character no installed font has keeps drawing the replacement mark.
    collector.add_text("\xCD\xB8");  // U+0378, unassigned
    app::add_font_glyphs(ImGui::GetIO(), collector.code_points());
    const ImFont* body = app::regular_font(13.5f);
    EXPECT_EQ(body->FindGlyphNoFallback(0x0378), nullptr);
    EXPECT_EQ(body->FindGlyph(0x0378), body->FindGlyphNoFallback(0xFFFD));
}

TEST_F(FontGlyphs, AFullFreeAreaGrowsTheAtlasKeepingEveryGlyph) {
    app::GlyphCollector collector;
    std::string cjk;
    for (char32_t c = 0x4E00; c < 0x4E00 + 3000; ++c) text::append_utf8(cjk, c);
    collector.add_text(cjk);
    const int height_before = ImGui::GetIO().Fonts->TexHeight;
    const app::GlyphUpdate up = app::add_font_glyphs(ImGui::GetIO(), collector.code_points());
    EXPECT_TRUE(up.grown);
    EXPECT_GT(ImGui::GetIO().Fonts->TexHeight, height_before);
    // Glyphs placed before the atlas grew (the first test's, the first CJK
    // ones) still point at their pixels, as do the start-up ones.
    for (char32_t c : {char32_t{U'A'}, char32_t{0x0416}, char32_t{0x4E00}, char32_t{0x4E00 + 1500},
                       char32_t{0x4E00 + 2999}}) {
        SCOPED_TRACE(static_cast<unsigned>(c));
        EXPECT_TRUE(all_fonts_have(c));
        EXPECT_TRUE(inked(app::regular_font(9.0f), c));
        EXPECT_TRUE(inked(app::bold_font(23.0f), c));
    }
}

}  // namespace

namespace {

TEST_F(FontGlyphs, ADeadlineLeavesTheRestForTheNextCall) {
    app::GlyphCollector collector;
    std::string cjk;
    for (char32_t c = 0x8000; c < 0x8000 + 400; ++c) text::append_utf8(cjk, c);
    collector.add_text(cjk);
    ImGuiIO& io = ImGui::GetIO();
    // A deadline already past: one character per call still gets through.
    const auto past = std::chrono::steady_clock::now() - std::chrono::seconds(1);
    app::GlyphUpdate up = app::add_font_glyphs(io, collector.code_points(), past);
    EXPECT_TRUE(up.more);
    EXPECT_TRUE(all_fonts_have(0x8000));
    EXPECT_FALSE(all_fonts_have(0x8000 + 399));
    up = app::add_font_glyphs(io, collector.code_points());
    EXPECT_FALSE(up.more);
    EXPECT_TRUE(all_fonts_have(0x8000 + 399));
}

}  // namespace
