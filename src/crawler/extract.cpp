/*
 * Parses one HTML page and collects its SEO facts in a single pass. Collector walks the parsed
 * tree in document order without recursion and dispatches elements by tag in enter and leave. It
 * keeps attribute values as views into the document and the text of the title, anchors and JSON-LD
 * as ranges of one shared buffer. finish then resolves URLs against the document's base URL, trims
 * values and builds the PageExtract. walk must run before finish, and the document must outlive
 * the collector, since every raw value is a view into it.
 */
#include "crawler/extract.h"

#include <array>
#include <utility>

#include "common/text.h"
#include "crawler/fingerprint.h"
#include "crawler/html/parser.h"
#include "crawler/jsonld.h"
#include "crawler/url_helpers.h"

namespace crawler {

namespace {

using html::NodeId;
using html::Tag;
using std::string_view;

string_view trimmed(string_view s) { return text::trim_view(s); }

// The longest phrases, "click here" and "learn more", are 10 characters, which is why
// is_generic_anchor rejects longer text before comparing.
constexpr std::array<string_view, 9> kGenericAnchors = {
    "more", "here", "link", "details", "see more", "read more", "view more", "click here",
    "learn more"};

bool is_generic_anchor(string_view trimmed_text) {
    if (trimmed_text.size() > 10) return false;
    for (const string_view phrase : kGenericAnchors)
        if (text::iequals_ascii(trimmed_text, phrase)) return true;
    return false;
}

// Half-open range into captured_; end is set when the capturing element is left.
struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// One pass over the document collects every raw fact in document order;
// URLs are resolved afterwards, once the document's base URL is known.
class Collector {
public:
    Collector(const html::Document& doc, bool https) : doc_(doc), https_(https) {}

    void walk();
    PageExtract finish(const Url& page_url);

private:
    // Captures hold an index rather than a pointer because links_ and json_ld_ may reallocate
    // while a capture is open.
    enum class Capture { Title, Anchor, JsonLd };
    struct OpenCapture {
        NodeId node;
        Capture kind;
        std::size_t index;
    };
    struct RawLink {
        string_view href;
        TextRange text;
    };
    struct RawImage {
        string_view src;
        string_view alt;
        bool has_dimensions;
    };

    // Attribute in no namespace: what an attribute selector without a
    // namespace prefix matches (an SVG xlink:href is not an href).
    std::optional<string_view> attr(NodeId e, string_view name) const { return doc_.attribute(e, name); }
    // Attribute selector value test for rel and type: on HTML elements those
    // two compare ignoring ASCII case, elsewhere exactly.
    bool value_is(NodeId e, string_view value, string_view expected) const {
        // Example: rel="Canonical" matches on an HTML link element but not on one in the SVG
        // namespace.
        return doc_.node(e).ns == html::Namespace::Html ? text::iequals_ascii(value, expected) : value == expected;
    }

    void enter(NodeId node);
    void leave(NodeId node);
    void on_text(string_view s);
    void on_meta(NodeId e);
    void on_link(NodeId e);
    void on_script(NodeId e);
    void on_img(NodeId e);
    void on_heading(unsigned level);
    void open_capture(NodeId node, Capture kind, std::size_t index);
    TextRange& range_of(const OpenCapture& c);
    string_view slice(TextRange r) const {
        return string_view(captured_).substr(r.begin, r.end - r.begin);
    }

    const html::Document& doc_;
    bool https_;
    std::string scratch_;

    // Text of the title, anchors and JSON-LD blocks: nested captures share it.
    std::string captured_;
    std::vector<OpenCapture> captures_;

    // Each seen flag keeps the first matching tag even when it has no content, so a later tag of
    // the same kind does not replace it.
    bool title_seen_ = false;
    TextRange title_;
    bool description_seen_ = false;
    std::optional<string_view> description_;
    bool og_title_seen_ = false;
    std::optional<string_view> og_title_;
    bool og_description_seen_ = false;
    std::optional<string_view> og_description_;
    bool og_image_seen_ = false;
    std::optional<string_view> og_image_;
    bool twitter_seen_ = false;
    std::optional<string_view> twitter_card_;
    bool canonical_seen_ = false;
    std::optional<string_view> canonical_href_;
    // Set only from a base element that has an href, so a first base without one leaves the next
    // base a chance.
    std::optional<string_view> base_href_;

    std::uint64_t h1_count_ = 0;
    bool heading_seen_ = false;
    unsigned previous_level_ = 0;
    // Once set, heading tracking stops for the rest of the page.
    bool heading_skip_ = false;
    bool noindex_ = false;
    bool has_viewport_ = false;

    // Only the first body element is tracked; in_body_ gates the word count.
    NodeId body_ = html::kNoNode;
    bool in_body_ = false;
    ContentFingerprint words_;

    // A counter rather than a flag, so nested head elements are handled.
    std::size_t head_depth_ = 0;
    std::uint64_t render_blocking_ = 0;

    std::vector<TextRange> json_ld_;
    std::vector<std::pair<string_view, string_view>> hreflang_;
    std::vector<RawImage> images_;
    // Counts every img with a src, including those later skipped, so the lazy-loading check
    // exempts exactly the first two.
    std::uint64_t img_position_ = 0;
    std::uint64_t images_not_lazy_ = 0;
    std::vector<string_view> script_style_;  // raw src/href of https pages
    std::vector<RawLink> links_;
};

// Pre-order walk along the sibling and parent links: no recursion and no
// stack, however deep the tree. Template contents hang off the document
// fragment after each template, not off the template element, so they are
// not walked (they are not part of the document, as for CSS selectors).
void Collector::walk() {
    const NodeId root = html::Document::root();
    // The root itself is neither entered nor left; the walk starts at its first child.
    NodeId n = doc_.node(root).first_child;
    while (n != html::kNoNode) {
        const html::Node& node = doc_.node(n);
        // An element without children is entered and left at once. Comments and other non-text
        // nodes are passed over.
        if (node.type == html::NodeType::Element) {
            enter(n);
            if (node.first_child != html::kNoNode) {
                n = node.first_child;
                continue;
            }
            leave(n);
        } else if (node.type == html::NodeType::Text) {
            on_text(doc_.text(n, scratch_));
        }
        // On to the next node in document order, leaving the elements this
        // climbs out of.
        while (doc_.node(n).next_sibling == html::kNoNode) {
            n = doc_.node(n).parent;
            if (n == root || n == html::kNoNode) return;
            leave(n);
        }
        n = doc_.node(n).next_sibling;
    }
}

void Collector::on_text(string_view s) {
    // Words are counted only inside the first body; captured text reaches every open capture.
    if (in_body_) words_.add_text_node(s);
    if (!captures_.empty()) captured_.append(s);
}

void Collector::open_capture(NodeId node, Capture kind, std::size_t index) {
    captures_.push_back({node, kind, index});
    range_of(captures_.back()).begin = captured_.size();
}

// Returns a reference into links_ or json_ld_, valid only until that vector next grows; callers
// use it at once.
TextRange& Collector::range_of(const OpenCapture& c) {
    switch (c.kind) {
        case Capture::Title:
            return title_;
        case Capture::Anchor:
            return links_[c.index].text;
        case Capture::JsonLd:
            break;
    }
    return json_ld_[c.index];
}

// Type selectors match elements of that local name in any namespace (an SVG
// title or a is matched as well).
void Collector::enter(NodeId node) {
    const std::uint32_t name = doc_.node(node).name;
    // Names beyond the static table are not known tags and are ignored.
    if (name >= html::kStaticNameCount) return;
    switch (static_cast<Tag>(name)) {
        case Tag::Title:
            if (!title_seen_) {
                title_seen_ = true;
                open_capture(node, Capture::Title, 0);
            }
            break;
        case Tag::Meta:
            on_meta(node);
            break;
        case Tag::Link:
            on_link(node);
            break;
        case Tag::Script:
            on_script(node);
            break;
        case Tag::Img:
            on_img(node);
            break;
        case Tag::A:
            // An anchor without an href is not recorded and its text is not captured.
            if (const auto href = attr(node, "href")) {
                links_.push_back({*href, {}});
                open_capture(node, Capture::Anchor, links_.size() - 1);
            }
            break;
        case Tag::H1:
            ++h1_count_;
            on_heading(1);
            break;
        case Tag::H2:
            on_heading(2);
            break;
        case Tag::H3:
            on_heading(3);
            break;
        case Tag::H4:
            on_heading(4);
            break;
        case Tag::H5:
            on_heading(5);
            break;
        case Tag::H6:
            on_heading(6);
            break;
        case Tag::Body:
            if (body_ == html::kNoNode) {
                body_ = node;
                in_body_ = true;
            }
            break;
        case Tag::Head:
            ++head_depth_;
            break;
        case Tag::Base:
            // The document's base URL comes from the first HTML base element
            // with an href, wherever it stands.
            if (!base_href_ && doc_.node(node).ns == html::Namespace::Html) base_href_ = attr(node, "href");
            break;
        default:
            break;
    }
}

void Collector::leave(NodeId node) {
    // The walk is depth-first, so the innermost open capture is always on top and only its node
    // can close it.
    if (!captures_.empty() && captures_.back().node == node) {
        range_of(captures_.back()).end = captured_.size();
        captures_.pop_back();
    }
    if (node == body_) in_body_ = false;
    if (doc_.node(node).name == html::id(Tag::Head)) --head_depth_;
}

void Collector::on_meta(NodeId e) {
    const auto name = attr(e, "name");
    const auto property = attr(e, "property");
    const auto content = attr(e, "content");
    if (name) {
        // Only these two spellings match; any other casing of description is not read.
        if (!description_seen_ && (*name == "description" || *name == "Description")) {
            description_seen_ = true;
            description_ = content;
        }
        // Any robots or googlebot meta whose content contains noindex in any case, such as
        // "NOINDEX, follow", sets the flag, and it stays set.
        if (!noindex_ && content && (*name == "robots" || *name == "googlebot"))
            noindex_ = text::contains_ascii_ci(*content, "noindex");
        if (*name == "viewport") has_viewport_ = true;
    }
    if (property) {
        if (!og_title_seen_ && *property == "og:title") {
            og_title_seen_ = true;
            og_title_ = content;
        }
        if (!og_description_seen_ && *property == "og:description") {
            og_description_seen_ = true;
            og_description_ = content;
        }
        if (!og_image_seen_ && *property == "og:image") {
            og_image_seen_ = true;
            og_image_ = content;
        }
    }
    if (!twitter_seen_ &&
        ((name && *name == "twitter:card") || (property && *property == "twitter:card"))) {
        twitter_seen_ = true;
        twitter_card_ = content;
    }
}

void Collector::on_link(NodeId e) {
    const auto rel = attr(e, "rel");
    if (!rel) return;
    // The whole rel value is compared, so rel="canonical other" does not count as canonical.
    if (!canonical_seen_ && value_is(e, *rel, "canonical")) {
        canonical_seen_ = true;
        canonical_href_ = attr(e, "href");
    }
    if (value_is(e, *rel, "alternate")) {
        if (const auto lang = attr(e, "hreflang"))
            hreflang_.emplace_back(*lang, attr(e, "href").value_or(string_view()));
    }
    if (https_ && value_is(e, *rel, "stylesheet")) {
        if (const auto href = attr(e, "href")) script_style_.push_back(attr(e, "src").value_or(*href));
    }
}

void Collector::on_script(NodeId e) {
    if (const auto src = attr(e, "src")) {
        if (https_) script_style_.push_back(*src);
        // A script with a src inside head counts as render-blocking unless it has defer or async
        // or its trimmed type is module in any case.
        if (head_depth_ > 0) {
            const auto type = attr(e, "type");
            const bool module = type && text::iequals_ascii(trimmed(*type), "module");
            if (!attr(e, "defer") && !attr(e, "async") && !module) ++render_blocking_;
        }
    }
    // The whole type value is compared, so a type with parameters does not start a JSON-LD
    // capture.
    if (const auto type = attr(e, "type"); type && value_is(e, *type, "application/ld+json")) {
        json_ld_.emplace_back();
        open_capture(e, Capture::JsonLd, json_ld_.size() - 1);
    }
}

void Collector::on_img(NodeId e) {
    const auto src_attr = attr(e, "src");
    if (!src_attr) return;
    // Every img[src] takes a position, also the ones skipped below.
    const std::uint64_t position = img_position_++;
    const string_view src = trimmed(*src_attr);
    // Empty and data: sources are not recorded, but they have already used up a position.
    if (src.empty() || src.starts_with("data:")) return;
    if (position >= 2) {
        const auto loading = attr(e, "loading");
        if (!loading || !text::iequals_ascii(trimmed(*loading), "lazy")) ++images_not_lazy_;
    }
    images_.push_back({src, trimmed(attr(e, "alt").value_or(string_view())),
                       attr(e, "width").has_value() && attr(e, "height").has_value()});
}

void Collector::on_heading(unsigned level) {
    if (heading_skip_) return;
    // Going deeper by more than one level is a skip. Example: h1 then h3 sets it, while h4 then h2
    // does not, and the first heading may be any level.
    if (heading_seen_ && level > previous_level_ + 1) {
        heading_skip_ = true;
        return;
    }
    heading_seen_ = true;
    previous_level_ = level;
}

std::string trimmed_or_empty(const std::optional<string_view>& v) {
    return v ? std::string(trimmed(*v)) : std::string();
}

PageExtract Collector::finish(const Url& page_url) {
    PageExtract out;

    // Links, canonical, hreflang targets and image sources resolve against
    // the document's base URL; a base that is not an http(s) URL is ignored.
    std::optional<Url> base_url;
    if (base_href_) {
        // The base href resolves against the page URL; a result that is not http(s) is ignored and
        // the page URL is used.
        if (auto r = Url::parse(trimmed(*base_href_), page_url); r.ok() && r.value().is_http())
            base_url = std::move(r).value();
    }
    const Url& base = base_url ? *base_url : page_url;

    if (title_seen_) out.title = std::string(trimmed(slice(title_)));
    out.meta_description = trimmed_or_empty(description_);
    out.og_title = trimmed_or_empty(og_title_);
    out.og_description = trimmed_or_empty(og_description_);
    out.twitter_card = trimmed_or_empty(twitter_card_);
    if (og_image_) {
        // og:image is a page property, not a document URL: it resolves
        // against the page URL.
        const string_view image = trimmed(*og_image_);
        if (!image.empty()) {
            auto r = Url::parse(image, page_url);
            // An og:image that does not parse is kept as its trimmed text.
            out.og_image = r.ok() ? r.value().str() : std::string(image);
        }
    }

    out.h1_count = h1_count_;
    out.heading_skip = heading_skip_;
    out.noindex = noindex_;
    out.has_viewport = has_viewport_;
    out.word_count = words_.word_count();
    out.content_hash = words_.value();
    out.render_blocking_scripts = render_blocking_;
    out.images_not_lazy = images_not_lazy_;

    if (canonical_href_) {
        const string_view href = trimmed(*canonical_href_);
        if (!href.empty()) {
            auto r = Url::parse(href, base);
            // A canonical that parses is cleaned with clean_url, like the links; one that does not
            // parse is kept as written.
            out.canonical = r.ok() ? clean_url(std::move(r).value()).str() : std::string(href);
        }
    }

    SchemaCollector schema;
    for (const TextRange& block : json_ld_) schema.add_block(slice(block));
    out.schema_types = std::move(schema.types);
    out.schema_errors = std::move(schema.errors);

    out.hreflang.reserve(hreflang_.size());
    for (const auto& [lang_attr, href_attr] : hreflang_) {
        const string_view lang = trimmed(lang_attr);
        const string_view href = trimmed(href_attr);
        // An hreflang entry needs both a language and an href after trimming.
        if (lang.empty() || href.empty()) continue;
        auto r = Url::parse(href, base);
        out.hreflang.emplace_back(std::string(lang), r.ok() ? clean_url(std::move(r).value()).str()
                                                            : std::string(href));
    }

    out.images.reserve(images_.size());
    for (const RawImage& raw : images_) {
        auto r = Url::parse(raw.src, base);
        std::string src = r.ok() ? r.value().str() : std::string(raw.src);
        // Images are checked after resolution, while scripts and styles are checked by their raw
        // text, so a protocol-relative src such as "//cdn/x.js" is not flagged.
        if (https_ && src.starts_with("http://")) out.mixed_content.push_back(src);
        out.images.push_back({std::move(src), std::string(raw.alt), raw.has_dimensions});
    }
    for (const string_view raw : script_style_) {
        const string_view value = trimmed(raw);
        if (value.starts_with("http://")) out.mixed_content.emplace_back(value);
    }

    out.links.reserve(links_.size());
    for (const RawLink& raw : links_) {
        const string_view href = trimmed(raw.href);
        // The prefix checks are case-sensitive; anything else that does not resolve to http(s) is
        // dropped below.
        if (href.empty() || href.front() == '#' || href.starts_with("mailto:") ||
            href.starts_with("tel:") || href.starts_with("javascript:"))
            continue;
        auto r = Url::parse(href, base);
        if (!r.ok() || !r.value().is_http()) continue;
        const string_view anchor = trimmed(slice(raw.text));
        if (is_generic_anchor(anchor)) {
            std::string entry;
            entry.reserve(anchor.size() + r.value().str().size() + 6);
            entry += '"';
            entry += anchor;
            entry += "\" -> ";
            entry += r.value().str();
            out.generic_anchors.push_back(std::move(entry));
        }
        // The generic-anchor entry shows the URL before clean_url; the link list holds the cleaned
        // one.
        out.links.push_back(clean_url(std::move(r).value()));
    }
    return out;
}

}  // namespace

PageExtract extract_page_data(const Url& page_url, std::string_view html) {
    const bool https = text::iequals_ascii(page_url.scheme(), "https");
    PageExtract out;
    {
        const html::Document doc = html::parse_document(html);
        Collector collector(doc, https);
        collector.walk();
        out = collector.finish(page_url);
    }
    out.wp_page_signals = detect_wp_signals_from_html(html);
    return out;
}

}  // namespace crawler
