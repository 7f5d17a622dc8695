/*
 * Builds the program's vector icons as lists of shapes around an origin at the icon's centre:
 * small helpers fill one IconShape per kind, top_action_icon, nav_icon and utility_icon assemble
 * the toolbar, tab and utility icons, and icon_extent measures the farthest reach along either
 * axis from that centre.
 */
#include "app/icons.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace app {

namespace {

using K = IconShape::Kind;

// Each helper fills the aggregate in member order, passing zero or empty for members its kind does
// not use; only Text shapes carry a string and a size.
IconShape line(float x1, float y1, float x2, float y2, float w, Colour c) {
    return {K::Line, {{x1, y1}, {x2, y2}}, 0, 0, w, c, {}, 0};
}
IconShape polyline(std::vector<IconPoint> pts, float w, Colour c) {
    return {K::Polyline, std::move(pts), 0, 0, w, c, {}, 0};
}
IconShape circle(float x, float y, float r, float w, Colour c) {
    return {K::Circle, {{x, y}}, r, 0, w, c, {}, 0};
}
IconShape filled_circle(float x, float y, float r, Colour c) {
    return {K::FilledCircle, {{x, y}}, r, 0, 0, c, {}, 0};
}
IconShape rect(float x1, float y1, float x2, float y2, float rounding, float w, Colour c) {
    return {K::Rect, {{x1, y1}, {x2, y2}}, 0, rounding, w, c, {}, 0};
}
IconShape filled_rect(float x1, float y1, float x2, float y2, float rounding, Colour c) {
    return {K::FilledRect, {{x1, y1}, {x2, y2}}, 0, rounding, 0, c, {}, 0};
}

constexpr Colour kWhite = 0xFFFFFF;

}  // namespace

// index selects scan, export, stop and settings in that order; any other index gives an empty
// icon.
Icon top_action_icon(int index) {
    switch (index) {
        case 0:  // scan
            return {circle(-1.5f, -1.5f, 5.2f, 2.0f, kWhite), line(2.3f, 2.3f, 6.8f, 6.8f, 2.4f, kWhite)};
        case 1:  // export
            return {line(0, -6.5f, 0, 2.5f, 2.0f, kWhite),    line(-3.5f, -0.5f, 0, 3, 2.0f, kWhite),
                    line(3.5f, -0.5f, 0, 3, 2.0f, kWhite),    line(-6, 6, 6, 6, 2.0f, kWhite),
                    line(-6, 3.5f, -6, 6, 2.0f, kWhite),      line(6, 3.5f, 6, 6, 2.0f, kWhite)};
        case 2:  // stop
            return {filled_rect(-5, -5, 5, 5, 2, kWhite)};
        case 3: {  // settings
            Icon icon = {circle(0, 0, 4.2f, 2.0f, kWhite), filled_circle(0, 0, 1.4f, kWhite)};
            // Eight spokes at 45-degree steps run from radius 4.8 to 7.2 around the ring: i = 2
            // gives angle pi/2, a spoke from (0, 4.8) to (0, 7.2).
            for (int i = 0; i < 8; ++i) {
                const double a = i * std::numbers::pi / 4.0;
                const auto cx = static_cast<float>(std::cos(a));
                const auto cy = static_cast<float>(std::sin(a));
                icon.push_back(line(4.8f * cx, 4.8f * cy, 7.2f * cx, 7.2f * cy, 2.0f, kWhite));
            }
            return icon;
        }
        default: return {};
    }
}

// Falls back to white for a value outside the listed tabs.
Colour nav_icon_colour(Tab tab) {
    switch (tab) {
        case Tab::Overview: return 0x38BDF8;
        case Tab::BrokenLinks: return 0xF87171;
        case Tab::Redirects: return 0xFB923C;
        case Tab::TitleMeta: return 0x34D399;
        case Tab::OnPage: return 0xC084FC;
        case Tab::SpeedUrls: return 0xFACC15;
        case Tab::Images: return 0xF472B6;
        case Tab::WordPress: return 0x60A5FA;
        case Tab::Sitemap: return 0x2DD4BF;
    }
    return 0xFFFFFF;
}

// Most shapes take the tab's colour from nav_icon_colour; the Overview roof and the Images dot and
// polyline use fixed colours instead.
Icon nav_icon(Tab tab) {
    const Colour c = nav_icon_colour(tab);
    constexpr float w = 1.8f;
    switch (tab) {
        case Tab::Overview:
            return {polyline({{-7, 0}, {0, -6.5f}, {7, 0}}, 1.9f, 0xFACC15),
                    rect(-4.5f, -1, 4.5f, 6, 2, w, c)};
        case Tab::BrokenLinks:
            return {circle(-1.5f, -1.5f, 5.0f, w, c), line(2.2f, 2.2f, 6.5f, 6.5f, 2.0f, c)};
        case Tab::Redirects:
            return {line(-6.5f, -2.5f, 6.5f, -2.5f, w, c), line(3.5f, -5, 6.5f, -2.5f, w, c),
                    line(-6.5f, 3, 6.5f, 3, w, c), line(-6.5f, 3, -3.5f, 5.5f, w, c)};
        case Tab::TitleMeta:
            return {rect(-6, -7, 6, 7, 2, w, c), line(-3.5f, -2.5f, 3.5f, -2.5f, w, c),
                    line(-3.5f, 1, 3.5f, 1, w, c), line(-3.5f, 4, 1.5f, 4, w, c)};
        case Tab::OnPage: return {circle(0, 0, 5.5f, w, c), filled_circle(0, 0, 2.0f, c)};
        case Tab::SpeedUrls:
            return {polyline({{1.5f, -7}, {-4, 0.5f}, {0.5f, 0.5f}, {-1.5f, 7}, {4.5f, -0.5f}, {0, -0.5f}},
                             w, c)};
        case Tab::Images:
            return {rect(-7, -5.75f, 7, 5.75f, 2, w, c), filled_circle(-3, -2, 1.6f, 0xFACC15),
                    polyline({{-5, 4}, {-0.5f, -0.5f}, {2, 2}, {4, 0}, {5.5f, 4}}, 1.7f, 0x34D399)};
        case Tab::WordPress: {
            // A Text shape holding the letter W at size 10.5, drawn inside a ring of radius 7.
            IconShape t{K::Text, {{0, 0}}, 0, 0, 0, c, "W", 10.5f};
            return {circle(0, 0, 7.0f, w, c), t};
        }
        case Tab::Sitemap:
            return {filled_rect(-2.25f, -6.25f, 2.25f, -2.75f, 1, c), line(0, -2.5f, 0, 1, w, c),
                    line(-4.5f, 1, 4.5f, 1, w, c), filled_rect(-6.5f, 2.75f, -2.5f, 6.25f, 1, c),
                    filled_rect(2.5f, 2.75f, 6.5f, 6.25f, 1, c)};
    }
    return {};
}

// Indexes 0 to 2 each have their own fixed colour; any other index returns an empty icon.
Icon utility_icon(int index) {
    constexpr float w = 1.7f;
    switch (index) {
        case 0: {
            const Colour c = 0x60A5FA;
            return {rect(-6.5f, -5.5f, 6.5f, 5.5f, 2, w, c), line(0, -5, 0, 5, w, c),
                    line(-4, -1.5f, -1.5f, -1.5f, w, c),     line(1.5f, -1.5f, 4, -1.5f, w, c),
                    line(-4, 1.5f, -1.5f, 1.5f, w, c),       line(1.5f, 1.5f, 4, 1.5f, w, c)};
        }
        case 1: {
            const Colour c = 0x4ADE80;
            return {circle(0, 0, 5.8f, w, c), line(2.5f, -6.5f, 6, -4.5f, w, c),
                    line(2.5f, -2.5f, 6, -4.5f, w, c)};
        }
        case 2: {
            const Colour c = 0xFBBF24;
            return {circle(0, 0, 6.5f, w, c), filled_circle(0, -2.8f, 1.1f, c),
                    line(0, -0.5f, 0, 3.8f, w, c)};
        }
        default: return {};
    }
}

// Largest absolute x or y reached by any shape, so a square of half-side e around the origin holds
// the icon; an empty icon gives 0.
float icon_extent(const Icon& icon) {
    float e = 0;
    for (const auto& s : icon) {
        switch (s.kind) {
            case K::Line:
            case K::Polyline:
                for (const auto& p : s.points)
                    e = std::max({e, std::fabs(p.x) + s.stroke / 2, std::fabs(p.y) + s.stroke / 2});
                break;
            case K::Circle:
            case K::FilledCircle: {
                // Outlines add half the stroke, filled circles only the radius: the scan lens at
                // (-1.5, -1.5), radius 5.2, width 2 reaches 1.5 + 5.2 + 1 = 7.7.
                const float r = s.radius + (s.kind == K::Circle ? s.stroke / 2 : 0);
                e = std::max({e, std::fabs(s.points[0].x) + r, std::fabs(s.points[0].y) + r});
                break;
            }
            case K::Rect:
            case K::FilledRect:
                // Rect corners are taken without the stroke, so outlined rects count only to the
                // middle of their outline.
                for (const auto& p : s.points) e = std::max({e, std::fabs(p.x), std::fabs(p.y)});
                break;
            // Text is not measured; the WordPress letter counts only through its ring, which
            // reaches 7 + 0.9 = 7.9.
            case K::Text: break;
        }
    }
    return e;
}

}  // namespace app
