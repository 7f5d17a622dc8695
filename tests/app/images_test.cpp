/*
 * Checks the PNGs embedded in the program: the full list of names, the header bytes and decoded
 * size of each one, and rejection of junk input. Through HeadlessGui frames it also checks that
 * draw_image hands an image to the texture uploader only the first time it is drawn. A missing
 * image gets no texture but still takes up its layout space. The headless context lasts for the
 * whole suite, while each test sets its own uploader.
 */
#include "app/images.h"

#include <map>

#include "headless_gui.h"

namespace {

using app_test::HeadlessGui;

TEST(EmbeddedImages, EveryImageDecodesAtItsSize) {
    const std::map<std::string, std::pair<int, int>> want = {
        {"00_Orvane_Window_Icon.png", {256, 256}},
        {"01_Orvane_SEO_Logo.png", {217, 218}},
        {"05_Metric_URLs_Checked.png", {80, 80}},
        {"06_Metric_Healthy_Pages.png", {77, 74}},
        {"07_Metric_Broken_Links.png", {75, 82}},
        {"08_Metric_Redirects.png", {76, 75}},
        {"09_Metric_Title_Meta_Issues.png", {77, 82}},
        {"10_Metric_On_Page_Issues.png", {79, 82}},
        {"11_QuickAction_Broken_Links.png", {144, 75}},
        {"12_QuickAction_Redirects.png", {139, 75}},
        {"13_QuickAction_Title_Meta_Audit.png", {140, 74}},
        {"14_QuickAction_OnPage_Rules.png", {140, 75}},
        {"15_QuickAction_Speed_Security.png", {137, 73}},
        {"16_QuickAction_Images.png", {127, 75}},
        {"17_QuickAction_WordPress.png", {117, 75}},
        {"18_QuickAction_Sitemap.png", {132, 74}},
        {"26_Icon_Checkmark.png", {93, 99}},
        {"31_Icon_Document.png", {79, 93}},
    };
    // The count must match, so an embedded image without an entry in want fails this test, and so
    // does an entry with no image behind it.
    EXPECT_EQ(app::embedded_images().size(), want.size());
    for (const auto& [name, size] : want) {
        SCOPED_TRACE(name);
        const auto img = app::find_embedded_image(name);
        ASSERT_TRUE(img.has_value());
        // 8-bit RGBA: PNG colour type 6 at bit depth 8.
        ASSERT_GT(img->size, 26u);
        EXPECT_EQ(img->data[24], 8);
        EXPECT_EQ(img->data[25], 6);
        const auto px = app::decode_png(img->data, img->size);
        ASSERT_TRUE(px.has_value());
        EXPECT_EQ(px->width, size.first);
        EXPECT_EQ(px->height, size.second);
        // Four bytes per pixel; for the 93x99 checkmark that is 36828 bytes.
        EXPECT_EQ(px->rgba.size(), static_cast<std::size_t>(size.first * size.second * 4));
    }
}

TEST(EmbeddedImages, GarbageDoesNotDecode) {
    // Starts like a PNG signature but stops after eight bytes, so decoding must fail and not read
    // past the end.
    const unsigned char junk[] = {0x89, 'P', 'N', 'G', 0, 1, 2, 3};
    EXPECT_FALSE(app::decode_png(junk, sizeof junk).has_value());
    EXPECT_FALSE(app::decode_png(nullptr, 0).has_value());
    EXPECT_FALSE(app::find_embedded_image("missing.png").has_value());
}

class ImageTextures : public HeadlessGui {
protected:
    // The uploader lambda captures a local of the test, so it is cleared here; a later frame in
    // this suite's shared context would otherwise call into a dead stack frame.
    void TearDown() override { app::set_texture_uploader(nullptr); }
};

TEST_F(ImageTextures, CreatedOnceOnFirstUseAndNeverForMissingImages) {
    int uploads = 0;
    // Only the checkmark, 93 pixels wide, should ever reach the uploader; a call for the missing
    // image would fail the width check.
    app::set_texture_uploader([&](const app::DecodedImage& img) {
        ++uploads;
        EXPECT_EQ(img.width, 93);
        return reinterpret_cast<ImTextureID>(static_cast<std::uintptr_t>(7));
    });
    EXPECT_EQ(uploads, 0);  // nothing at start-up
    ImVec2 size;
    // Three frames: exactly one upload in total shows the texture is cached after the first draw.
    for (int i = 0; i < 3; ++i) {
        frame([&] {
            app::draw_image("26_Icon_Checkmark.png", ImVec2(16, 16));
            app::draw_image("no_such_image.png", ImVec2(20, 30));
            // This reads the rect of the last item drawn, the missing image, which must still
            // occupy the 20x30 size it was asked for.
            size = ImGui::GetItemRectSize();
        });
    }
    EXPECT_EQ(uploads, 1);
    EXPECT_EQ(app::image_texture("no_such_image.png"), nullptr);
    // An image that cannot be drawn still keeps its place in the layout.
    EXPECT_EQ(size.x, 20);
    EXPECT_EQ(size.y, 30);
}

}  // namespace
