// The Images tab: images in a legacy format, without alt text or without
// width and height, one row per image of a page.
#include "app/app_state.h"
#include "views/site_tabs.h"
#include "views/tab_frame.h"
#include "views/tab_rows.h"

namespace app {

void CrawlmereApp::render_images_tab() {
    using namespace views;
    // shown holds indices into image_issues, as the cell callback reads image_issues[row]. The
    // exports read the same span.
    const std::span<const std::size_t> shown = shown_image_issues(*this);

    ResultTab tab;
    tab.heading.title = "Images Audit (WebP, Alt Text & Width/Height CLS)";
    tab.heading.buttons = export_buttons(
        *this, [&] { return images_csv(image_issues, shown); },
        [&] { return images_pdf(image_issues, shown); });
    HeadingRow pills;
    pills.gap_above = 10;
    // The issue pills set image_filter and the format pills set image_format_filter, so one choice
    // from each row of pills can be active at once.
    for (ImageIssueFilter f : kAllImageIssueFilters)
        pills.items.push_back(choice_pill(std::string(label(f)), image_filter, f));
    pills.items.push_back(Gap{6});
    // Each format pill stores its own text as the value of image_format_filter.
    for (std::string_view format : kImageFormatPills) {
        // "###" keeps the format pills apart from any issue pill of the same text.
        pills.items.push_back(choice_pill(std::string(format) + "###format_" + std::string(format),
                                          image_format_filter, std::string(format)));
    }
    pills.items.push_back(Gap{8});
    pills.items.push_back(SearchField{&image_search, "Search page URL or image URL...", 230});
    tab.heading.rows.push_back(std::move(pills));

    tab.shown = shown;
    // This follows pages, not image_issues. A crawl with pages but no image issues therefore
    // counts as having data.
    tab.no_data = pages.empty();
    tab.no_data_state = {"No Image Audit Data Yet",
                         "Run a scan to detect PNG/JPG/GIF images, missing alt attributes, and "
                         "missing width/height dimensions."};
    tab.no_match_state = {"No Matching Image Issues",
                          "No image issues match the current filter or search query."};

    tab.table.id = "images_table";
    tab.table.columns = {{"Format", 75, 60},     {"Alt Text", 95, 80},
                         {"Page URL", 250, 130}, {"Image URL", 290, 130},
                         {"Recommendation", 0, 180}};
    // The first two columns take their text and colours from the image_format_pill and
    // image_alt_pill helpers. The URL columns are cut to 38 and 42 characters, and the
    // recommendation is written as a label.
    tab.table.cell = [this](Cell& cell, std::size_t column, std::size_t row) {
        const images::ImageAuditIssue& issue = image_issues[row];
        switch (column) {
            case 0: {
                const PillText pill = image_format_pill(issue);
                cell.pill(pill.text, pill.colours);
                break;
            }
            case 1: {
                const PillText pill = image_alt_pill(issue);
                cell.pill(pill.text, pill.colours);
                break;
            }
            case 2: cell.truncated(issue.page_url, 38); break;
            case 3: cell.truncated(issue.image_url, 42); break;
            default: cell.label(issue.recommendation); break;
        }
    };
    draw_result_tab(tab);
}

}  // namespace app
