// Page extraction as it was before the program had its own HTML parser: the
// same rules over a tree built by gumbo. The differential test holds the
// program's extraction to it, and the extraction benchmark compares the two.
// Gumbo is quadratic on crafted markup, so this is for ordinary pages only.

#include "support/gumbo_extract.h"

#include <gumbo.h>

#include <array>
#include <utility>

#include "common/text.h"
#include "crawler/fingerprint.h"
#include "crawler/jsonld.h"
#include "crawler/url_helpers.h"

namespace testsupport {

using namespace crawler;

namespace {

using std::string_view;

// Trims as text::trim_view does.
string_view trimmed(string_view s) { return text::trim_view(s); }

// Attribute in no namespace: what an attribute selector without a namespace
// prefix matches (an SVG xlink:href is not an href).
std::optional<string_view> attr(const GumboElement& e, string_view name) {
    // Returns the first matching attribute. An attribute with an empty value still counts as
    // present. The view points into gumbo's tree and is valid only while the parse output lives.
    for (unsigned i = 0; i < e.attributes.length; ++i) {
        const auto* a = static_cast<const GumboAttribute*>(e.attributes.data[i]);
        if (a->attr_namespace == GUMBO_ATTR_NAMESPACE_NONE && name == a->name)
            return string_view(a->value);
    }
    return std::nullopt;
}

// Attribute selector value test for rel and type: on HTML elements those two
// compare ignoring ASCII case, elsewhere exactly.
bool value_is(const GumboElement& e, string_view value, string_view expected) {
    // Example: on an HTML link, rel="Canonical" matches "canonical", but on an element in another
    // namespace it does not.
    return e.tag_namespace == GUMBO_NAMESPACE_HTML ? text::iequals_ascii(value, expected)
                                                   : value == expected;
}

// No phrase here is longer than 10 characters ("click here" and "learn more" are exactly 10).
constexpr std::array<string_view, 9> kGenericAnchors = {
    "more", "here", "link", "details", "see more", "read more", "view more", "click here",
    "learn more"};

bool is_generic_anchor(string_view trimmed_text) {
    // Longer text can match no phrase, so the comparisons are skipped.
    if (trimmed_text.size() > 10) return false;
    for (const string_view phrase : kGenericAnchors)
        if (text::iequals_ascii(trimmed_text, phrase)) return true;
    return false;
}

// A half-open byte range [begin, end) into the captured text.
struct TextRange {
    std::size_t begin = 0;
    std::size_t end = 0;
};

// One pass over the document collects every raw fact in document order;
// URLs are resolved afterwards, once the document's base URL is known.
class Collector {
public:
    // https turns on mixed-content collection; join_text merges neighbouring text nodes before
    // they are seen.
    Collector(bool https, bool join_text) : https_(https), join_text_(join_text) {}

    void walk(const GumboNode* document);
    PageExtract finish(const Url& page_url);

private:
    enum class Capture { Title, Anchor, JsonLd };
    // An element whose text is being recorded. index picks the link or JSON-LD block whose range
    // this capture fills.
    struct OpenCapture {
        const GumboNode* node;
        Capture kind;
        std::size_t index;
    };
    struct RawLink {
        string_view href;
        TextRange text;
    };
    // has_dimensions is true only when both width and height attributes are present.
    struct RawImage {
        string_view src;
        string_view alt;
        bool has_dimensions;
    };

    void enter(const GumboNode* node);
    void leave(const GumboNode* node);
    void on_text(string_view s);
    void on_meta(const GumboElement& e);
    void on_link(const GumboElement& e);
    void on_script(const GumboNode* node, const GumboElement& e);
    void on_img(const GumboElement& e);
    void on_heading(unsigned level);
    void open_capture(const GumboNode* node, Capture kind, std::size_t index);
    TextRange& range_of(const OpenCapture& c);
    string_view slice(TextRange r) const {
        return string_view(captured_).substr(r.begin, r.end - r.begin);
    }

    bool https_;
    bool join_text_;

    // Text of the title, anchors and JSON-LD blocks: nested captures share it.
    std::string captured_;
    std::vector<OpenCapture> captures_;

    // Each *_seen_ flag keeps the first element of its kind even when that element has no content;
    // a later element never replaces it.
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
    // Has no seen flag: a base without href leaves it empty, so a later base with an href can
    // still set it.
    std::optional<string_view> base_href_;

    std::uint64_t h1_count_ = 0;
    bool heading_seen_ = false;
    unsigned previous_level_ = 0;
    // Latches at the first skipped level; later headings are ignored.
    bool heading_skip_ = false;
    bool noindex_ = false;
    bool has_viewport_ = false;

    // Only text inside the first body element feeds the word count and content hash.
    const GumboNode* body_ = nullptr;
    bool in_body_ = false;
    ContentFingerprint words_;

    // Counts open head elements, so a script nested anywhere inside a head is treated as being in
    // the head.
    std::size_t head_depth_ = 0;
    std::uint64_t render_blocking_ = 0;

    std::vector<TextRange> json_ld_;
    std::vector<std::pair<string_view, string_view>> hreflang_;
    std::vector<RawImage> images_;
    // Advances for every img with a src attribute, including those later skipped as empty or data:
    // URIs.
    std::uint64_t img_position_ = 0;
    std::uint64_t images_not_lazy_ = 0;
    std::vector<string_view> script_style_;  // raw src/href of https pages
    std::vector<RawLink> links_;
};

const GumboVector& children_of(const GumboNode* node) {
    // Only the document node and elements are ever pushed on the walk's stack. The document keeps
    // its children in v.document, elements in v.element.
    return node->type == GUMBO_NODE_DOCUMENT ? node->v.document.children
                                             : node->v.element.children;
}

// Iterative pre-order walk with an explicit stack: nesting depth costs heap,
// never call stack. Template contents are not part of the document (as for
// CSS selectors), so template elements are not entered.
void Collector::walk(const GumboNode* document) {
    struct Frame {
        const GumboNode* node;
        // Index of the next child to visit.
        unsigned next;
    };
    std::vector<Frame> stack;
    stack.push_back({document, 0});
    while (!stack.empty()) {
        // push_back may move the stack, but top is not used after a push in the same iteration.
        Frame& top = stack.back();
        const GumboVector& kids = children_of(top.node);
        if (top.next >= kids.length) {
            const GumboNode* done = top.node;
            stack.pop_back();
            // leave runs after all of an element's children, so a capture closes after its last
            // text.
            if (done->type == GUMBO_NODE_ELEMENT) leave(done);
            continue;
        }
        const auto* child = static_cast<const GumboNode*>(kids.data[top.next++]);
        switch (child->type) {
            case GUMBO_NODE_ELEMENT:
                enter(child);
                stack.push_back({child, 0});
                break;
            case GUMBO_NODE_TEXT:
            case GUMBO_NODE_WHITESPACE:
            case GUMBO_NODE_CDATA: {
                // Unjoined, each gumbo text node reaches the fingerprint separately.
                if (!join_text_) {
                    on_text(child->v.text.text);
                    break;
                }
                // Text nodes side by side read as the one node the HTML
                // standard builds there.
                std::string joined = child->v.text.text;
                // Consumes the following text siblings and moves top.next past them, so they are
                // not visited again.
                while (top.next < kids.length) {
                    const auto* next = static_cast<const GumboNode*>(kids.data[top.next]);
                    if (next->type != GUMBO_NODE_TEXT && next->type != GUMBO_NODE_WHITESPACE &&
                        next->type != GUMBO_NODE_CDATA)
                        break;
                    joined += next->v.text.text;
                    ++top.next;
                }
                on_text(joined);
                break;
            }
            // Comments and template nodes land here, so a template's subtree is skipped.
            default:
                break;
        }
    }
}

void Collector::on_text(string_view s) {
    // Body text feeds the word count and hash; any open capture records the same text as well.
    if (in_body_) words_.add_text_node(s);
    if (!captures_.empty()) captured_.append(s);
}

void Collector::open_capture(const GumboNode* node, Capture kind, std::size_t index) {
    captures_.push_back({node, kind, index});
    // The range begins at the current end of the captured text, which is where the element's first
    // text will go.
    range_of(captures_.back()).begin = captured_.size();
}

// Looked up anew on each call rather than kept, because links_ and json_ld_ may grow and move
// while a capture is open.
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

void Collector::enter(const GumboNode* node) {
    const GumboElement& e = node->v.element;
    switch (e.tag) {
        case GUMBO_TAG_TITLE:
            // Only the first title element is captured; later ones are ignored.
            if (!title_seen_) {
                title_seen_ = true;
                open_capture(node, Capture::Title, 0);
            }
            break;
        case GUMBO_TAG_META:
            on_meta(e);
            break;
        case GUMBO_TAG_LINK:
            on_link(e);
            break;
        case GUMBO_TAG_SCRIPT:
            on_script(node, e);
            break;
        case GUMBO_TAG_IMG:
            on_img(e);
            break;
        case GUMBO_TAG_A:
            // An anchor without href is no link and captures no text.
            if (const auto href = attr(e, "href")) {
                links_.push_back({*href, {}});
                open_capture(node, Capture::Anchor, links_.size() - 1);
            }
            break;
        case GUMBO_TAG_H1:
            // Every h1 counts toward h1_count, even after a heading skip has been found.
            ++h1_count_;
            on_heading(1);
            break;
        case GUMBO_TAG_H2:
            on_heading(2);
            break;
        case GUMBO_TAG_H3:
            on_heading(3);
            break;
        case GUMBO_TAG_H4:
            on_heading(4);
            break;
        case GUMBO_TAG_H5:
            on_heading(5);
            break;
        case GUMBO_TAG_H6:
            on_heading(6);
            break;
        case GUMBO_TAG_BODY:
            // Only the first body element counts; a second one is ignored.
            if (!body_) {
                body_ = node;
                in_body_ = true;
            }
            break;
        case GUMBO_TAG_HEAD:
            ++head_depth_;
            break;
        case GUMBO_TAG_BASE:
            // The document's base URL comes from the first HTML base element
            // with an href, wherever it stands.
            if (!base_href_ && e.tag_namespace == GUMBO_NAMESPACE_HTML) base_href_ = attr(e, "href");
            break;
        default:
            break;
    }
}

void Collector::leave(const GumboNode* node) {
    // Only the innermost open capture can end here. If its element is the one being left, its text
    // is complete.
    if (!captures_.empty() && captures_.back().node == node) {
        range_of(captures_.back()).end = captured_.size();
        captures_.pop_back();
    }
    if (node == body_) in_body_ = false;
    // Decrements the counter raised when the head was entered.
    if (node->v.element.tag == GUMBO_TAG_HEAD) --head_depth_;
}

void Collector::on_meta(const GumboElement& e) {
    const auto name = attr(e, "name");
    const auto property = attr(e, "property");
    const auto content = attr(e, "content");
    if (name) {
        // Matches only these two exact spellings; "DESCRIPTION" does not match.
        if (!description_seen_ && (*name == "description" || *name == "Description")) {
            description_seen_ = true;
            description_ = content;
        }
        // The test runs for every robots or googlebot meta until one contains "noindex" (ignoring
        // case); after that the flag stays set.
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
    // twitter:card may appear as name or as property; whichever comes first wins.
    if (!twitter_seen_ &&
        ((name && *name == "twitter:card") || (property && *property == "twitter:card"))) {
        twitter_seen_ = true;
        twitter_card_ = content;
    }
}

void Collector::on_link(const GumboElement& e) {
    const auto rel = attr(e, "rel");
    if (!rel) return;
    // rel is compared as a whole value, not as a token list, so "canonical x" does not match.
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

void Collector::on_script(const GumboNode* node, const GumboElement& e) {
    if (const auto src = attr(e, "src")) {
        if (https_) script_style_.push_back(*src);
        // Only external scripts inside a head can block rendering. defer, async or type module
        // (trimmed, ignoring case) exempt them; for example, a plain `<script src=a.js>` in the
        // head adds 1.
        if (head_depth_ > 0) {
            const auto type = attr(e, "type");
            const bool module = type && text::iequals_ascii(trimmed(*type), "module");
            if (!attr(e, "defer") && !attr(e, "async") && !module) ++render_blocking_;
        }
    }
    // The script's text is captured as one JSON-LD block, even when it has no src.
    if (const auto type = attr(e, "type"); type && value_is(e, *type, "application/ld+json")) {
        json_ld_.emplace_back();
        open_capture(node, Capture::JsonLd, json_ld_.size() - 1);
    }
}

void Collector::on_img(const GumboElement& e) {
    const auto src_attr = attr(e, "src");
    if (!src_attr) return;
    // Every img[src] takes a position, also the ones skipped below.
    const std::uint64_t position = img_position_++;
    const string_view src = trimmed(*src_attr);
    if (src.empty() || src.starts_with("data:")) return;
    // The first two positions are exempt from the lazy-loading count. For example, the third
    // img[src] without loading=lazy adds 1. Empty or data: sources still use up positions 0 and 1.
    if (position >= 2) {
        const auto loading = attr(e, "loading");
        if (!loading || !text::iequals_ascii(trimmed(*loading), "lazy")) ++images_not_lazy_;
    }
    // alt is trimmed, and a missing alt gives an empty string.
    images_.push_back({src, trimmed(attr(e, "alt").value_or(string_view())),
                       attr(e, "width").has_value() && attr(e, "height").has_value()});
}

// The first heading may be any level. After that, a jump of more than one level down sets the
// skip. For example, h1 then h3 gives 3 > 2, a skip. Going back up, as in h3 then h2, never counts
// as a skip.
void Collector::on_heading(unsigned level) {
    if (heading_skip_) return;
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
        // A relative base resolves against the page URL; a base that fails to parse is ignored
        // like a non-http one.
        if (auto r = Url::parse(trimmed(*base_href_), page_url); r.ok() && r.value().is_http())
            base_url = std::move(r).value();
    }
    const Url& base = base_url ? *base_url : page_url;

    // Without a title element, the title keeps its default.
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
            // An unparseable canonical is kept as its trimmed text; a parsed one is normalised
            // with clean_url.
            out.canonical = r.ok() ? clean_url(std::move(r).value()).str() : std::string(href);
        }
    }

    SchemaCollector schema;
    // Each JSON-LD block is parsed on its own, so a broken block adds errors without hiding the
    // types of the others.
    for (const TextRange& block : json_ld_) schema.add_block(slice(block));
    out.schema_types = std::move(schema.types);
    out.schema_errors = std::move(schema.errors);

    out.hreflang.reserve(hreflang_.size());
    for (const auto& [lang_attr, href_attr] : hreflang_) {
        const string_view lang = trimmed(lang_attr);
        const string_view href = trimmed(href_attr);
        // Pairs whose language or href is empty after trimming are dropped.
        if (lang.empty() || href.empty()) continue;
        auto r = Url::parse(href, base);
        out.hreflang.emplace_back(std::string(lang), r.ok() ? clean_url(std::move(r).value()).str()
                                                            : std::string(href));
    }

    out.images.reserve(images_.size());
    for (const RawImage& raw : images_) {
        auto r = Url::parse(raw.src, base);
        std::string src = r.ok() ? r.value().str() : std::string(raw.src);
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
        // These prefixes are compared case-sensitively; "#x" and "mailto:a@b" are skipped before
        // parsing.
        if (href.empty() || href.front() == '#' || href.starts_with("mailto:") ||
            href.starts_with("tel:") || href.starts_with("javascript:"))
            continue;
        auto r = Url::parse(href, base);
        // Links that fail to parse, or resolve to a scheme other than http(s), are dropped.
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
        // The stored link is the cleaned URL, unlike the one in the generic-anchor entry.
        out.links.push_back(clean_url(std::move(r).value()));
    }
    return out;
}

}  // namespace

// finish must run before the output is destroyed, because the collector's views point into gumbo's
// tree. The WordPress signals are read from the raw HTML, not from the tree.
PageExtract gumbo_extract_page_data(const Url& page_url, std::string_view html, GumboText text) {
    // The scheme is compared ignoring ASCII case; only https enables the mixed-content checks.
    const bool https = text::iequals_ascii(page_url.scheme(), "https");
    GumboOutput* output = gumbo_parse_with_options(&kGumboDefaultOptions, html.data(), html.size());
    Collector collector(https, text == GumboText::Joined);
    collector.walk(output->document);
    PageExtract out = collector.finish(page_url);
    gumbo_destroy_output(&kGumboDefaultOptions, output);
    out.wp_page_signals = detect_wp_signals_from_html(html);
    return out;
}

}  // namespace testsupport
