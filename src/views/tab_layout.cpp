/*
 * Pure geometry for the two header functions. flow_layout walks the items once to assign lines and
 * x positions while tracking each line's tallest item, then stacks the lines and centres every
 * item in its own line. fit_column_widths raises the wanted widths to their minimums and shrinks
 * only the excess, in proportion, when the last column would lose room.
 */
#include "views/tab_layout.h"

#include <algorithm>
#include <numeric>

namespace views {

FlowLayout flow_layout(std::span<const FlowItem> items, float max_width, float spacing_x,
                       float spacing_y, bool wrap) {
    FlowLayout out;
    out.items.resize(items.size());
    // First pass: lines and x positions.
    std::vector<float> line_heights;
    float x = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const FlowItem& it = items[i];
        float at = line_heights.empty() ? 0 : x + spacing_x + it.extra_before;
        if (line_heights.empty()) {
            line_heights.push_back(0);
        } else if (wrap && at + it.width > max_width && x > 0) {
            line_heights.push_back(0);
            at = 0;
        }
        out.items[i].x = at;
        out.items[i].line = line_heights.size() - 1;
        line_heights.back() = std::max(line_heights.back(), it.height);
        x = at + it.width;
        out.width = std::max(out.width, x);
    }
    // Second pass: line tops and vertical centring.
    std::vector<float> tops(line_heights.size(), 0);
    for (std::size_t l = 1; l < line_heights.size(); ++l)
        tops[l] = tops[l - 1] + line_heights[l - 1] + spacing_y;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const std::size_t l = out.items[i].line;
        out.items[i].y = tops[l] + (line_heights[l] - items[i].height) / 2;
    }
    if (!line_heights.empty()) out.height = tops.back() + line_heights.back();
    return out;
}

std::vector<float> fit_column_widths(std::span<const float> wanted, std::span<const float> min,
                                     float last_min, float avail) {
    std::vector<float> w(wanted.begin(), wanted.end());
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = std::max(w[i], min[i]);
    const float total = std::accumulate(w.begin(), w.end(), 0.0f);
    const float over = total + last_min - avail;
    if (over <= 0) return w;
    float slack = 0;
    for (std::size_t i = 0; i < w.size(); ++i) slack += w[i] - min[i];
    if (slack <= over) {
        for (std::size_t i = 0; i < w.size(); ++i) w[i] = min[i];
        return w;
    }
    // Example: w {200,150}, min {100,100}, last_min 200, avail 450: over 100, slack 150, keep 1/3,
    // giving 133.3 and 116.7, which plus 200 is exactly 450.
    const float keep = 1.0f - over / slack;
    for (std::size_t i = 0; i < w.size(); ++i) w[i] = min[i] + (w[i] - min[i]) * keep;
    return w;
}

}  // namespace views
