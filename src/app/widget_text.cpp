#include "app/widget_text.h"

#include "common/text.h"

namespace app {

std::string truncate_text(std::string_view text, std::size_t max) {
    const std::string_view head = text::first_chars(text, max);
    if (head.size() == text.size()) return std::string(text);
    std::string out(head);
    out += "...";
    return out;
}

std::string_view label_display_text(std::string_view label) {
    return label.substr(0, label.find("##"));
}

float fit_text_size(std::span<const float> sizes, float room,
                    const std::function<float(float)>& width_at) {
    for (float s : sizes)
        if (width_at(s) <= room) return s;
    return sizes.empty() ? 0.0f : sizes.back();
}

}  // namespace app
