/*
 * Maps tokenized element names to the fixed Tag ids and back. kNames lists the names in the order
 * of the Tag enum, so an id indexes its name directly. A NameTable built on first use hashes each
 * HTML name into one open-addressing table and each camel-case SVG name, lowered, into another;
 * lookups probe linearly until an empty slot. lookup_tag and adjust_svg_tag first reject lengths
 * no stored name has, so those names skip the hash.
 */
#include "crawler/html/tags.h"

#include <array>

namespace crawler::html {

namespace {

// Entry 0 is the empty name of Tag::Unknown, and the order must match the Tag enum exactly because
// ids index this array.
constexpr std::array<std::string_view, kStaticNameCount> kNames = {
    "",
    "a", "abbr", "address", "applet", "area", "article", "aside", "audio", "b", "base", "basefont",
    "bdi", "bdo", "bgsound", "big", "blockquote", "body", "br", "button", "canvas", "caption",
    "center", "cite", "code", "col", "colgroup", "data", "datalist", "dd", "del", "details", "dfn",
    "dialog", "dir", "div", "dl", "dt", "em", "embed", "fieldset", "figcaption", "figure", "font",
    "footer", "form", "frame", "frameset", "h1", "h2", "h3", "h4", "h5", "h6", "head", "header",
    "hgroup", "hr", "html", "i", "iframe", "image", "img", "input", "ins", "kbd", "keygen", "label",
    "legend", "li", "link", "listing", "main", "map", "mark", "marquee", "menu", "meta", "meter",
    "nav", "nobr", "noembed", "noframes", "noscript", "object", "ol", "optgroup", "option",
    "output", "p", "param", "picture", "plaintext", "pre", "progress", "q", "rb", "rp", "rt", "rtc",
    "ruby", "s", "samp", "script", "search", "section", "select", "selectedcontent", "slot",
    "small", "source", "span", "strike", "strong", "style", "sub", "summary", "sup", "table",
    "tbody", "td", "template", "textarea", "tfoot", "th", "thead", "time", "title", "tr", "track",
    "tt", "u", "ul", "var", "video", "wbr", "xmp",
    "math", "mi", "mo", "mn", "ms", "mtext", "annotation-xml", "mglyph", "malignmark", "svg",
    "desc", "foreignobject",
    "altGlyph", "altGlyphDef", "altGlyphItem", "animateColor", "animateMotion", "animateTransform",
    "clipPath", "feBlend", "feColorMatrix", "feComponentTransfer", "feComposite",
    "feConvolveMatrix", "feDiffuseLighting", "feDisplacementMap", "feDistantLight",
    "feDropShadow", "feFlood", "feFuncA", "feFuncB", "feFuncG", "feFuncR", "feGaussianBlur",
    "feImage", "feMerge", "feMergeNode", "feMorphology", "feOffset", "fePointLight",
    "feSpecularLighting", "feSpotLight", "feTile", "feTurbulence", "foreignObject", "glyphRef",
    "linearGradient", "radialGradient", "textPath",
};
// The array is sized by kStaticNameCount, so a list shorter than the enum would leave empty
// entries at the end, and this check fails.
static_assert(kNames.back() == "textPath");

// A power of two, so a hash masks to a slot; it is far above the number of names, so probe runs
// stay short and every search meets an empty slot.
constexpr std::size_t kSlots = 1024;

std::uint32_t hash_name(std::string_view s) {
    std::uint32_t h = 2166136261u;
    for (const char c : s) h = (h ^ static_cast<unsigned char>(c)) * 16777619u;
    return h;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Open addressing over the names the tokenizer can yield; the SVG camel-case
// names sit in a second table keyed by their lower-case form.
class NameTable {
public:
    NameTable() {
        // Slot value 0 marks an empty slot, so insertion starts at id 1 and Unknown is never
        // stored.
        for (std::uint32_t i = 1; i < id(Tag::SvgAltGlyph); ++i) insert(html_, kNames[i], i);
        for (std::uint32_t i = id(Tag::SvgAltGlyph); i < kStaticNameCount; ++i) {
            const std::string_view name = kNames[i];
            // Each lowered copy lives in a 32-byte buffer; the longest SVG name,
            // feComponentTransfer, has 19 characters.
            for (std::size_t k = 0; k < name.size(); ++k) lowered_storage_[i][k] = lower(name[k]);
            lowered_[i] = std::string_view(lowered_storage_[i].data(), name.size());
            insert(svg_, lowered_[i], i);
        }
    }

    Tag find_html(std::string_view s) const { return find(html_, s, false); }
    Tag find_svg(std::string_view s) const { return find(svg_, s, true); }

private:
    using Slots = std::array<std::uint16_t, kSlots>;

    void insert(Slots& slots, std::string_view name, std::uint32_t value) {
        std::size_t i = hash_name(name) & (kSlots - 1);
        while (slots[i] != 0) i = (i + 1) & (kSlots - 1);
        slots[i] = static_cast<std::uint16_t>(value);
    }

    // HTML slots compare against kNames and SVG slots against the lowered copy, while the id
    // returned still names the camel-case spelling.
    Tag find(const Slots& slots, std::string_view s, bool svg) const {
        std::size_t i = hash_name(s) & (kSlots - 1);
        while (const std::uint16_t v = slots[i]) {
            if ((svg ? lowered_[v] : kNames[v]) == s) return static_cast<Tag>(v);
            i = (i + 1) & (kSlots - 1);
        }
        return Tag::Unknown;
    }

    Slots html_{};
    Slots svg_{};
    std::array<std::string_view, kStaticNameCount> lowered_{};
    std::array<std::array<char, 32>, kStaticNameCount> lowered_storage_{};
};

const NameTable& table() {
    static const NameTable t;
    return t;
}

}  // namespace

Tag lookup_tag(std::string_view lower_case_name) {
    // selectedcontent, at 15 characters, is the longest name in the HTML table, so empty or longer
    // names cannot match.
    if (lower_case_name.empty() || lower_case_name.size() > 15) return Tag::Unknown;
    return table().find_html(lower_case_name);
}

std::string_view static_name(std::uint32_t name_id) {
    return name_id < kStaticNameCount ? kNames[name_id] : std::string_view();
}

Tag adjust_svg_tag(std::string_view lower_case_name, Tag tag) {
    // The adjusted SVG names run from 6 characters (fetile) to 19 (fecomponenttransfer); any other
    // length keeps `tag`.
    if (lower_case_name.size() < 6 || lower_case_name.size() > 19) return tag;
    const Tag adjusted = table().find_svg(lower_case_name);
    return adjusted == Tag::Unknown ? tag : adjusted;
}

}  // namespace crawler::html
