/*
 * Draws the search-snippet and social-card preview of one audited page. serp_preview first turns
 * the row into display texts, cut to fixed lengths and with fallbacks for empty tags.
 * render_serp_social_preview then draws a header row and two equal panels side by side, and
 * draw_preview_card wraps all of that in the outer card. Panel opens a frame and a wrap position
 * when it is built and closes both when it is destroyed, so every label drawn while a Panel lives
 * wraps at its content width. The helpers that place items by hand put the cursor back at their
 * origin and reserve the row with a Dummy, so the next item starts below it.
 */
#include "views/serp_preview.h"

#include <imgui.h>

#include <algorithm>
#include <cmath>

#include "app/fonts.h"
#include "app/widget_text.h"

namespace views {

namespace {

using app::Colour;

constexpr Colour kHeadingColour = 0x0F172A;
constexpr Colour kCaptionColour = 0x64748B;
// The header: the card's name at the left, "Close Preview" at the right
// edge, both centred in the row.
void draw_header(std::optional<std::string>& preview_url, float width) {
    // Both items are centred in a row as tall as the taller one: with text 17 high and a button 23
    // high, row_h is 23 and the text starts floor(3) below the origin. The button sits against the
    // right edge, at origin.x + width - button.x.
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImFont* font = app::bold_font(14.0f);
    const ImVec2 text = app::text_size(font, "Google SERP & Social Share Card Preview");
    const ImVec2 button = app::plain_button_size("Close Preview");
    const float row_h = std::max(text.y, button.y);
    ImGui::SetCursorScreenPos(
        ImVec2(origin.x + width - button.x, std::floor(origin.y + (row_h - button.y) / 2)));
    // Only preview_url is cleared here; the caller still holds row, so the rest of the card
    // finishes drawing this frame.
    if (app::plain_button("Close Preview")) preview_url.reset();
    ImGui::SetCursorScreenPos(ImVec2(origin.x, std::floor(origin.y + (row_h - text.y) / 2)));
    app::text_line("Google SERP & Social Share Card Preview", font, kHeadingColour);
    // The cursor goes back to the origin, then a Dummy of width by row_h is added, so the layout
    // moves on by exactly this one row whatever the manual positions above did.
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, row_h));
}

// One panel of the two, content_width wide inside its margins; its labels
// wrap at that width.
class Panel {
public:
    explicit Panel(float content_width)
        : frame_({0xF8FAFC, 1.0f, 0xE2E8F0, 8.0f, 12, 12, 12, 12}, ImVec2(content_width, 0)) {
        // The wrap position is a window-local x, so it is the cursor's current x plus the content
        // width, which puts the wrap at the panel's right content edge.
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + content_width);
    }
    ~Panel() {
        // Pops the wrap position before ending the frame, undoing the constructor's steps in
        // reverse order.
        ImGui::PopTextWrapPos();
        frame_.end();
    }
    Panel(const Panel&) = delete;
    Panel& operator=(const Panel&) = delete;

private:
    app::Frame frame_;
};

void draw_snippet(const SerpPreview& p, float width) {
    Panel panel(width);
    app::text_wrapped("GOOGLE SEARCH SNIPPET", app::bold_font(10.5f), kCaptionColour);
    app::vertical_gap(4);
    app::text_wrapped(p.url, app::regular_font(12.0f), 0x166534);
    app::text_wrapped(p.title, app::regular_font(17.0f), 0x1A0DAB);
    app::text_wrapped(p.description, app::regular_font(13.0f), 0x475569);
}

// The caption and the card-type pill in one row, centred on each other; the
// pill moves under the caption when both do not fit the panel.
void draw_card_heading(const SerpPreview& p, float width) {
    const ImVec2 origin = ImGui::GetCursorScreenPos();
    ImFont* font = app::bold_font(10.5f);
    constexpr std::string_view kCaption = "SOCIAL SHARE CARD (OPEN GRAPH / X)";
    const ImVec2 caption = app::text_size(font, kCaption);
    const ImVec2 pill = app::render_pill_size(p.card_type);
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // Side by side needs the caption, the spacing and the pill within width: a caption of 230,
    // spacing of 8 and a pill of 90 need 328, so a 300-wide panel stacks them instead.
    if (caption.x + spacing + pill.x > width) {
        app::text_line(kCaption, font, kCaptionColour);
        app::render_pill(p.card_type, p.card_type_colours.fill, p.card_type_colours.text);
        return;
    }
    const float row_h = std::max(caption.y, pill.y);
    ImGui::SetCursorScreenPos(ImVec2(origin.x, std::floor(origin.y + (row_h - caption.y) / 2)));
    app::text_line(kCaption, font, kCaptionColour);
    ImGui::SetCursorScreenPos(ImVec2(origin.x + caption.x + spacing,
                                     std::floor(origin.y + (row_h - pill.y) / 2)));
    app::render_pill(p.card_type, p.card_type_colours.fill, p.card_type_colours.text);
    ImGui::SetCursorScreenPos(origin);
    ImGui::Dummy(ImVec2(width, row_h));
}

void draw_social_card(const SerpPreview& p, const audit::MetaAuditRow& row, float width) {
    Panel panel(width);
    draw_card_heading(p, width);
    app::vertical_gap(6);
    {
        const Colour fill = p.has_image ? 0xDBEAFE : 0xFEE2E2;
        // The inner box is width - 20 wide, its labels wrap at that same width, and its fill
        // depends on whether the page has an og:image.
        app::Frame box({fill, 0.0f, 0, 6.0f, 10, 10, 6, 6}, ImVec2(width - 20, 0));
        ImGui::PushTextWrapPos(ImGui::GetCursorPosX() + width - 20);
        app::text_wrapped(p.image_label, app::bold_font(12.0f), p.has_image ? 0x2563EB : 0x991B1B);
        // The label cuts og_image to 58 characters, so the tooltip is where the whole value can be
        // read.
        if (p.has_image) app::hover_tooltip(row.og_image);
        ImGui::PopTextWrapPos();
        box.end();
    }
    app::vertical_gap(4);
    app::text_wrapped(p.card_title, app::bold_font(14.5f), kHeadingColour);
    app::text_wrapped(p.card_description, app::regular_font(12.5f), kCaptionColour);
}

}  // namespace

const audit::MetaAuditRow* find_preview_row(std::span<const audit::MetaAuditRow> rows,
                                            const std::optional<std::string>& preview_url) {
    if (!preview_url) return nullptr;
    const auto it = std::find_if(rows.begin(), rows.end(), [&](const audit::MetaAuditRow& r) {
        return r.url == *preview_url;
    });
    return it == rows.end() ? nullptr : &*it;
}

SerpPreview serp_preview(const audit::MetaAuditRow& row) {
    using app::truncate_text;
    SerpPreview p;
    p.url = row.url;
    p.title = row.title.empty() ? "(Missing Title)" : truncate_text(row.title, 60);
    p.description = row.meta_description.empty()
                        ? "(Missing Meta Description \u2014 Google will auto-generate a snippet "
                          "from page text.)"
                        : truncate_text(row.meta_description, 160);
    if (row.twitter_card.empty()) {
        p.card_type = "twitter:card missing";
        p.card_type_colours = app::kPillAmber;
    } else {
        p.card_type = row.twitter_card;
        p.card_type_colours = app::kPillBlue;
    }
    p.has_image = !row.og_image.empty();
    p.image_label = p.has_image ? "og:image: " + truncate_text(row.og_image, 58)
                                : "Missing og:image (No social thumbnail)";
    // The fallbacks differ: a title standing in for og_title is cut shorter, to 52, and marked "
    // (fallback)", while a meta description standing in for og_description is shown unmarked at
    // the same 120.
    if (!row.og_title.empty()) p.card_title = truncate_text(row.og_title, 60);
    else if (!row.title.empty()) p.card_title = truncate_text(row.title, 52) + " (fallback)";
    else p.card_title = "(Missing og:title)";
    if (!row.og_description.empty()) p.card_description = truncate_text(row.og_description, 120);
    else if (!row.meta_description.empty())
        p.card_description = truncate_text(row.meta_description, 120);
    else p.card_description = "(Missing og:description)";
    return p;
}

void render_serp_social_preview(std::optional<std::string>& preview_url,
                                const audit::MetaAuditRow& row, float width) {
    const SerpPreview p = serp_preview(row);
    draw_header(preview_url, width);
    app::vertical_gap(8);
    // Two panels of equal width, the normal spacing apart.
    const float spacing = ImGui::GetStyle().ItemSpacing.x;
    // The 24 leaves room for each panel's left and right margins of 12: a width of 900 with
    // spacing 8 gives floor(446) - 24 = 422 per panel. max keeps a very narrow card from giving a
    // negative width.
    const float panel_w = std::max(0.0f, std::floor((width - spacing) / 2) - 24);
    draw_snippet(p, panel_w);
    ImGui::SameLine(0, spacing);
    draw_social_card(p, row, panel_w);
}

void draw_preview_card(const audit::MetaAuditRow* row, std::optional<std::string>& preview_url) {
    // A null row draws nothing, not even the gap below, so a hidden preview leaves no trace in the
    // layout.
    if (row == nullptr) return;
    app::Frame card({0xFFFFFF, 1.0f, 0x2563EB, 10.0f, 14, 14, 14, 14}, ImVec2(0, 0), true);
    render_serp_social_preview(preview_url, *row, card.content_width());
    card.end();
    app::vertical_gap(8);
}

}  // namespace views
