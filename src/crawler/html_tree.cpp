/*
 * Pre-scans a page with a small model of the HTML tree builder's stack of open elements, then
 * parses it with Gumbo in a size-limited arena. Bounder walks the markup once and tracks open
 * elements, scope boundaries and the active formatting list in O(1) per test. While doing so it
 * counts the elements the parser will create, sums the stack depth at each tag, and records byte
 * ranges (cuts) for tags that would nest past kMaxOpenElements or stretch the formatting list.
 * bound_markup splices those cuts out of a copy of the input. Tree's constructor tries a Full
 * bound first; when the counts exceed the budget or the arena refuses memory (a longjmp out of the
 * parser), it re-parses an Essential bound that keeps only the tags flagged kEssential.
 */
#include "crawler/html_tree.h"

#include <algorithm>
#include <array>
#include <csetjmp>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <unordered_map>
#include <utility>
#include <vector>

namespace crawler::html {

// ---------------------------------------------------------------------------
// Tag facts, indexed by the parser's tag enum (HTML namespace).

namespace {

// Bit flags per tag; one tag can carry several, and the table ORs them together.
enum TagFlag : std::uint32_t {
    kVoid = 1u << 0,        // never pushed
    kRawText = 1u << 1,     // its content is text up to its own end tag
    kFormatting = 1u << 2,  // kept in the list of active formatting elements
    kSpecial = 1u << 3,
    kClosesP = 1u << 4,     // start tag closes a p in button scope
    kScope = 1u << 5,       // boundary of the default scope
    kTableCtx = 1u << 6,    // table structure, for cell and row starts
    kHeading = 1u << 7,
    kMarker = 1u << 8,      // puts a marker in the formatting list
    kBreakout = 1u << 9,    // start tag leaves foreign content
    kEssential = 1u << 10,  // read by extraction, or raw text
    kBlockEnd = 1u << 11,   // end tag closes it when in default scope
    kTableEnd = 1u << 12,   // end tag closes it when in table scope
};

// Flags indexed by GumboTag value. Tags never listed keep 0, so they act as plain elements. For
// example, GUMBO_TAG_TABLE ends up with kSpecial, kClosesP, kScope, kTableCtx, kBreakout and
// kTableEnd, but not kMarker or kEssential.
struct TagTable {
    std::array<std::uint32_t, GUMBO_TAG_LAST + 1> flags{};

    // ORs rather than assigns, so the order of the set calls below does not matter.
    void set(std::initializer_list<GumboTag> tags, std::uint32_t f) {
        for (GumboTag t : tags) flags[t] |= f;
    }

    TagTable() {
        set({GUMBO_TAG_AREA, GUMBO_TAG_BASE, GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND, GUMBO_TAG_BR,
             GUMBO_TAG_COL, GUMBO_TAG_EMBED, GUMBO_TAG_FRAME, GUMBO_TAG_HR, GUMBO_TAG_IMAGE,
             GUMBO_TAG_IMG, GUMBO_TAG_INPUT, GUMBO_TAG_KEYGEN, GUMBO_TAG_LINK, GUMBO_TAG_META,
             GUMBO_TAG_PARAM, GUMBO_TAG_SOURCE, GUMBO_TAG_TRACK, GUMBO_TAG_WBR, GUMBO_TAG_ISINDEX},
            kVoid);
        set({GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED,
             GUMBO_TAG_NOFRAMES, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TITLE, GUMBO_TAG_PLAINTEXT},
            kRawText);
        set({GUMBO_TAG_B, GUMBO_TAG_BIG, GUMBO_TAG_CODE, GUMBO_TAG_EM, GUMBO_TAG_FONT, GUMBO_TAG_I,
             GUMBO_TAG_S, GUMBO_TAG_SMALL, GUMBO_TAG_STRIKE, GUMBO_TAG_STRONG, GUMBO_TAG_TT,
             GUMBO_TAG_U},
            kFormatting);
        set({GUMBO_TAG_ADDRESS,  GUMBO_TAG_APPLET,   GUMBO_TAG_AREA,     GUMBO_TAG_ARTICLE,
             GUMBO_TAG_ASIDE,    GUMBO_TAG_BASE,     GUMBO_TAG_BASEFONT, GUMBO_TAG_BGSOUND,
             GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,   GUMBO_TAG_BR,       GUMBO_TAG_BUTTON,
             GUMBO_TAG_CAPTION,  GUMBO_TAG_CENTER,   GUMBO_TAG_COL,      GUMBO_TAG_COLGROUP,
             GUMBO_TAG_DD,       GUMBO_TAG_DETAILS,  GUMBO_TAG_DIR,      GUMBO_TAG_DIV,
             GUMBO_TAG_DL,       GUMBO_TAG_DT,       GUMBO_TAG_EMBED,    GUMBO_TAG_FIELDSET,
             GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER,   GUMBO_TAG_FORM,
             GUMBO_TAG_FRAME,    GUMBO_TAG_FRAMESET, GUMBO_TAG_H1,       GUMBO_TAG_H2,
             GUMBO_TAG_H3,       GUMBO_TAG_H4,       GUMBO_TAG_H5,       GUMBO_TAG_H6,
             GUMBO_TAG_HEAD,     GUMBO_TAG_HEADER,   GUMBO_TAG_HGROUP,   GUMBO_TAG_HR,
             GUMBO_TAG_HTML,     GUMBO_TAG_IFRAME,   GUMBO_TAG_IMG,      GUMBO_TAG_INPUT,
             GUMBO_TAG_ISINDEX,  GUMBO_TAG_KEYGEN,   GUMBO_TAG_LI,       GUMBO_TAG_LINK,
             GUMBO_TAG_LISTING,  GUMBO_TAG_MAIN,     GUMBO_TAG_MARQUEE,  GUMBO_TAG_MENU,
             GUMBO_TAG_MENUITEM, GUMBO_TAG_META,     GUMBO_TAG_NAV,      GUMBO_TAG_NOEMBED,
             GUMBO_TAG_NOFRAMES, GUMBO_TAG_NOSCRIPT, GUMBO_TAG_OBJECT,   GUMBO_TAG_OL,
             GUMBO_TAG_P,        GUMBO_TAG_PARAM,    GUMBO_TAG_PLAINTEXT, GUMBO_TAG_PRE,
             GUMBO_TAG_SCRIPT,   GUMBO_TAG_SECTION,  GUMBO_TAG_SELECT,   GUMBO_TAG_SOURCE,
             GUMBO_TAG_STYLE,    GUMBO_TAG_SUMMARY,  GUMBO_TAG_TABLE,    GUMBO_TAG_TBODY,
             GUMBO_TAG_TD,       GUMBO_TAG_TEMPLATE, GUMBO_TAG_TEXTAREA, GUMBO_TAG_TFOOT,
             GUMBO_TAG_TH,       GUMBO_TAG_THEAD,    GUMBO_TAG_TITLE,    GUMBO_TAG_TR,
             GUMBO_TAG_TRACK,    GUMBO_TAG_UL,       GUMBO_TAG_WBR,      GUMBO_TAG_XMP},
            kSpecial);
        set({GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE,
             GUMBO_TAG_CENTER, GUMBO_TAG_DETAILS, GUMBO_TAG_DIR, GUMBO_TAG_DIV, GUMBO_TAG_DL,
             GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE, GUMBO_TAG_FOOTER,
             GUMBO_TAG_HEADER, GUMBO_TAG_HGROUP, GUMBO_TAG_MAIN, GUMBO_TAG_MENU, GUMBO_TAG_NAV,
             GUMBO_TAG_OL, GUMBO_TAG_P, GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY, GUMBO_TAG_UL,
             GUMBO_TAG_PRE, GUMBO_TAG_LISTING, GUMBO_TAG_FORM, GUMBO_TAG_H1, GUMBO_TAG_H2,
             GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6, GUMBO_TAG_LI, GUMBO_TAG_DD,
             GUMBO_TAG_DT, GUMBO_TAG_PLAINTEXT, GUMBO_TAG_XMP, GUMBO_TAG_TABLE, GUMBO_TAG_HR},
            kClosesP);
        set({GUMBO_TAG_APPLET, GUMBO_TAG_CAPTION, GUMBO_TAG_HTML, GUMBO_TAG_TABLE, GUMBO_TAG_TD,
             GUMBO_TAG_TH, GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_TEMPLATE},
            kScope);
        set({GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR,
             GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP, GUMBO_TAG_TEMPLATE},
            kTableCtx);
        set({GUMBO_TAG_H1, GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6},
            kHeading);
        set({GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION, GUMBO_TAG_APPLET, GUMBO_TAG_OBJECT,
             GUMBO_TAG_MARQUEE, GUMBO_TAG_TEMPLATE},
            kMarker);
        set({GUMBO_TAG_B,      GUMBO_TAG_BIG,     GUMBO_TAG_BLOCKQUOTE, GUMBO_TAG_BODY,
             GUMBO_TAG_BR,     GUMBO_TAG_CENTER,  GUMBO_TAG_CODE,       GUMBO_TAG_DD,
             GUMBO_TAG_DIV,    GUMBO_TAG_DL,      GUMBO_TAG_DT,         GUMBO_TAG_EM,
             GUMBO_TAG_EMBED,  GUMBO_TAG_H1,      GUMBO_TAG_H2,         GUMBO_TAG_H3,
             GUMBO_TAG_H4,     GUMBO_TAG_H5,      GUMBO_TAG_H6,         GUMBO_TAG_HEAD,
             GUMBO_TAG_HR,     GUMBO_TAG_I,       GUMBO_TAG_IMG,        GUMBO_TAG_LI,
             GUMBO_TAG_LISTING, GUMBO_TAG_MENU,   GUMBO_TAG_META,       GUMBO_TAG_NOBR,
             GUMBO_TAG_OL,     GUMBO_TAG_P,       GUMBO_TAG_PRE,        GUMBO_TAG_RUBY,
             GUMBO_TAG_S,      GUMBO_TAG_SMALL,   GUMBO_TAG_SPAN,       GUMBO_TAG_STRONG,
             GUMBO_TAG_STRIKE, GUMBO_TAG_SUB,     GUMBO_TAG_SUP,        GUMBO_TAG_TABLE,
             GUMBO_TAG_TT,     GUMBO_TAG_U,       GUMBO_TAG_UL,         GUMBO_TAG_VAR},
            kBreakout);
        set({GUMBO_TAG_HTML, GUMBO_TAG_HEAD, GUMBO_TAG_BODY, GUMBO_TAG_TITLE, GUMBO_TAG_META,
             GUMBO_TAG_LINK, GUMBO_TAG_BASE, GUMBO_TAG_SCRIPT, GUMBO_TAG_STYLE, GUMBO_TAG_TEXTAREA,
             GUMBO_TAG_XMP, GUMBO_TAG_IFRAME, GUMBO_TAG_NOEMBED, GUMBO_TAG_NOFRAMES,
             GUMBO_TAG_PLAINTEXT, GUMBO_TAG_IMG, GUMBO_TAG_IMAGE, GUMBO_TAG_A, GUMBO_TAG_H1,
             GUMBO_TAG_H2, GUMBO_TAG_H3, GUMBO_TAG_H4, GUMBO_TAG_H5, GUMBO_TAG_H6},
            kEssential);
        set({GUMBO_TAG_ADDRESS, GUMBO_TAG_ARTICLE, GUMBO_TAG_ASIDE, GUMBO_TAG_BLOCKQUOTE,
             GUMBO_TAG_BUTTON, GUMBO_TAG_CENTER, GUMBO_TAG_DETAILS, GUMBO_TAG_DIR, GUMBO_TAG_DIV,
             GUMBO_TAG_DL, GUMBO_TAG_FIELDSET, GUMBO_TAG_FIGCAPTION, GUMBO_TAG_FIGURE,
             GUMBO_TAG_FOOTER, GUMBO_TAG_HEADER, GUMBO_TAG_HGROUP, GUMBO_TAG_LISTING,
             GUMBO_TAG_MAIN, GUMBO_TAG_MENU, GUMBO_TAG_NAV, GUMBO_TAG_OL, GUMBO_TAG_PRE,
             GUMBO_TAG_SECTION, GUMBO_TAG_SUMMARY, GUMBO_TAG_UL, GUMBO_TAG_APPLET,
             GUMBO_TAG_MARQUEE, GUMBO_TAG_OBJECT, GUMBO_TAG_DD, GUMBO_TAG_DT},
            kBlockEnd);
        set({GUMBO_TAG_TABLE, GUMBO_TAG_TBODY, GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_TR,
             GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP},
            kTableEnd);
    }
};

// Built once, on first use, as a function-local static; every later call returns the same table.
const TagTable& tag_table() {
    static const TagTable table;
    return table;
}

// ---------------------------------------------------------------------------
// The open-element model behind bound_markup.

enum Ns : std::uint8_t { kHtml, kSvg, kMath };

// Kinds of ancestor a rule looks for; each open entry knows the nearest entry
// of every kind at or below it, so every scope test is O(1).
enum Cat : int {
    // Each value indexes Entry::near, and kCatCount sizes that array.
    kCatSpecial,
    kCatLiStop,      // special but not address, div or p
    kCatScope,       // default scope boundary
    kCatButtonScope,
    kCatListScope,
    kCatTableScope,
    kCatTableCtx,
    kCatHeading,
    kCatHtmlNs,
    kCatCount
};

// Keys below this are GumboTag values; unknown names get keys from here upward, in the order
// key_of first sees them.
constexpr std::uint32_t kFirstUnknownKey = GUMBO_TAG_LAST + 1;
constexpr std::size_t kMaxAttributes = 128;
// Counted separately for html and for body start tags.
constexpr std::size_t kMaxRootTagRepeats = 8;

// Covers the five ASCII whitespace characters the tokenizer skips between attributes, '\r'
// included.
bool is_ws(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\f' || c == '\r'; }
bool is_alpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
// ASCII-only folding; bytes outside A–Z pass through unchanged.
char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c; }

// Only `a` is folded, so the second argument must already be lower case: iequals("COLOR", "color")
// is true, but iequals("color", "COLOR") is false.
bool iequals(std::string_view a, std::string_view lower_b) {
    if (a.size() != lower_b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (lower(a[i]) != lower_b[i]) return false;
    return true;
}

// One pass over the input in run(). Results are read afterwards through cuts(), elements() and
// scan_steps().
class Bounder {
public:
    // Both per-key vectors start sized for the known tags. key_of appends one slot to each for
    // every new unknown name, so any key it returns can index them.
    Bounder(std::string_view in, MarkupMode mode) : in_(in), mode_(mode) {
        by_key_.assign(kFirstUnknownKey, -1);
        phantom_count_.assign(kFirstUnknownKey, 0);
    }

    // A half-open byte range [begin, end) of the input that bound_markup leaves out of the
    // rewritten text.
    struct Cut {
        std::size_t begin;
        std::size_t end;
        bool space;  // replaced by one space rather than removed
    };

    void run();
    const std::vector<Cut>& cuts() const { return cuts_; }
    std::size_t elements() const { return elements_; }
    std::uint64_t scan_steps() const { return scan_steps_; }

private:
    // One open element of the model. It holds no source offsets, only what the scope and nesting
    // rules need.
    struct Entry {
        std::uint32_t key;
        // Chains entries of one key. When an entry is popped, by_key_ goes back to this value.
        std::int32_t prev_same;  // next entry below with the same key, or -1
        // For each Cat, the index of the nearest entry at or below this one in that category, or
        // -1. It is copied from the entry below when this one is not in the category.
        std::array<std::int32_t, kCatCount> near;
        Ns ns;
        // True for SVG foreignObject, desc and title and for MathML mi, mo, mn, ms, mtext and
        // annotation-xml. Start tags directly under such an entry follow the HTML rules.
        bool integration_point;
    };

    // Lexing.
    struct TagScan {
        std::size_t end = 0;          // after the closing '>', npos at end of input
        bool self_closing = false;
        bool font_attrs = false;      // has color, face or size
        // Zero doubles as "no excess": an attribute name always starts after "<x", so it can never
        // sit at offset 0.
        std::size_t excess_from = 0;  // attributes past kMaxAttributes: [from, to)
        std::size_t excess_to = 0;
    };
    TagScan scan_tag(std::size_t j) const;
    void cut_excess_attributes(const TagScan& tag);
    std::size_t skip_raw_text(std::size_t from, std::string_view name, bool is_plaintext) const;
    std::uint32_t key_of(std::string_view name);

    // Tokens. start_tag returns whether the tag was processed by the HTML
    // rules and kept (so a raw-text element starts).
    bool start_tag(std::uint32_t key, std::size_t b, std::size_t e, bool self_closing,
                   bool font_attrs);
    void end_tag(std::uint32_t key, std::size_t b, std::size_t e);
    bool start_html_rules(std::uint32_t key, std::size_t b, std::size_t e, bool self_closing);
    void end_html_rules(std::uint32_t key);

    // Stack.
    std::uint32_t flags(std::uint32_t key) const {
        // Unknown keys get no flags, so every rule treats them as ordinary elements.
        return key < kFirstUnknownKey ? tag_table().flags[key] : 0;
    }
    bool top_is(std::uint32_t key) const { return !open_.empty() && open_.back().key == key; }
    // Index of the topmost open entry with this key, or -1. Kept current by push and pop_one
    // through prev_same.
    std::int32_t top_of(std::uint32_t key) const { return by_key_[key]; }
    // The nearest boundary of category c at or below the top of the stack, or -1 when the stack is
    // empty.
    std::int32_t near_top(Cat c) const { return open_.empty() ? -1 : open_.back().near[c]; }
    // The target is in scope when its topmost entry is at or above the nearest boundary. Equality
    // counts, so a boundary can be its own target. Example: with div(0) p(1) button(2),
    // top_of(p)=1 and the button-scope boundary is 2, so p is not in button scope.
    bool in_scope(std::uint32_t key, Cat c) const {
        const std::int32_t t = top_of(key);
        return t >= 0 && t >= near_top(c);
    }
    bool foreign_top() const { return !open_.empty() && open_.back().ns != kHtml; }
    // Returns false when the element was not really pushed (it was dropped as a phantom or kept as
    // the deep anchor).
    bool push(std::uint32_t key, Ns ns, std::size_t b, std::size_t e);
    void push_implied(std::uint32_t key);
    void pop_one();
    void pop_to(std::int32_t index);
    void clear_phantoms();
    void close_p();
    // A dropped tag stands between two text nodes, whose words it keeps
    // apart: it becomes a space, except inside a link, whose text joins its
    // nodes without one.
    void drop(std::size_t b, std::size_t e) { cut(b, e, top_of(GUMBO_TAG_A) < 0 && !deep_anchor_); }
    // A cut that starts where the previous one ends extends it instead. For example, [10,20)
    // followed by [20,25) becomes [10,25), with a space if either part asked for one, so a run of
    // dropped tags leaves at most one space.
    void cut(std::size_t b, std::size_t e, bool space) {
        if (!cuts_.empty() && cuts_.back().end == b) {
            cuts_.back().end = e;
            cuts_.back().space = cuts_.back().space || space;
        } else {
            cuts_.push_back({b, e, space});
        }
    }

    std::string_view in_;
    MarkupMode mode_;
    std::vector<Entry> open_;
    // Per key, the index of the topmost open entry, or -1; the rest of the chain runs through
    // Entry::prev_same.
    std::vector<std::int32_t> by_key_;
    // Keys of dropped elements still notionally open, in opening order. phantom_count_ counts them
    // per key, so end_tag can tell in O(1) whether an end tag closes one.
    std::vector<std::uint32_t> phantoms_;
    std::vector<std::uint32_t> phantom_count_;
    // The list of active formatting elements: key and a hash of the tag's
    // attribute text (equal text means equal attributes); kMarkerKey marks.
    struct Formatting {
        std::uint32_t key;
        std::uint64_t attrs;
    };
    std::vector<Formatting> formatting_;
    // Lower-cased unknown tag names mapped to their keys.
    std::unordered_map<std::string, std::uint32_t> unknown_keys_;
    // Reused buffer for lower-casing names, so key_of does not allocate a new string for each tag.
    std::string name_buf_;
    // Appended as run moves forward through the input, so the cuts come in increasing order, which
    // bound_markup's splice relies on.
    std::vector<Cut> cuts_;
    std::size_t elements_ = 0;       // elements the parser will create
    std::uint64_t scan_steps_ = 0;   // sum of the stack depth at every tag
    // A link start kept above the bound (links matter more than structure);
    // a second one closes it, so there is at most one.
    bool deep_anchor_ = false;
    // Index 0 counts html start tags and index 1 counts body start tags.
    std::array<std::size_t, 2> root_tags_{};  // html, body start tags seen

    // A key no tag can have (key_of counts upward from kFirstUnknownKey), so it can mark a
    // formatting-list boundary.
    static constexpr std::uint32_t kMarkerKey = 0xFFFFFFFFu;
};

// Names of 64 bytes or more skip the Gumbo lookup and always go down the unknown-name path.
std::uint32_t Bounder::key_of(std::string_view name) {
    if (name.size() < 64) {
        const GumboTag t = gumbo_tagn_enum(name.data(), static_cast<unsigned>(name.size()));
        if (t != GUMBO_TAG_UNKNOWN) return static_cast<std::uint32_t>(t);
    }
    // Unknown names are lower-cased first, so <Foo> and <foo> share a key and their start and end
    // tags match.
    name_buf_.assign(name);
    for (char& c : name_buf_) c = lower(c);
    // The value is computed before insertion, so the first unknown name gets kFirstUnknownKey, the
    // second gets kFirstUnknownKey+1, and so on. A name seen again keeps its key.
    auto [it, inserted] = unknown_keys_.try_emplace(
        name_buf_, kFirstUnknownKey + static_cast<std::uint32_t>(unknown_keys_.size()));
    if (inserted) {
        by_key_.push_back(-1);
        phantom_count_.push_back(0);
    }
    return it->second;
}

// Follows the tokenizer's attribute states from just after the tag name to
// the closing '>'. `end` is npos when the input ends inside the tag (the
// tokenizer then drops the tag).
Bounder::TagScan Bounder::scan_tag(std::size_t j) const {
    const std::size_t n = in_.size();
    TagScan tag;
    std::size_t attributes = 0;
    // excess_to becomes the offset of the '>' or "/>", so cutting [excess_from, excess_to) removes
    // only the extra attributes and keeps the tag's close. On npos the tag is discarded, so a
    // close of 0 does no harm.
    auto finish = [&](std::size_t close, std::size_t end) {
        if (tag.excess_from) tag.excess_to = close;
        tag.end = end;
        return tag;
    };
    // Each iteration consumes one attribute (name and optional value) or one stray '/'.
    while (true) {
        while (j < n && is_ws(in_[j])) ++j;
        if (j >= n) return finish(0, std::string_view::npos);
        const char c = in_[j];
        if (c == '>') return finish(j, j + 1);
        // Only "/>" makes the tag self-closing; a '/' followed by anything else is skipped like
        // whitespace.
        if (c == '/') {
            if (j + 1 < n && in_[j + 1] == '>') {
                tag.self_closing = true;
                return finish(j, j + 2);
            }
            ++j;
            continue;
        }
        const std::size_t name_start = j++;
        // Example: the 129th attribute's name start becomes excess_from, and later attributes
        // leave it unchanged.
        if (++attributes > kMaxAttributes && !tag.excess_from) tag.excess_from = name_start;
        while (j < n && !is_ws(in_[j]) && in_[j] != '/' && in_[j] != '>' && in_[j] != '=') ++j;
        const std::string_view attr = in_.substr(name_start, j - name_start);
        // A font tag with any of these attributes breaks out of foreign content (see start_tag).
        if (iequals(attr, "color") || iequals(attr, "face") || iequals(attr, "size"))
            tag.font_attrs = true;
        while (j < n && is_ws(in_[j])) ++j;
        if (j >= n) return finish(0, std::string_view::npos);
        // With no '=', the attribute has no value, and the next character begins another attribute
        // or ends the tag.
        if (in_[j] != '=') continue;
        ++j;
        while (j < n && is_ws(in_[j])) ++j;
        if (j >= n) return finish(0, std::string_view::npos);
        const char q = in_[j];
        // A quoted value runs to the matching quote, so a '>' inside it does not end the tag. An
        // unclosed quote means the tag never ends.
        if (q == '"' || q == '\'') {
            const std::size_t close = in_.find(q, j + 1);
            if (close == std::string_view::npos) return finish(0, std::string_view::npos);
            j = close + 1;
        } else if (q == '>') {
            return finish(j, j + 1);
        } else {
            while (j < n && !is_ws(in_[j]) && in_[j] != '>') ++j;
        }
    }
}

// The parser checks each attribute against all earlier ones of its tag, so
// a tag with very many is cut down to the first kMaxAttributes (unless the
// whole tag was dropped already).
void Bounder::cut_excess_attributes(const TagScan& tag) {
    // Nothing past the limit, so there is nothing to cut.
    if (!tag.excess_from) return;
    // A drop by start_tag or end_tag already covers the whole tag. Cutting the attributes again
    // would add a range inside the earlier one, out of order.
    if (!cuts_.empty() && cuts_.back().end >= tag.end) return;
    // No space: the tag stays in place with fewer attributes, so no words are joined.
    cut(tag.excess_from, tag.excess_to, false);
}

// Index of the "</name" that ends a raw-text element, or the end of input.
std::size_t Bounder::skip_raw_text(std::size_t from, std::string_view name,
                                   bool is_plaintext) const {
    const std::size_t n = in_.size();
    // plaintext has no end tag; everything after it is text.
    if (is_plaintext) return n;
    std::size_t i = from;
    while (true) {
        const void* p = (i < n) ? std::memchr(in_.data() + i, '<', n - i) : nullptr;
        if (!p) return n;
        i = static_cast<std::size_t>(static_cast<const char*>(p) - in_.data());
        // The offset just past "</name". Example: with name "script" and '<' at 100, after is 108.
        // "</SCRIPT>" matches because the input side is folded, while "</scripts>" fails the check
        // on the following character.
        const std::size_t after = i + 2 + name.size();
        if (after <= n && in_[i + 1] == '/' && iequals(in_.substr(i + 2, name.size()), name) &&
            (after == n || is_ws(in_[after]) || in_[after] == '/' || in_[after] == '>'))
            return i;
        // Not the closing tag; resume the search after this '<'.
        ++i;
    }
}

// Finds each '<' and classifies what follows the way the tokenizer does. Comments, bogus comments,
// CDATA and raw text are skipped without modelling. Each early return covers an unterminated
// construct that swallows the rest of the input, after which no tags follow.
void Bounder::run() {
    const std::size_t n = in_.size();
    std::size_t i = 0;
    while (i < n) {
        const void* p = std::memchr(in_.data() + i, '<', n - i);
        if (!p) break;
        i = static_cast<std::size_t>(static_cast<const char*>(p) - in_.data());
        if (i + 1 >= n) break;
        const char c = in_[i + 1];
        if (c == '!') {
            if (in_.compare(i, 4, "<!--") == 0) {
                std::size_t j = i + 4;
                // "<!-->" is a complete empty comment.
                if (j < n && in_[j] == '>') {
                    i = j + 1;
                    continue;
                }
                // "<!--->" is a complete empty comment too.
                if (in_.compare(j, 2, "->") == 0) {
                    i = j + 2;
                    continue;
                }
                // The comment body ends at the first "-->" or "--!>". Any other "--" is skipped
                // one byte at a time, so overlapping runs like "--->" are still found.
                while (true) {
                    j = in_.find("--", j);
                    if (j == std::string_view::npos) return;
                    if (j + 2 < n && in_[j + 2] == '>') {
                        i = j + 3;
                        break;
                    }
                    if (in_.compare(j + 2, 2, "!>") == 0) {
                        i = j + 4;
                        break;
                    }
                    ++j;
                }
                continue;
            }
            // CDATA sections exist only in foreign content; in HTML, "<![CDATA[" is a bogus
            // comment up to the next '>'.
            if (foreign_top() && in_.compare(i, 9, "<![CDATA[") == 0) {
                const std::size_t j = in_.find("]]>", i + 9);
                if (j == std::string_view::npos) return;
                i = j + 3;
                continue;
            }
            // Any other "<!" (a doctype, for example) is skipped up to the next '>'.
            const std::size_t j = in_.find('>', i + 2);
            if (j == std::string_view::npos) return;
            i = j + 1;
            continue;
        }
        // "<?" starts a bogus comment that ends at the next '>'.
        if (c == '?') {
            const std::size_t j = in_.find('>', i + 2);
            if (j == std::string_view::npos) return;
            i = j + 1;
            continue;
        }
        if (c == '/') {
            // A "</" at the very end of the input is text.
            if (i + 2 >= n) break;
            // "</>" is skipped entirely.
            if (in_[i + 2] == '>') {
                i += 3;
                continue;
            }
            // "</" followed by a non-letter is a bogus comment up to '>'.
            if (!is_alpha(in_[i + 2])) {
                const std::size_t j = in_.find('>', i + 2);
                if (j == std::string_view::npos) return;
                i = j + 1;
                continue;
            }
            std::size_t j = i + 2;
            while (j < n && !is_ws(in_[j]) && in_[j] != '/' && in_[j] != '>') ++j;
            const std::uint32_t key = key_of(in_.substr(i + 2, j - i - 2));
            const TagScan tag = scan_tag(j);
            // A tag the input ends inside is dropped by the tokenizer, and nothing after it can be
            // a tag.
            if (tag.end == std::string_view::npos) break;
            end_tag(key, i, tag.end);
            // Runs after end_tag, so a drop of the whole tag is already in cuts_ and the attribute
            // cut is skipped.
            cut_excess_attributes(tag);
            i = tag.end;
            continue;
        }
        // A '<' not followed by a letter, '!', '?' or '/' is plain text.
        if (!is_alpha(c)) {
            ++i;
            continue;
        }
        std::size_t j = i + 1;
        while (j < n && !is_ws(in_[j]) && in_[j] != '/' && in_[j] != '>') ++j;
        const std::string_view name = in_.substr(i + 1, j - i - 1);
        const std::uint32_t key = key_of(name);
        const TagScan tag = scan_tag(j);
        if (tag.end == std::string_view::npos) break;
        // The result is true only when HTML rules handled and kept the tag, which is when a
        // raw-text element's content follows.
        const bool html_rules = start_tag(key, i, tag.end, tag.self_closing, tag.font_attrs);
        cut_excess_attributes(tag);
        i = tag.end;
        // Jumps over raw-text content so tags inside it are not modelled. Example: after
        // "<script>", i moves to the "</script" that ends it. Only known tags carry kRawText, so
        // the cast to GumboTag is valid.
        if (html_rules && (flags(key) & kRawText))
            i = skip_raw_text(i, gumbo_normalized_tagname(static_cast<GumboTag>(key)),
                              key == GUMBO_TAG_PLAINTEXT);
    }
    return;
}

bool Bounder::start_tag(std::uint32_t key, std::size_t b, std::size_t e, bool self_closing,
                        bool font_attrs) {
    const std::uint32_t f = flags(key);
    // In Essential mode, other tags are removed with a space and never touch the model.
    if (mode_ == MarkupMode::Essential && !(f & kEssential)) {
        drop(b, e);
        return false;
    }
    if (key == GUMBO_TAG_HTML || key == GUMBO_TAG_BODY) {
        // Every repeat merges its attributes into the one element, each
        // checked against all it has: only the first few count.
        if (++root_tags_[key == GUMBO_TAG_BODY] > kMaxRootTagRepeats) {
            // Example: the ninth <body> start tag is removed with no space, since it produces no
            // node.
            cut(b, e, false);
            return false;
        }
    }
    // Adds the current depth at each tag. Three tags met at depths 0, 1 and 2 add 3.
    scan_steps_ += open_.size();
    if (!phantoms_.empty()) {
        // Inside dropped elements: everything that would nest is dropped too.
        if (key == GUMBO_TAG_HTML || key == GUMBO_TAG_HEAD || key == GUMBO_TAG_BODY) return true;
        // Void and raw-text elements do not nest, so they are kept and counted even inside dropped
        // elements. Raw text is skipped only when the insertion point is HTML.
        if (f & (kVoid | kRawText)) {
            ++elements_;
            return !foreign_top();
        }
        // With phantoms open, push drops this tag as another phantom (or keeps it as the deep
        // anchor).
        push(key, kHtml, b, e);
        return false;
    }
    // An empty stack or an HTML entry on top means HTML rules; an integration point on top means
    // the same for start tags.
    const bool html_context =
        open_.empty() || open_.back().ns == kHtml || open_.back().integration_point;
    if (!html_context) {
        // These start tags leave foreign content. font counts only with color, face or size.
        const bool breakout = (f & kBreakout) || (key == GUMBO_TAG_FONT && font_attrs);
        if (!breakout) {
            // A self-closing foreign element opens nothing, so the stack stays as it is.
            if (self_closing) return false;
            // A foreign element takes its parent's namespace unless it is svg or math itself.
            const Ns ns = key == GUMBO_TAG_SVG ? kSvg
                          : key == GUMBO_TAG_MATH ? kMath
                                                  : open_.back().ns;
            push(key, ns, b, e);
            return false;
        }
        // Pops foreign entries until an HTML entry or an integration point is on top; the tag is
        // then handled by the HTML rules.
        while (!open_.empty() && open_.back().ns != kHtml && !open_.back().integration_point)
            pop_one();
    }
    return start_html_rules(key, b, e, self_closing);
}

bool Bounder::start_html_rules(std::uint32_t key, std::size_t b, std::size_t e,
                               bool self_closing) {
    const std::uint32_t f = flags(key);
    switch (key) {
        // html, head and body are never modelled as entries. Returning true does no harm, since
        // none of them is raw text.
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_HEAD:
        case GUMBO_TAG_BODY:
            return true;
        // svg or math in HTML context opens foreign content, unless it is self-closing.
        case GUMBO_TAG_SVG:
        case GUMBO_TAG_MATH:
            if (!self_closing) push(key, key == GUMBO_TAG_SVG ? kSvg : kMath, b, e);
            return true;
        default:
            break;
    }
    // Counted here, because these elements are never pushed.
    if (f & (kVoid | kRawText)) ++elements_;
    if (f & kVoid) return true;
    if (f & kRawText) {
        // Of the raw-text tags, only xmp and plaintext also close an open p.
        if (f & kClosesP) close_p();
        return true;
    }
    if (f & kFormatting) {
        // Attribute text: from the end of the name to the end of the tag.
        std::size_t a = b + 1;
        while (a < e && !is_ws(in_[a]) && in_[a] != '/' && in_[a] != '>') ++a;
        // A 64-bit multiply-xor hash over the bytes from the end of the name to the end of the
        // tag, so tags with identical attribute text get equal values.
        std::uint64_t attrs = 14695981039346656037ull;
        for (std::size_t k = a; k < e; ++k)
            attrs = (attrs ^ static_cast<unsigned char>(in_[k])) * 1099511628211ull;
        // As the tree builder does, a fourth identical entry replaces the
        // earliest of the three (kept per marker section).
        std::size_t since_marker = 0;
        std::size_t identical = 0;
        std::size_t earliest = 0;
        // Walks back from the newest entry to the last marker. since_marker counts the entries
        // seen; earliest ends at the lowest index of a matching entry.
        for (std::size_t k = formatting_.size(); k-- > 0 && formatting_[k].key != kMarkerKey;) {
            ++since_marker;
            if (formatting_[k].key == key && formatting_[k].attrs == attrs) {
                ++identical;
                earliest = k;
            }
        }
        // Example: three identical <b> entries are in the list and a fourth arrives. identical=3,
        // the oldest is erased, since_marker falls by 1, and the new one is appended below.
        if (identical >= 3) {
            formatting_.erase(formatting_.begin() + static_cast<std::ptrdiff_t>(earliest));
            --since_marker;
        }
        // A full section means the tag is dropped outright (not as a phantom), leaving a space.
        if (since_marker >= kMaxFormattingElements) {
            drop(b, e);
            return true;
        }
        // Only a really pushed element enters the list; a phantom or dropped one does not.
        if (push(key, kHtml, b, e)) formatting_.push_back({key, attrs});
        return true;
    }
    if (key == GUMBO_TAG_A || key == GUMBO_TAG_NOBR) {
        // A second one closes the first when nothing special stands between.
        const std::int32_t t = top_of(key);
        // The earlier one is closed, with everything above it, only when no special element lies
        // above it. Example: "<a><a>" gives sibling links, while "<a><div><a>" nests them.
        if (t >= 0 && near_top(kCatSpecial) < t) pop_to(t);
        push(key, kHtml, b, e);
        return true;
    }
    // template is pushed without closing a p.
    if (key == GUMBO_TAG_TEMPLATE) {
        push(key, kHtml, b, e);
        return true;
    }
    auto key_at = [this](std::int32_t i) { return open_[static_cast<std::size_t>(i)].key; };
    if (key == GUMBO_TAG_TABLE) {
        // A table start inside a table (not in a cell) closes the open table.
        const std::int32_t t = near_top(kCatTableCtx);
        const std::uint32_t k = t >= 0 ? key_at(t) : 0;
        if (t >= 0 && (k == GUMBO_TAG_TABLE || k == GUMBO_TAG_TBODY || k == GUMBO_TAG_THEAD ||
                       k == GUMBO_TAG_TFOOT || k == GUMBO_TAG_TR))
            pop_to(top_of(GUMBO_TAG_TABLE));
        else
            close_p();
        push(key, kHtml, b, e);
        return true;
    }
    if (f & kTableCtx) {  // td, th, tr, tbody, thead, tfoot, caption, colgroup
        std::int32_t t = near_top(kCatTableCtx);
        // Not pushed and not cut: the model just ignores it.
        if (t < 0) return true;  // table parts outside a table are ignored
        // Pops while the nearest table-structure entry is one of `tags`; afterwards t is the
        // nearest remaining one.
        auto closes = [&](std::initializer_list<GumboTag> tags) {
            while (t >= 0 && std::find(tags.begin(), tags.end(), key_at(t)) != tags.end()) {
                pop_to(t);
                t = near_top(kCatTableCtx);
            }
        };
        switch (key) {
            case GUMBO_TAG_TD:
            case GUMBO_TAG_TH:
                // Example: "<table><td>" leaves table, tbody, tr, td. t still indexes the table
                // after the implied tbody, so the implied tr follows as well. Under a template
                // nothing is implied.
                closes({GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP});
                if (t >= 0 && key_at(t) == GUMBO_TAG_TABLE) push_implied(GUMBO_TAG_TBODY);
                if (t >= 0 && key_at(t) != GUMBO_TAG_TR && key_at(t) != GUMBO_TAG_TEMPLATE)
                    push_implied(GUMBO_TAG_TR);
                break;
            case GUMBO_TAG_TR:
                closes({GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TR, GUMBO_TAG_CAPTION,
                        GUMBO_TAG_COLGROUP});
                // A row directly under a table gets an implied tbody.
                if (t >= 0 && key_at(t) == GUMBO_TAG_TABLE) push_implied(GUMBO_TAG_TBODY);
                break;
            default:  // tbody, thead, tfoot, caption, colgroup
                closes({GUMBO_TAG_TD, GUMBO_TAG_TH, GUMBO_TAG_TR, GUMBO_TAG_TBODY,
                        GUMBO_TAG_THEAD, GUMBO_TAG_TFOOT, GUMBO_TAG_CAPTION, GUMBO_TAG_COLGROUP});
                break;
        }
        push(key, kHtml, b, e);
        return true;
    }
    switch (key) {
        case GUMBO_TAG_LI:
        case GUMBO_TAG_DD:
        case GUMBO_TAG_DT: {
            // Looks for the nearest special entry other than address, div and p. Example:
            // "<li>a<li>b" closes the first li. "<li><div><li>" also closes it, because div is
            // skipped. "<li><ul><li>" nests, because ul stops the search.
            const std::int32_t s = near_top(kCatLiStop);
            if (s >= 0) {
                const std::uint32_t k = open_[static_cast<std::size_t>(s)].key;
                const bool same = key == GUMBO_TAG_LI ? k == GUMBO_TAG_LI
                                                      : (k == GUMBO_TAG_DD || k == GUMBO_TAG_DT);
                if (same) pop_to(s);
            }
            break;
        }
        case GUMBO_TAG_FORM:
            // Not pushed and not cut.
            if (top_of(GUMBO_TAG_FORM) >= 0) return true;  // a nested form is ignored
            break;
        case GUMBO_TAG_BUTTON:
            if (in_scope(GUMBO_TAG_BUTTON, kCatScope)) pop_to(top_of(GUMBO_TAG_BUTTON));
            break;
        case GUMBO_TAG_SELECT:
            // A select inside an open select closes the outer one and opens nothing.
            if (top_of(GUMBO_TAG_SELECT) >= 0) {
                pop_to(top_of(GUMBO_TAG_SELECT));
                return true;
            }
            break;
        case GUMBO_TAG_OPTION:
        case GUMBO_TAG_OPTGROUP:
            // option closes an open option; optgroup also closes an optgroup, but only inside a
            // select.
            if (top_is(GUMBO_TAG_OPTION)) pop_one();
            if (key == GUMBO_TAG_OPTGROUP && top_is(GUMBO_TAG_OPTGROUP) &&
                top_of(GUMBO_TAG_SELECT) >= 0)
                pop_one();
            break;
        default:
            break;
    }
    if (f & kClosesP) close_p();
    // A heading directly on top of a heading closes it, so "<h1><h2>" gives siblings.
    if ((f & kHeading) && !open_.empty() && open_.back().ns == kHtml &&
        (flags(open_.back().key) & kHeading))
        pop_one();
    push(key, kHtml, b, e);
    return true;
}

void Bounder::end_tag(std::uint32_t key, std::size_t b, std::size_t e) {
    if (mode_ == MarkupMode::Essential && !(flags(key) & kEssential)) {
        drop(b, e);
        return;
    }
    scan_steps_ += open_.size();
    // This end tag only clears the deep-anchor flag. It stays in the output and pops nothing,
    // since the deep anchor was never pushed.
    if (key == GUMBO_TAG_A && deep_anchor_) {
        deep_anchor_ = false;
        return;
    }
    // Pops phantoms down to and including the topmost one with this key, and drops the end tag.
    // Example: with phantoms [div, span], "</div>" pops span, then div.
    if (!phantoms_.empty() && phantom_count_[key] > 0) {
        // Closes a dropped element: drop it too.
        while (phantoms_.back() != key) {
            --phantom_count_[phantoms_.back()];
            phantoms_.pop_back();
        }
        --phantom_count_[key];
        phantoms_.pop_back();
        drop(b, e);
        return;
    }
    if (foreign_top()) {
        const std::int32_t t = top_of(key);
        // The end tag matches an open foreign entry above the nearest HTML entry, so it pops to
        // that entry. Otherwise it falls through to the HTML rules.
        if (t >= 0 && t > near_top(kCatHtmlNs)) {
            pop_to(t);
            return;
        }
    }
    end_html_rules(key);
}

void Bounder::end_html_rules(std::uint32_t key) {
    const std::uint32_t f = flags(key);
    std::int32_t target = -1;
    switch (key) {
        case GUMBO_TAG_BR:
            // "</br>" is read as a br start tag, which creates an element but pops nothing.
            ++elements_;  // read as <br>
            return;
        case GUMBO_TAG_HTML:
        case GUMBO_TAG_BODY:
        case GUMBO_TAG_FORM:
            // These end tags pop nothing in the model.
            return;
        case GUMBO_TAG_P:
            // "</p>" with no p in button scope still creates an empty p element.
            if (in_scope(key, kCatButtonScope))
                target = top_of(key);
            else
                ++elements_;  // an empty p is made for it
            break;
        case GUMBO_TAG_LI:
            if (in_scope(key, kCatListScope)) target = top_of(key);
            break;
        // Closes the topmost template or select, whatever scope lies between.
        case GUMBO_TAG_TEMPLATE:
        case GUMBO_TAG_SELECT:
            target = top_of(key);
            break;
        default:
            if (f & kHeading) {
                // Any heading end tag closes the nearest heading in default scope, so "<h1>x</h2>"
                // closes the h1.
                const std::int32_t h = near_top(kCatHeading);
                if (h >= 0 && h >= near_top(kCatScope)) target = h;
            } else if (f & kTableEnd) {
                if (in_scope(key, kCatTableScope)) target = top_of(key);
            } else if (f & kBlockEnd) {
                if (in_scope(key, kCatScope)) target = top_of(key);
            } else if (f & kSpecial) {
                // Other special end tags close nothing the model tracks.
            } else {
                if (f & kFormatting) {
                    for (auto it = formatting_.rbegin();
                         it != formatting_.rend() && it->key != kMarkerKey; ++it) {
                        if (it->key == key) {
                            // Erases the newest matching entry in the current marker section.
                            // std::next(it).base() is the forward iterator to the element `it`
                            // refers to.
                            formatting_.erase(std::next(it).base());
                            break;
                        }
                    }
                }
                // Any other end tag: closes the nearest open one of its name
                // unless a special element stands in between.
                const std::int32_t t = top_of(key);
                if (t >= 0 && near_top(kCatSpecial) < t) target = t;
            }
            break;
    }
    if (target >= 0) pop_to(target);
}

bool Bounder::push(std::uint32_t key, Ns ns, std::size_t b, std::size_t e) {
    // Past the depth cap, or inside a dropped element, the tag is not modelled. An HTML link in
    // HTML context is kept and counted instead, setting deep_anchor_, so its text and target
    // survive.
    if (!phantoms_.empty() || open_.size() >= kMaxOpenElements) {
        if (key == GUMBO_TAG_A && ns == kHtml && !foreign_top()) {
            deep_anchor_ = true;
            ++elements_;
            return false;
        }
        // Any other tag is cut and remembered as a phantom. Its end tag is then dropped too, which
        // flattens its content into the enclosing element.
        drop(b, e);
        phantoms_.push_back(key);
        ++phantom_count_[key];
        return false;
    }
    // Foreign elements that share an HTML tag's name get none of its flags.
    const std::uint32_t f = ns == kHtml ? flags(key) : 0;
    bool ip = false;
    if (ns == kSvg)
        ip = key == GUMBO_TAG_FOREIGNOBJECT || key == GUMBO_TAG_DESC || key == GUMBO_TAG_TITLE;
    else if (ns == kMath)
        ip = key == GUMBO_TAG_MI || key == GUMBO_TAG_MO || key == GUMBO_TAG_MN ||
             key == GUMBO_TAG_MS || key == GUMBO_TAG_MTEXT || key == GUMBO_TAG_ANNOTATION_XML;
    bool in_cat[kCatCount] = {};
    in_cat[kCatSpecial] = (f & kSpecial) || ip;
    // Matches the li/dd/dt search: special elements other than address, div and p.
    in_cat[kCatLiStop] = in_cat[kCatSpecial] && key != GUMBO_TAG_ADDRESS &&
                         key != GUMBO_TAG_DIV && key != GUMBO_TAG_P;
    in_cat[kCatScope] = (f & kScope) || ip;
    in_cat[kCatButtonScope] = in_cat[kCatScope] || (ns == kHtml && key == GUMBO_TAG_BUTTON);
    in_cat[kCatListScope] =
        in_cat[kCatScope] || (ns == kHtml && (key == GUMBO_TAG_OL || key == GUMBO_TAG_UL));
    // Only table, template and html bound table scope.
    in_cat[kCatTableScope] = ns == kHtml && (key == GUMBO_TAG_TABLE || key == GUMBO_TAG_TEMPLATE ||
                                             key == GUMBO_TAG_HTML);
    in_cat[kCatTableCtx] = (f & kTableCtx) != 0;
    in_cat[kCatHeading] = (f & kHeading) != 0;
    in_cat[kCatHtmlNs] = ns == kHtml;

    ++elements_;
    const auto self = static_cast<std::int32_t>(open_.size());
    Entry entry{key, by_key_[key], {}, ns, ip};
    // Either this entry or the one below supplies each category, which is what keeps every scope
    // test O(1). Example: with div(0) table(1), pushing span(2) gives near[kCatTableCtx]=1 and
    // near[kCatSpecial]=1.
    for (int c = 0; c < kCatCount; ++c)
        entry.near[c] = in_cat[c] ? self : (open_.empty() ? -1 : open_.back().near[c]);
    open_.push_back(entry);
    by_key_[key] = self;
    // Cells, captions, applet, object, marquee and template start a new section of the formatting
    // list.
    if (f & kMarker) formatting_.push_back({kMarkerKey, 0});
    return true;
}

void Bounder::push_implied(std::uint32_t key) {
    // Implied elements have no source span. Calling push only when it will succeed keeps it off
    // the drop path, which would record a cut at [0,0).
    if (phantoms_.empty() && open_.size() < kMaxOpenElements) push(key, kHtml, 0, 0);
}

// Callers make sure the stack is not empty. by_key_ falls back to the next lower entry with this
// key.
void Bounder::pop_one() {
    const Entry& top = open_.back();
    by_key_[top.key] = top.prev_same;
    // Popping a marker element removes its formatting section, marker included. Example: with [b,
    // M, i, u], popping a td leaves [b].
    if (top.ns == kHtml && (flags(top.key) & kMarker)) {
        while (!formatting_.empty()) {
            const std::uint32_t k = formatting_.back().key;
            formatting_.pop_back();
            if (k == kMarkerKey) break;
        }
    }
    open_.pop_back();
}

// Pops the entry at `index` and everything above it. -1 is a no-op.
void Bounder::pop_to(std::int32_t index) {
    if (index < 0) return;
    // Closing a real element also closes every dropped element and the deep anchor above it.
    clear_phantoms();
    deep_anchor_ = false;
    while (static_cast<std::int32_t>(open_.size()) > index) pop_one();
}

void Bounder::clear_phantoms() {
    for (std::uint32_t k : phantoms_) --phantom_count_[k];
    phantoms_.clear();
}

void Bounder::close_p() {
    if (in_scope(GUMBO_TAG_P, kCatButtonScope)) pop_to(top_of(GUMBO_TAG_P));
}

}  // namespace

// With no cuts, `text` stays unset and the caller parses the original input.
BoundedMarkup bound_markup(std::string_view html, MarkupMode mode) {
    Bounder bounder(html, mode);
    bounder.run();
    BoundedMarkup out;
    out.elements = bounder.elements();
    out.scan_steps = bounder.scan_steps();
    const auto& cuts = bounder.cuts();
    if (cuts.empty()) return out;
    // Copies the bytes between cuts and puts one space where a cut asks for it. Example: "a<x>b"
    // with a space cut over [1,4) becomes "a b".
    std::string text;
    text.reserve(html.size());
    std::size_t at = 0;
    for (const auto& c : cuts) {
        text.append(html.substr(at, c.begin - at));
        if (c.space) text += ' ';
        at = c.end;
    }
    text.append(html.substr(at));
    out.text = std::move(text);
    return out;
}

// ---------------------------------------------------------------------------
// Arena.

std::size_t arena_budget(std::size_t input_size) {
    // A 64 MiB floor plus 32 bytes per input byte. A 1,000,000-byte page gets 67,108,864 +
    // 32,000,000 = 99,108,864 bytes.
    constexpr std::size_t kFloor = std::size_t{64} << 20;
    constexpr std::size_t kPerInputByte = 32;
    return kFloor + input_size * kPerInputByte;
}

namespace {

constexpr std::size_t kAlign = 8;
// Each block is preceded by 8 bytes that hold its size class, which is how deallocate finds its
// free list.
constexpr std::size_t kHeader = 8;
constexpr std::size_t kSmallLimit = 512;                  // exact classes in steps of 8
// Requests of 1–512 bytes go to class (n+7)/8−1. Example: 100 bytes gives class 12, a 104-byte
// block.
constexpr std::size_t kSmallClasses = kSmallLimit / kAlign;  // 64
// Larger requests round up to a power of two from 1024 (class 64) to 2 MiB (class 75). Example:
// 513 bytes takes a 1024-byte block.
constexpr std::size_t kLargeClasses = 12;                 // 1 KiB .. 2 MiB
constexpr std::size_t kMaxPooled = std::size_t{1024} << (kLargeClasses - 1);
// A header value no pooled class reaches, marking blocks from allocate_direct.
constexpr std::uint32_t kDirectClass = 0xFFFFFFFFu;
// The first chunk is 64 KiB. Each later one doubles, up to kMaxChunk.
constexpr std::size_t kFirstChunk = std::size_t{64} << 10;
// Every element costs the parser at least this much arena.
constexpr std::size_t kMinBytesPerElement = 160;
// Ordinary pages sum to well under one step per byte (a few dozen open
// elements at each tag, a tag every few hundred bytes); a page far beyond
// that would spend its parse scanning the stack.
constexpr std::uint64_t kScanStepsPerByte = 8;
// Example: a 1,000,000-byte page may spend 8,000,000 + 16,777,216 steps before the Full bound is
// refused.
constexpr std::uint64_t kScanStepsFloor = std::uint64_t{16} << 20;
constexpr std::size_t kMaxChunk = std::size_t{8} << 20;

}  // namespace

// Blocks carry an 8-byte header with their size class. Freed blocks go to a
// free list per class (the tokenizer frees and re-grows small buffers for
// every token); blocks above kMaxPooled get their own allocation and are
// returned at once. Everything goes back to the system in ~Arena.
struct Tree::Arena {
    // Sits at the start of each chunk, linking all chunks for release_all.
    struct Chunk {
        Chunk* next;
    };
    // Precedes each direct allocation. A doubly linked list lets deallocate unlink one in O(1).
    struct Direct {
        Direct* prev;
        Direct* next;
        std::size_t size;
        std::uint64_t pad;  // keeps the payload header at the end of 32 bytes
    };

    explicit Arena(std::size_t limit) : limit_(limit) {}
    ~Arena() { release_all(); }

    void* allocate(std::size_t n) {
        // A zero-byte request still gets its own 8-byte block.
        if (n == 0) n = 1;
        if (n > kMaxPooled) return allocate_direct(n);
        std::size_t cls;
        std::size_t size;
        if (n <= kSmallLimit) {
            cls = (n + kAlign - 1) / kAlign - 1;
            size = (cls + 1) * kAlign;
        } else {
            std::size_t s = 1024;
            std::size_t k = 0;
            while (s < n) {
                s <<= 1;
                ++k;
            }
            cls = kSmallClasses + k;
            size = s;
        }
        // A free block's first word holds the next free block; every class is at least 8 bytes, so
        // the pointer fits.
        if (void* p = free_[cls]) {
            free_[cls] = *static_cast<void**>(p);
            return p;
        }
        // Bump allocation from the current chunk. When it is too small, a new chunk replaces it
        // and the rest of the old one goes unused.
        const std::size_t need = kHeader + size;
        if (static_cast<std::size_t>(end_ - cur_) < need && !new_chunk(need)) return nullptr;
        char* block = cur_;
        cur_ += need;
        *reinterpret_cast<std::uint64_t*>(block) = cls;
        return block + kHeader;
    }

    void deallocate(void* p) {
        if (!p) return;
        char* block = static_cast<char*>(p) - kHeader;
        // The class written by allocate or allocate_direct.
        const auto cls = static_cast<std::uint32_t>(*reinterpret_cast<std::uint64_t*>(block));
        // Direct blocks are unlinked, freed and uncharged at once.
        if (cls == kDirectClass) {
            auto* d = reinterpret_cast<Direct*>(block - sizeof(Direct));
            if (d->prev) d->prev->next = d->next; else direct_ = d->next;
            if (d->next) d->next->prev = d->prev;
            reserved_ -= d->size;
            std::free(d);
            return;
        }
        *static_cast<void**>(p) = free_[cls];
        free_[cls] = p;
    }

    // Frees everything and resets the allocation state, so the arena can serve a second parse.
    // peak_ is not reset, so it keeps the highest charge across both.
    void release_all() {
        while (chunks_) {
            Chunk* next = chunks_->next;
            std::free(chunks_);
            chunks_ = next;
        }
        while (direct_) {
            Direct* next = direct_->next;
            std::free(direct_);
            direct_ = next;
        }
        free_.fill(nullptr);
        cur_ = end_ = nullptr;
        reserved_ = 0;
        next_chunk_ = kFirstChunk;
    }

    std::size_t peak() const { return peak_; }

    // Points at parse_in_arena's jump buffer only while a parse is running.
    std::jmp_buf* bail = nullptr;

private:
    bool charge(std::size_t bytes) {
        // Tests bytes > limit_ first so limit_ − bytes cannot wrap. Example: with limit 100 and 90
        // reserved, a request for 20 fails because 90 > 80.
        if (bytes > limit_ || reserved_ > limit_ - bytes) return false;
        reserved_ += bytes;
        peak_ = std::max(peak_, reserved_);
        return true;
    }

    bool new_chunk(std::size_t need) {
        // At least the scheduled chunk size, and enough for this block plus the Chunk header.
        std::size_t size = std::max(next_chunk_, need + sizeof(Chunk));
        if (!charge(size)) return false;
        auto* c = static_cast<Chunk*>(std::malloc(size));
        if (!c) {
            // A failed malloc gives back the charge taken just before it.
            reserved_ -= size;
            return false;
        }
        c->next = chunks_;
        chunks_ = c;
        cur_ = reinterpret_cast<char*>(c) + sizeof(Chunk);
        end_ = reinterpret_cast<char*>(c) + size;
        // 64 KiB, 128 KiB and so on; from 8 MiB on, every new chunk is 8 MiB.
        next_chunk_ = std::min(next_chunk_ * 2, kMaxChunk);
        return true;
    }

    void* allocate_direct(std::size_t n) {
        const std::size_t total = sizeof(Direct) + kHeader + n;
        // total < n catches the sum wrapping around for an enormous n.
        if (total < n || !charge(total)) return nullptr;
        auto* d = static_cast<Direct*>(std::malloc(total));
        if (!d) {
            reserved_ -= total;
            return nullptr;
        }
        d->prev = nullptr;
        d->next = direct_;
        // The full charged size, which deallocate subtracts again.
        d->size = total;
        if (direct_) direct_->prev = d;
        direct_ = d;
        char* block = reinterpret_cast<char*>(d) + sizeof(Direct);
        *reinterpret_cast<std::uint64_t*>(block) = kDirectClass;
        return block + kHeader;
    }

    std::size_t limit_;
    std::size_t reserved_ = 0;
    std::size_t peak_ = 0;
    std::size_t next_chunk_ = kFirstChunk;
    char* cur_ = nullptr;
    char* end_ = nullptr;
    Chunk* chunks_ = nullptr;
    Direct* direct_ = nullptr;
    // Free-list heads: 64 small classes followed by 12 large ones.
    std::array<void*, kSmallClasses + kLargeClasses> free_{};
};

namespace {

// Parser callbacks. An allocation the arena refuses abandons the parse:
// control jumps back to parse_in_arena, skipping only parser frames (plain C,
// nothing to unwind); the arena still owns every block the parser took.
void* arena_allocate(void* userdata, std::size_t size) {
    auto* arena = static_cast<Tree::Arena*>(userdata);
    void* p = arena->allocate(size);
    // The parser never sees a null: a refused allocation jumps back to parse_in_arena's setjmp
    // instead.
    if (!p) std::longjmp(*arena->bail, 1);
    return p;
}

void arena_deallocate(void* userdata, void* ptr) {
    static_cast<Tree::Arena*>(userdata)->deallocate(ptr);
}

// Routes every parser allocation through the arena. Returns nullptr when the arena refused one
// partway through.
GumboOutput* parse_in_arena(Tree::Arena& arena, const char* data, std::size_t size) {
    GumboOptions options = kGumboDefaultOptions;
    options.allocator = &arena_allocate;
    options.deallocator = &arena_deallocate;
    options.userdata = &arena;
    options.max_errors = 0;  // the error list is never read
    std::jmp_buf bail;
    arena.bail = &bail;
    // A second return from setjmp, via longjmp, means an allocation was refused. bail is cleared
    // on both paths, so no jump can target this frame after it returns.
    if (setjmp(bail) != 0) {
        arena.bail = nullptr;
        return nullptr;
    }
    GumboOutput* out = gumbo_parse_with_options(&options, data, size);
    arena.bail = nullptr;
    return out;
}

}  // namespace

Tree::Tree(std::string_view html, std::optional<std::size_t> budget) {
    // The parser indexes its input with 32-bit offsets.
    constexpr std::size_t kMaxInput = std::size_t{1} << 31;
    // Longer input is truncated to its first 2^31 bytes.
    if (html.size() > kMaxInput) html = html.substr(0, kMaxInput);
    // An explicit budget replaces the size-based default.
    const std::size_t limit = budget ? *budget : arena_budget(html.size());
    arena_ = std::make_unique<Arena>(limit);

    // When the bound rewrote the page, the rewritten text is kept in bounded_ and parsed in place
    // of the page. After a failed parse, release_all frees the abandoned blocks so a later attempt
    // starts empty.
    auto parse = [this](std::string_view page, BoundedMarkup bounded) {
        std::string_view markup = page;
        if (bounded.text) {
            bounded_ = std::move(*bounded.text);
            markup = bounded_;
        }
        GumboOutput* out = parse_in_arena(*arena_, markup.data(), markup.size());
        if (out) document_ = out->document;
        else arena_->release_all();
        return out != nullptr;
    };

    BoundedMarkup full = bound_markup(html, MarkupMode::Full);
    // Example: the default budget for a 1,000,000-byte page allows 99,108,864 / 160 = 619,430
    // elements.
    const bool too_many_elements = full.elements > limit / kMinBytesPerElement;
    const bool too_much_scanning = full.scan_steps > kScanStepsPerByte * html.size() + kScanStepsFloor;
    // The Full attempt is made only when both predictions fit; if either is over or the arena runs
    // out, parsing falls through to the Essential bound.
    if (!too_many_elements && !too_much_scanning && parse(html, std::move(full))) return;
    essential_ = true;
    // The result of this second attempt is not checked; if it also fails, document_ is not
    // assigned.
    parse(html, bound_markup(html, MarkupMode::Essential));
}

Tree::~Tree() = default;

// The largest number of bytes charged at once, over every attempt this Tree made.
std::size_t Tree::arena_bytes() const { return arena_->peak(); }

}  // namespace crawler::html
