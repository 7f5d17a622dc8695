// Page titles of many scripts in a real window (Xvfb, OpenGL): after their
// glyphs arrive on demand, no character draws as the replacement mark. The
// test renders each character alone in a cell and compares the cell with one
// holding the mark; a screenshot of the window is kept for a person to see.

#include <GLFW/glfw3.h>
#include <imgui.h>
#include <stb_image_write.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "app/fonts.h"
#include "app/gl_font_texture.h"
#include "app/glyph_collector.h"
#include "app/theme.h"
#include "app/widgets.h"
#include "backends/imgui_impl_glfw.h"
#include "backends/imgui_impl_opengl3.h"
#include "common/text.h"
#include "x_session.h"

namespace {

struct Title {
    const char* script;
    const char* text;
};

const Title kTitles[] = {
    {"Cyrillic", "Главная страница — Пример магазина"},
    {"Greek", "Αρχική σελίδα — Παράδειγμα ιστοτόπου"},
    {"Romanian", "Știri și oferte în București — Țară"},
    {"Vietnamese", "Trang chủ — Tiếng Việt đẹp nhất"},
    {"Chinese", "首页 — 中文网站示例，欢迎访问"},
    {"Japanese", "ホームページ — 日本語のサイトへようこそ"},
    {"Korean", "홈페이지 — 한국어 사이트에 오신 것을 환영합니다"},
    {"Thai", "หน้าแรก — ยินดีต้อนรับ"},
    {"Hindi", "मुखपृष्ठ — स्वागत है"},
    {"Hebrew", "דף הבית — ברוכים הבאים"},
    {"Arabic", "الصفحة الرئيسية — مرحبا"},
};

constexpr int kWidth = 1020;
constexpr int kHeight = 640;
constexpr int kCell = 28;
constexpr int kCols = 35;
constexpr int kRows = 5;  // per font
constexpr float kCellsTop = 262;

struct Pixels {
    std::vector<unsigned char> rgba;  // top row first
    unsigned at(int x, int y, int c) const { return rgba[(static_cast<std::size_t>(y) * kWidth + x) * 4 + c]; }
};

// The cells drawn in one font, from y down.
struct CellRow {
    ImFont* font;
    float y;
};

class ScriptTitles : public ::testing::Test {
protected:
    void SetUp() override {
        display_ = app_test::start_xvfb(xvfb_, "/dev/null", kWidth, kHeight);
        ASSERT_FALSE(display_.empty()) << "Xvfb did not start";
        ::setenv("DISPLAY", display_.c_str(), 1);
        ::setenv("LIBGL_ALWAYS_SOFTWARE", "1", 1);
        ASSERT_TRUE(glfwInit());
        glfwWindowHint(GLFW_CONTEXT_VERSION_MAJOR, 3);
        glfwWindowHint(GLFW_CONTEXT_VERSION_MINOR, 0);
        window_ = glfwCreateWindow(kWidth, kHeight, "script titles", nullptr, nullptr);
        ASSERT_NE(window_, nullptr);
        glfwMakeContextCurrent(window_);
        ImGui::CreateContext();
        ImGuiIO& io = ImGui::GetIO();
        app::apply_io_settings(io);
        app::load_fonts(io);
        app::apply_style(ImGui::GetStyle());
        ASSERT_TRUE(ImGui_ImplGlfw_InitForOpenGL(window_, false));
        ASSERT_TRUE(ImGui_ImplOpenGL3_Init("#version 130"));
        ASSERT_TRUE(ImGui_ImplOpenGL3_CreateDeviceObjects());
    }
    void TearDown() override {
        if (ImGui::GetCurrentContext()) {
            ImGui_ImplOpenGL3_Shutdown();
            ImGui_ImplGlfw_Shutdown();
            ImGui::DestroyContext();
        }
        if (window_) glfwDestroyWindow(window_);
        glfwTerminate();
        xvfb_.stop();
    }

    // Draws one frame and reads the window's pixels back.
    Pixels draw(const std::vector<std::u32string>& cells) {
        ImGui_ImplOpenGL3_NewFrame();
        ImGui_ImplGlfw_NewFrame();
        ImGui::NewFrame();
        ImGui::SetNextWindowPos(ImVec2(0, 0));
        ImGui::SetNextWindowSize(ImVec2(kWidth, kHeight));
        ImGui::Begin("titles", nullptr, ImGuiWindowFlags_NoDecoration);
        for (const Title& t : kTitles) {
            app::text_line(t.script, app::bold_font(13.5f), 0x64748B);
            ImGui::SameLine(110);
            app::text_line(t.text, app::regular_font(13.5f), 0x0F172A);
        }
        ImDrawList* dl = ImGui::GetWindowDrawList();
        for (std::size_t r = 0; r < rows_.size(); ++r) {
            for (std::size_t i = 0; i < cells.size(); ++i) {
                std::string s;
                for (char32_t c : cells[i]) text::append_utf8(s, c);
                const float x = static_cast<float>(8 + (i % kCols) * kCell);
                const float y = rows_[r].y + static_cast<float>((i / kCols) * kCell);
                dl->AddText(rows_[r].font, rows_[r].font->FontSize, ImVec2(x, y), IM_COL32_BLACK,
                            s.c_str());
            }
        }
        ImGui::End();
        ImGui::Render();
        glViewport(0, 0, kWidth, kHeight);
        glClearColor(1, 1, 1, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        ImGui_ImplOpenGL3_RenderDrawData(ImGui::GetDrawData());
        glFinish();
        Pixels p;
        std::vector<unsigned char> up(static_cast<std::size_t>(kWidth) * kHeight * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, kWidth, kHeight, GL_RGBA, GL_UNSIGNED_BYTE, up.data());
        p.rgba.resize(up.size());
        for (int y = 0; y < kHeight; ++y)
            std::copy_n(&up[static_cast<std::size_t>(kHeight - 1 - y) * kWidth * 4], kWidth * 4,
                        &p.rgba[static_cast<std::size_t>(y) * kWidth * 4]);
        glfwSwapBuffers(window_);
        return p;
    }

    // Whether cells i and j of a row hold the same pixels, and whether cell i
    // holds any ink.
    static bool same(const Pixels& p, const CellRow& row, std::size_t i, std::size_t j) {
        for (int dy = 0; dy < kCell; ++dy)
            for (int dx = 0; dx < kCell; ++dx)
                for (int c = 0; c < 3; ++c)
                    if (cell_px(p, row, i, dx, dy, c) != cell_px(p, row, j, dx, dy, c)) return false;
        return true;
    }
    static bool inked(const Pixels& p, const CellRow& row, std::size_t i) {
        for (int dy = 0; dy < kCell; ++dy)
            for (int dx = 0; dx < kCell; ++dx)
                if (cell_px(p, row, i, dx, dy, 0) < 200) return true;
        return false;
    }
    static unsigned cell_px(const Pixels& p, const CellRow& row, std::size_t i, int dx, int dy, int c) {
        const int x = 8 + static_cast<int>(i % kCols) * kCell + dx;
        const int y = static_cast<int>(row.y) + static_cast<int>(i / kCols) * kCell + dy;
        return p.at(x, y, c);
    }

    app_test::Child xvfb_;
    std::string display_;
    GLFWwindow* window_ = nullptr;
    std::vector<CellRow> rows_;
};

TEST_F(ScriptTitles, EveryCharacterOfTheTitlesDrawsAGlyphNotTheReplacementMark) {
    // The cells: the mark, a character no font has, then each title character once.
    std::vector<std::u32string> cells = {U"\uFFFD", U"\u0378"};
    app::GlyphCollector collector;
    for (const Title& t : kTitles) {
        collector.add_text(t.text);
        std::string_view s = t.text;
        for (std::size_t i = 0; i < s.size();) {
            const char32_t c = text::next_code_point(s, i);
            if (c == U' ') continue;
            if (std::find(cells.begin(), cells.end(), std::u32string(1, c)) == cells.end())
                cells.emplace_back(1, c);
        }
    }
    // A combining mark is drawn on the dotted circle, and compared with the
    // circle alone as well.
    collector.add_text("\u25CC");
    cells.insert(cells.begin() + 2, U"\u25CC");
    ASSERT_LE(cells.size(), static_cast<std::size_t>(kCols * kRows));

    // The titles arrive after a first frame, as crawled text does; their
    // glyphs reach the font texture between frames.
    rows_ = {{app::regular_font(13.5f), kCellsTop}, {app::bold_font(15.0f), kCellsTop + kRows * kCell + 8}};
    draw(cells);
    ASSERT_TRUE(collector.take_new_arrivals());
    ImGuiIO& io = ImGui::GetIO();
    const app::GlyphUpdate up = app::add_font_glyphs(io, collector.code_points());
    EXPECT_FALSE(up.grown);  // the rows are copied into the texture in place
    app::upload_font_glyphs(io, up);
    for (auto& c : cells) {
        const ImFontGlyph* g = app::regular_font(13.5f)->FindGlyphNoFallback(static_cast<ImWchar>(c[0]));
        if (g && g->AdvanceX == 0) c.insert(c.begin(), U'\u25CC');
    }
    rows_ = {{app::regular_font(13.5f), kCellsTop}, {app::bold_font(15.0f), kCellsTop + kRows * kCell + 8}};
    const Pixels shot = draw(cells);

    const std::string png = std::string(ORVANE_BINARY_DIR) + "/script_titles_test.png";
    stbi_write_png(png.c_str(), kWidth, kHeight, 4, shot.rgba.data(), kWidth * 4);

    for (const CellRow& row : rows_) {
        SCOPED_TRACE(row.font->FontSize);
        ASSERT_TRUE(inked(shot, row, 0)) << "the mark itself is visible; see " << png;
        // The comparison sees the mark where a character has no glyph.
        EXPECT_TRUE(same(shot, row, 1, 0)) << png;
        for (std::size_t i = 2; i < cells.size(); ++i) {
            SCOPED_TRACE(static_cast<unsigned>(cells[i].back()));
            EXPECT_TRUE(inked(shot, row, i)) << png;
            EXPECT_FALSE(same(shot, row, i, 0)) << png;
            if (cells[i].size() == 2) {
                EXPECT_FALSE(same(shot, row, i, 2)) << "mark without ink; " << png;
            }
        }
    }
}

}  // namespace
