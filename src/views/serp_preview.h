#pragma once
// The search-result and social-card preview of one page: how its title and
// meta description look as a search snippet, and how its Open Graph and
// Twitter-card tags look as a shared card. Opened by a click on a page URL in
// the Title & Meta table (preview_url), shown above the table of the Title &
// Meta and On-page tabs while they list rows, closed by "Close Preview" or a
// new scan.

#include <optional>
#include <span>
#include <string>

#include "app/widgets.h"
#include "audit/rows.h"

namespace views {

// The first row whose url equals preview_url byte for byte, over the whole
// list (not a tab's shown rows); none when preview_url is none or no row has
// that URL. Finding nothing leaves preview_url as it is: the card is hidden,
// not closed.
const audit::MetaAuditRow* find_preview_row(std::span<const audit::MetaAuditRow> rows,
                                            const std::optional<std::string>& preview_url);

// The texts of the card, cut and with their fallbacks.
struct SerpPreview {
    // The search snippet.
    std::string url;          // whole
    std::string title;        // cut to 60, or "(Missing Title)"
    std::string description;  // cut to 160, or the missing-description note
    // The social card.
    std::string card_type;    // twitter_card whole, or "twitter:card missing"
    app::PillColours card_type_colours;
    bool has_image = false;
    std::string image_label;  // "og:image: {}" cut to 58, or the missing-image note
    std::string card_title;        // og_title cut to 60, title cut to 52 + " (fallback)", or missing
    std::string card_description;  // og_description or meta_description cut to 120, or missing
};
SerpPreview serp_preview(const audit::MetaAuditRow& row);

// The card's contents, drawn at the cursor inside the frame the tab opens,
// width wide. A click on "Close Preview" sets preview_url to none; the card
// is still drawn to the end of this frame.
void render_serp_social_preview(std::optional<std::string>& preview_url,
                                const audit::MetaAuditRow& row, float width);

// The preview of row (what find_preview_row found) as the two tabs place it
// above their tables: the outer card (white, stroke #2563EB, radius 10,
// margin 14) and a gap of 8 after it; or nothing when row is null.
void draw_preview_card(const audit::MetaAuditRow* row, std::optional<std::string>& preview_url);

}  // namespace views
