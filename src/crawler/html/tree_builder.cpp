// Tree construction: the parts the insertion modes share (the stack of open
// elements and its scopes, the list of active formatting elements, creating
// and inserting nodes) and the tree construction dispatcher.

#include "crawler/html/tree_builder.h"

#include <algorithm>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

#include "crawler/html/foreign.h"
#include "crawler/html/parser.h"
#include "crawler/html/tag_sets.h"

namespace crawler::html {

namespace {

// Same tag name, namespace and attributes (names, namespaces and values, in
// any order): the equality of the Noah's Ark clause.
bool same_element(const Document& doc, NodeId a, NodeId b) {
    const Node& x = doc.node(a);
    const Node& y = doc.node(b);
    // The cheap tests come first: name and namespace, then the number of attributes.
    if (x.name != y.name || x.ns != y.ns) return false;
    const auto xa = doc.attributes(a);
    const auto ya = doc.attributes(b);
    if (xa.size() != ya.size()) return false;
    if (xa.data() == ya.data()) return true;  // copies share their list
    auto same = [](const Attribute& p, const Attribute& q) {
        return p.ns == q.ns && p.name == q.name && p.value == q.value;
    };
    // Copies of one tag list their attributes in the same order.
    if (std::equal(xa.begin(), xa.end(), ya.begin(), same)) return true;
    // With up to 8 attributes each, every attribute is looked up in the other list: at most 8 × 8
    // = 64 comparisons. With equal sizes and names unique within an element, finding each
    // attribute of a in b proves the two sets equal.
    constexpr std::size_t kLinearLimit = 8;
    if (xa.size() <= kLinearLimit) {
        for (const Attribute& p : xa)
            if (std::none_of(ya.begin(), ya.end(), [&](const Attribute& q) { return same(p, q); })) return false;
        return true;
    }
    // Long lists: an order-free checksum first, then (names being unique
    // within an element) sorted copies compared in order.
    auto checksum = [](std::span<const Attribute> s) {
        std::uint64_t sum = 0;
        for (const Attribute& a : s) {
            // Each attribute is hashed from its namespace, its name, a fixed byte and its value.
            // The fixed byte puts the split between name and value into the hash. The hashes are
            // summed, so the order of the attributes does not change the result.
            std::uint64_t h = 1469598103934665603ull ^ static_cast<std::uint64_t>(a.ns);
            for (const char c : a.name) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            h = (h ^ 0xFF) * 1099511628211ull;
            for (const char c : a.value) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
            sum += h;
        }
        return sum;
    };
    // Different checksums prove the lists differ. Equal sums prove nothing, so the sorted
    // comparison below still decides.
    if (checksum(xa) != checksum(ya)) return false;
    auto sorted = [](std::span<const Attribute> s) {
        std::vector<Attribute> v(s.begin(), s.end());
        // The sort uses (namespace, name) only. Since names are unique within an element, this
        // gives both lists the same order whenever they hold the same attributes.
        std::sort(v.begin(), v.end(), [](const Attribute& p, const Attribute& q) {
            return std::pair(p.ns, p.name) < std::pair(q.ns, q.name);
        });
        return v;
    };
    const auto xs = sorted(xa);
    const auto ys = sorted(ya);
    return std::equal(xs.begin(), xs.end(), ys.begin(), same);
}

}  // namespace

std::string_view TreeBuilder::prepare_input(Document& doc, std::string_view html) {
    // The Document owns the repaired text, so the view the tokenizer and its tokens read from
    // lives as long as the document.
    if (auto repaired = preprocess_input(html)) {
        doc.own_input_ = std::make_unique<std::string>(std::move(*repaired));
        return *doc.own_input_;
    }
    return html;
}

TreeBuilder::TreeBuilder(Document& doc, std::string_view html)
    : doc_(doc), tokenizer_(prepare_input(doc, html), doc.arena_) {
    // This caps the total number of elements that reconstruct_formatting re-creates over the whole
    // parse. Even an empty input gets a budget of 64.
    reconstruct_budget_ = html.size() / kInputBytesPerReconstruction + 64;
}

void TreeBuilder::set_fragment_context(std::string_view name, Namespace ns) {
    // The HTML fragment parsing algorithm: the context element stays outside
    // the tree; a new html element is the root the fragment is built in.
    fragment_ = true;
    // Only ASCII letters are lowered; other bytes stay as they are.
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c + 32);
    const Tag tag = lookup_tag(lower);
    std::uint32_t name_id = id(tag);
    // An SVG context uses the adjusted name (such as clipPath) when adjust_svg_tag changes it. A
    // name that is not a known tag gets id 0 and is interned below.
    if (ns == Namespace::Svg && adjust_svg_tag(lower, tag) != tag) name_id = id(adjust_svg_tag(lower, tag));
    if (name_id == 0) name_id = doc_.intern_name(doc_.arena_.store(lower));
    // The context node is created in the document but never appended, so it stays outside the
    // tree.
    context_node_ = doc_.add_node(NodeType::Element);
    doc_.nodes_[context_node_].name = name_id;
    doc_.nodes_[context_node_].ns = ns;
    context_ = Open{context_node_, name_id, name_id, ns, -1, {}};
    // The tokenizer state follows the context only for HTML elements. With the context "textarea",
    // for example, "<b>" is read as text.
    if (ns == Namespace::Html) {
        switch (tag) {
            case Tag::Title:
            case Tag::Textarea:
                tokenizer_.set_state(Tokenizer::State::Rcdata);
                break;
            case Tag::Style:
            case Tag::Xmp:
            case Tag::Iframe:
            case Tag::Noembed:
            case Tag::Noframes:
                tokenizer_.set_state(Tokenizer::State::Rawtext);
                break;
            case Tag::Script:
                tokenizer_.set_state(Tokenizer::State::ScriptData);
                break;
            case Tag::Plaintext:
                tokenizer_.set_state(Tokenizer::State::Plaintext);
                break;
            default:
                break;
        }
    }
    // This html element becomes stack_[0]. While it is the only open element, adjusted_current()
    // returns context_ instead.
    const NodeId root = create_element(Tag::Html);
    doc_.append_child(Document::root(), root);
    push(root);
    // With a template context, reset_insertion_mode's Template case finds InTemplate on the
    // template_modes_ stack.
    if (context_.is(Tag::Template)) template_modes_.push_back(InsertionMode::InTemplate);
    reset_insertion_mode();
}

// ---------------------------------------------------------------------------
// Dispatch.

void TreeBuilder::run() {
    for (;;) {
        // The previous token may have changed the adjusted current node. So the tokenizer's
        // foreign flag, which decides how "<![CDATA[" is read, is refreshed before each token.
        if (!stack_.empty()) tokenizer_.set_foreign_content(adjusted_current().ns != Namespace::Html);
        const Token& t = tokenizer_.next();
        if (skip_newline_) {
            // A newline right after <pre>, <listing> or <textarea> is ignored.
            skip_newline_ = false;
            if (t.type == TokenType::Characters && !t.text.empty() && t.text.front() == '\n') {
                // Only the first token after the tag is examined. "\nabc" is reprocessed as "abc"
                // in the current mode; a lone "\n" is dropped.
                if (t.text.size() > 1) reprocess_characters(mode_, t.text.substr(1));
                continue;
            }
        }
        dispatch(t);
        // The loop ends only after the end-of-file token has itself been dispatched.
        if (t.type == TokenType::EndOfFile) return;
    }
}

// The tree construction dispatcher: the insertion mode's rules, or the rules
// for parsing tokens in foreign content.
bool TreeBuilder::use_insertion_mode(const Token& t) const {
    // An empty stack and the end of file always follow the insertion mode. So does any token whose
    // adjusted current node is HTML.
    if (stack_.empty() || t.type == TokenType::EndOfFile) return true;
    const Open node = adjusted_current();
    if (node.ns == Namespace::Html) return true;
    const bool start = t.type == TokenType::StartTag;
    if (node.ns == Namespace::MathMl) {
        const bool text_point = node.name == id(Tag::Mi) || node.name == id(Tag::Mo) ||
                                node.name == id(Tag::Mn) || node.name == id(Tag::Ms) ||
                                node.name == id(Tag::Mtext);
        // This is a MathML text integration point. Start tags other than mglyph and malignmark,
        // and character tokens, follow the insertion mode.
        if (text_point && start && t.tag != Tag::Mglyph && t.tag != Tag::Malignmark) return true;
        if (text_point && t.type == TokenType::Characters) return true;
        if (node.name == id(Tag::AnnotationXml) && start && t.tag == Tag::Svg) return true;
    }
    // MathML annotation-xml counts as an HTML integration point only when create_element flagged
    // it from its encoding. The SVG points are foreignObject, desc and title. End tags at these
    // points still go to foreign content.
    const bool html_point =
        (node.ns == Namespace::MathMl && (doc_.node(node.node).flags & kHtmlIntegrationPoint)) ||
        (node.ns == Namespace::Svg && (node.name == id(Tag::SvgForeignObject) || node.name == id(Tag::Desc) ||
                                       node.name == id(Tag::Title)));
    return html_point && (start || t.type == TokenType::Characters);
}

void TreeBuilder::dispatch(const Token& t) {
    if (use_insertion_mode(t))
        process(mode_, t);
    else
        foreign_content(t);
}

void TreeBuilder::process(InsertionMode mode, const Token& t) {
    switch (mode) {
        case InsertionMode::Initial: return initial(t);
        case InsertionMode::BeforeHtml: return before_html(t);
        case InsertionMode::BeforeHead: return before_head(t);
        case InsertionMode::InHead: return in_head(t);
        case InsertionMode::InHeadNoscript: return in_head_noscript(t);
        case InsertionMode::AfterHead: return after_head(t);
        case InsertionMode::InBody: return in_body(t);
        case InsertionMode::Text: return text_mode(t);
        case InsertionMode::InTable: return in_table(t);
        case InsertionMode::InTableText: return in_table_text(t);
        case InsertionMode::InCaption: return in_caption(t);
        case InsertionMode::InColumnGroup: return in_column_group(t);
        case InsertionMode::InTableBody: return in_table_body(t);
        case InsertionMode::InRow: return in_row(t);
        case InsertionMode::InCell: return in_cell(t);
        case InsertionMode::InTemplate: return in_template(t);
        case InsertionMode::AfterBody: return after_body(t);
        case InsertionMode::InFrameset: return in_frameset(t);
        case InsertionMode::AfterFrameset: return after_frameset(t);
        case InsertionMode::AfterAfterBody: return after_after_body(t);
        case InsertionMode::AfterAfterFrameset: return after_after_frameset(t);
    }
}

void TreeBuilder::reprocess_characters(InsertionMode mode, std::string_view text) {
    // The temporary token views the caller's text. When mode is the current mode, dispatch() also
    // applies the foreign-content test; any other mode's rules are applied directly.
    Token t;
    t.type = TokenType::Characters;
    t.text = text;
    if (mode == mode_)
        dispatch(t);
    else
        process(mode, t);
}

// ---------------------------------------------------------------------------
// The stack of open elements.

const TreeBuilder::Open& TreeBuilder::adjusted_current() const {
    if (fragment_ && stack_.size() == 1) return context_;
    return stack_.back();
}

void TreeBuilder::push(NodeId node, std::uint32_t key) {
    Node& n = doc_.nodes_[node];
    // The kOpen flag lets stack_index return -1 without scanning for closed nodes. key defaults to
    // the name; insert_foreign_element passes the unadjusted name as key.
    n.flags |= kOpen;
    stack_.push(node, n.name, key != 0 ? key : n.name, n.ns);
}

void TreeBuilder::pop() {
    doc_.nodes_[stack_.back().node].flags &= static_cast<std::uint16_t>(~kOpen);
    stack_.pop();
}

void TreeBuilder::pop_until(Tag tag) {
    // The matching element is popped too. If no element matches, the whole stack is emptied.
    while (!stack_.empty()) {
        const bool done = current().is(tag);
        pop();
        if (done) return;
    }
}

void TreeBuilder::pop_until_one_of(std::initializer_list<Tag> tags) {
    while (!stack_.empty()) {
        bool done = false;
        for (const Tag t : tags) done = done || current().is(t);
        pop();
        if (done) return;
    }
}

void TreeBuilder::pop_until_node(NodeId node) {
    while (!stack_.empty()) {
        const bool done = current().node == node;
        pop();
        if (done) return;
    }
}

std::ptrdiff_t TreeBuilder::stack_index(NodeId node) const {
    // A node without kOpen is known not to be on the stack. Otherwise the search runs from the top
    // down.
    if (!(doc_.node(node).flags & kOpen)) return -1;
    for (std::size_t i = stack_.size(); i-- > 0;)
        if (stack_[i].node == node) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

void TreeBuilder::make_room() {
    // At kMaxTreeDepth open elements the current node is closed before a new
    // element opens, so the new element becomes its next sibling (with the
    // side effects its end tag would have had on the lists of modes and of
    // formatting elements).
    if (stack_.size() < kMaxTreeDepth) return;
    const Open closed = current();
    pop();
    // Closing a template this way also drops its entry on template_modes_ and clears the
    // formatting list to the last marker. The other listed elements clear to their marker too.
    if (closed.is(Tag::Template)) {
        if (!template_modes_.empty()) template_modes_.pop_back();
        clear_formatting_to_last_marker();
    } else if (closed.is(Tag::Td) || closed.is(Tag::Th) || closed.is(Tag::Caption) || closed.is(Tag::Applet) ||
               closed.is(Tag::Object) || closed.is(Tag::Marquee)) {
        clear_formatting_to_last_marker();
    }
    // The closed element may have been what set the insertion mode, so the mode is worked out
    // again.
    reset_insertion_mode();
}

void TreeBuilder::remove_from_stack(NodeId node) {
    const std::ptrdiff_t i = stack_index(node);
    if (i < 0) return;
    doc_.nodes_[node].flags &= static_cast<std::uint16_t>(~kOpen);
    stack_.erase(static_cast<std::size_t>(i));
}

namespace {

// Scope values 0, 1 and 2 map to the default, list item and button scopes; any other value maps to
// table scope.
OpenElements::Category boundary_of(int scope) {
    switch (scope) {
        case 0:
            return OpenElements::kDefaultScope;
        case 1:
            return OpenElements::kListItemScope;
        case 2:
            return OpenElements::kButtonScope;
        default:
            return OpenElements::kTableScope;
    }
}

}  // namespace

// "Has an element in the specific scope": the topmost element of that name
// stands at or above the nearest boundary of the scope.
bool TreeBuilder::in_scope(Tag tag, Scope scope) const {
    // last_html gives the index of the topmost HTML element with that name. >= lets a boundary
    // element find itself: with a table on top, in_scope(Table, Table) is true, since i equals the
    // nearest boundary's index.
    const std::int32_t i = stack_.last_html(id(tag));
    return i >= 0 && i >= stack_.nearest(boundary_of(static_cast<int>(scope)));
}

bool TreeBuilder::in_scope_any(std::initializer_list<Tag> tags, Scope scope) const {
    std::int32_t i = -1;
    // Only the topmost of the named elements needs testing; if it is above the boundary, the tags
    // are in scope.
    for (const Tag t : tags) i = std::max(i, stack_.last_html(id(t)));
    return i >= 0 && i >= stack_.nearest(boundary_of(static_cast<int>(scope)));
}

bool TreeBuilder::node_in_scope(NodeId node) const {
    const std::ptrdiff_t i = stack_index(node);
    return i >= 0 && i >= stack_.nearest(OpenElements::kDefaultScope);
}

void TreeBuilder::generate_implied_end_tags(std::uint32_t except_name) {
    while (!stack_.empty()) {
        const Open& e = current();
        // Popping stops at the first element that is not HTML, has no implied end tag, or has
        // except_name. For example, close_p_element keeps a p on the stack for pop_until to
        // remove.
        if (e.ns != Namespace::Html || !(sets::flags(e.name) & sets::kImpliedEnd)) return;
        if (e.name == except_name) return;
        pop();
    }
}

void TreeBuilder::generate_all_implied_end_tags_thoroughly() {
    while (!stack_.empty()) {
        const Open& e = current();
        if (e.ns != Namespace::Html || !(sets::flags(e.name) & sets::kImpliedThorough)) return;
        pop();
    }
}

void TreeBuilder::close_p_element() {
    generate_implied_end_tags(id(Tag::P));
    pop_until(Tag::P);
}

void TreeBuilder::close_p_in_button_scope() {
    if (in_scope(Tag::P, Scope::Button)) close_p_element();
}

void TreeBuilder::clear_stack_back_to(std::initializer_list<Tag> tags) {
    while (stack_.size() > 1) {
        const Open& e = current();
        // An html or template element, or one of tags, stops the clearing. The bottom entry is
        // never popped.
        if (e.is(Tag::Html) || e.is(Tag::Template)) return;
        for (const Tag t : tags)
            if (e.is(t)) return;
        pop();
    }
}

std::optional<InsertionMode> TreeBuilder::mode_for(const Open& node, bool last) const {
    if (node.ns != Namespace::Html) return std::nullopt;
    // Names outside the static range map to tag 0 and reach the default case. When last is true
    // (the context or bottom node), td, th and head set no mode of their own.
    switch (static_cast<Tag>(node.name < kStaticNameCount ? node.name : 0)) {
        case Tag::Td:
        case Tag::Th:
            if (!last) return InsertionMode::InCell;
            break;
        case Tag::Tr:
            return InsertionMode::InRow;
        case Tag::Tbody:
        case Tag::Thead:
        case Tag::Tfoot:
            return InsertionMode::InTableBody;
        case Tag::Caption:
            return InsertionMode::InCaption;
        case Tag::Colgroup:
            return InsertionMode::InColumnGroup;
        case Tag::Table:
            return InsertionMode::InTable;
        case Tag::Template:
            return template_modes_.empty() ? InsertionMode::InBody : template_modes_.back();
        case Tag::Head:
            if (!last) return InsertionMode::InHead;
            break;
        case Tag::Body:
            return InsertionMode::InBody;
        case Tag::Frameset:
            return InsertionMode::InFrameset;
        case Tag::Html:
            // Whether a head element has been seen decides between BeforeHead and AfterHead.
            return head_ == kNoNode ? InsertionMode::BeforeHead : InsertionMode::AfterHead;
        default:
            break;
    }
    return std::nullopt;
}

void TreeBuilder::reset_insertion_mode() {
    // Only the elements the steps act on matter, so the walk follows the
    // links between them; the bottom entry is the context element when
    // parsing a fragment.
    std::int32_t j = stack_.nearest(OpenElements::kModeSetter);
    // Index 0 is left for the step below, where it is checked as the last node.
    while (j > 0) {
        if (const auto mode = mode_for(stack_[static_cast<std::size_t>(j)], false)) {
            mode_ = *mode;
            return;
        }
        j = stack_[static_cast<std::size_t>(j) - 1].below[OpenElements::kModeSetter];
    }
    // In a fragment, the context element plays the last node. Otherwise stack_[0] is checked only
    // if the walk reached it. With no match the mode is InBody.
    const auto mode = fragment_ ? mode_for(context_, true) : (j == 0 ? mode_for(stack_[0], true) : std::nullopt);
    mode_ = mode ? *mode : InsertionMode::InBody;
}

void TreeBuilder::close_the_cell() {
    generate_implied_end_tags();
    pop_until_one_of({Tag::Td, Tag::Th});
    clear_formatting_to_last_marker();
    mode_ = InsertionMode::InRow;
}

// ---------------------------------------------------------------------------
// The list of active formatting elements.

void TreeBuilder::push_formatting(NodeId node) {
    // The Noah's Ark clause: at most three entries after the last marker
    // with the same tag name, namespace and attributes. Past
    // kMaxActiveFormattingElements entries the earliest goes the same way.
    std::size_t after_marker = formatting_.size();
    while (after_marker > 0 && formatting_[after_marker - 1] != kNoNode) --after_marker;
    std::size_t equal = 0;
    std::ptrdiff_t earliest_equal = -1;
    // The walk runs downward, so earliest_equal ends at the lowest index of an equal entry.
    for (std::size_t i = formatting_.size(); i-- > after_marker;) {
        if (same_element(doc_, formatting_[i], node)) {
            ++equal;
            earliest_equal = static_cast<std::ptrdiff_t>(i);
        }
    }
    // Each push keeps at most three equal entries, so a single removal brings a fourth down to
    // three.
    if (equal >= 3) {
        remove_formatting(formatting_[static_cast<std::size_t>(earliest_equal)]);
    } else if (formatting_.size() - after_marker >= kMaxActiveFormattingElements) {
        remove_formatting(formatting_[after_marker]);
    }
    // The kFormatting flag lets formatting_index answer -1 without scanning.
    doc_.nodes_[node].flags |= kFormatting;
    formatting_.push_back(node);
}

void TreeBuilder::push_marker() { formatting_.push_back(kNoNode); }

void TreeBuilder::clear_formatting_to_last_marker() {
    while (!formatting_.empty()) {
        const NodeId entry = formatting_.back();
        formatting_.pop_back();
        // The marker itself is removed as well, and popping stops there. Elements taken off the
        // list lose kFormatting.
        if (entry == kNoNode) return;
        doc_.nodes_[entry].flags &= static_cast<std::uint16_t>(~kFormatting);
    }
}

std::ptrdiff_t TreeBuilder::formatting_index(NodeId node) const {
    if (!(doc_.node(node).flags & kFormatting)) return -1;
    for (std::size_t i = formatting_.size(); i-- > 0;)
        if (formatting_[i] == node) return static_cast<std::ptrdiff_t>(i);
    return -1;
}

void TreeBuilder::remove_formatting(NodeId node) {
    const std::ptrdiff_t i = formatting_index(node);
    if (i < 0) return;
    doc_.nodes_[node].flags &= static_cast<std::uint16_t>(~kFormatting);
    formatting_.erase(formatting_.begin() + i);
}

void TreeBuilder::reconstruct_formatting() {
    // Steps 1-6: find the last entry that is a marker or open; the entries
    // after it are re-created in order (steps 7-10).
    std::size_t i = formatting_.size();
    while (i > 0) {
        const NodeId entry = formatting_[i - 1];
        // Popping stops at a marker or at an entry that is still open. With [marker, b (closed), i
        // (closed)], i becomes 1 and both b and i are re-created, in that order.
        if (entry == kNoNode || (doc_.node(entry).flags & kOpen)) break;
        --i;
    }
    // Once the budget reaches zero, the remaining entries are not re-created, now or later.
    for (; i < formatting_.size() && reconstruct_budget_ > 0; ++i, --reconstruct_budget_) {
        const NodeId old = formatting_[i];
        const NodeId fresh = clone_element(old);
        // make_room runs before the place is chosen because it may close the current node.
        make_room();
        insert_at(appropriate_place(), fresh);
        push(fresh);
        // The clone takes the old entry's slot and its flag, so the list's order stays the same.
        doc_.nodes_[old].flags &= static_cast<std::uint16_t>(~kFormatting);
        doc_.nodes_[fresh].flags |= kFormatting;
        formatting_[i] = fresh;
    }
}

// ---------------------------------------------------------------------------
// Creating and inserting nodes.

TreeBuilder::Place TreeBuilder::appropriate_place(std::optional<NodeId> override_target) const {
    // 1. The target.
    NodeId target = override_target ? *override_target : current().node;
    Place place{target, kNoNode};
    // 2. Foster parenting.
    const Node& t = doc_.node(target);
    const bool table_target = t.type == NodeType::Element && t.ns == Namespace::Html &&
                              (t.name == id(Tag::Table) || t.name == id(Tag::Tbody) || t.name == id(Tag::Tfoot) ||
                               t.name == id(Tag::Thead) || t.name == id(Tag::Tr));
    // Foster parenting applies only when the flag is set and the target is a table, tbody, tfoot,
    // thead or tr.
    if (foster_parenting_ && table_target) {
        const std::int32_t last_template = stack_.last_html(id(Tag::Template));
        const std::int32_t last_table = stack_.last_html(id(Tag::Table));
        // A template above the last table takes the node. If there is no table, the node goes into
        // stack_[0].
        if (last_template >= 0 && (last_table < 0 || last_template > last_table)) {
            place = {stack_[static_cast<std::size_t>(last_template)].node, kNoNode};
        } else if (last_table < 0) {
            place = {stack_[0].node, kNoNode};
        } else {
            const NodeId table = stack_[static_cast<std::size_t>(last_table)].node;
            const NodeId parent = doc_.node(table).parent;
            // A table with a parent gets the node just before it. A table that has been detached
            // passes the node to the element below it on the stack.
            if (parent != kNoNode)
                place = {parent, table};
            else
                place = {stack_[static_cast<std::size_t>(last_table) - 1].node, kNoNode};
        }
    }
    // 3. Inside a template: its contents instead.
    if (doc_.is(place.parent, Tag::Template)) place = {doc_.template_content(place.parent), kNoNode};
    return place;
}

void TreeBuilder::insert_at(const Place& place, NodeId node) { doc_.insert_before(place.parent, node, place.before); }

std::uint32_t TreeBuilder::name_id(const Token& t) {
    // Known tags map to their static id; other names are interned in the document.
    return t.tag != Tag::Unknown ? id(t.tag) : doc_.intern_name(t.name);
}

NodeId TreeBuilder::create_element(const Token& t, Namespace ns, std::uint32_t name) {
    const NodeId element = doc_.add_node(NodeType::Element);
    Node& n = doc_.nodes_[element];
    n.ns = ns;
    n.name = name;
    // Attributes live in one flat array in the document. The element records where its run starts
    // and how many entries it has.
    n.first = static_cast<std::uint32_t>(doc_.attributes_.size());
    n.count = static_cast<std::uint32_t>(t.attributes.size());
    for (const TokenAttribute& a : t.attributes) doc_.attributes_.push_back(adjust_attribute(a, ns));
    // The encoding is compared without regard to ASCII case. A match marks the element as an HTML
    // integration point for use_insertion_mode.
    if (ns == Namespace::MathMl && name == id(Tag::AnnotationXml)) {
        if (const auto encoding = doc_.attribute(element, "encoding");
            encoding && (ascii_iequals(*encoding, "text/html") || ascii_iequals(*encoding, "application/xhtml+xml")))
            doc_.nodes_[element].flags |= kHtmlIntegrationPoint;
    }
    // An HTML template's contents: the fragment right after it.
    if (ns == Namespace::Html && name == id(Tag::Template)) doc_.add_node(NodeType::Fragment);
    return element;
}

NodeId TreeBuilder::create_element(Tag tag) {
    const NodeId element = doc_.add_node(NodeType::Element);
    doc_.nodes_[element].name = id(tag);
    // The element has no attributes; first only points at the end of the array.
    doc_.nodes_[element].first = static_cast<std::uint32_t>(doc_.attributes_.size());
    if (tag == Tag::Template) doc_.add_node(NodeType::Fragment);
    return element;
}

NodeId TreeBuilder::clone_element(NodeId element) {
    // "Create an element for the token for which the element was created":
    // the same name and the same (never changed) attributes.
    const NodeId copy = doc_.add_node(NodeType::Element);
    const Node& src = doc_.nodes_[element];
    Node& n = doc_.nodes_[copy];
    n.ns = src.ns;
    n.name = src.name;
    // The clone shares the original's attribute range instead of copying it. This is what lets
    // same_element's pointer test match copies.
    n.first = src.first;
    n.count = src.count;
    // Only kMergedAttributes is carried over, so first keeps pointing into the right array. kOpen
    // and kFormatting start clear.
    n.flags = src.flags & kMergedAttributes;
    return copy;
}

NodeId TreeBuilder::insert_html_element(const Token& t) { return insert_foreign_element(t, Namespace::Html); }

NodeId TreeBuilder::insert_html_element(Tag tag) {
    // make_room may pop the current node, so it must run before appropriate_place picks the
    // target.
    make_room();
    const Place place = appropriate_place();
    const NodeId element = create_element(tag);
    insert_at(place, element);
    push(element);
    return element;
}

NodeId TreeBuilder::insert_foreign_element(const Token& t, Namespace ns) {
    make_room();
    const Place place = appropriate_place();
    std::uint32_t name = name_id(t);
    if (ns == Namespace::Svg) {
        // "Adjust SVG tag names" (clippath becomes clipPath and the like).
        const Tag adjusted = adjust_svg_tag(t.name, t.tag);
        if (adjusted != t.tag) name = id(adjusted);
    }
    const NodeId element = create_element(t, ns, name);
    insert_at(place, element);
    // The stack key is the unadjusted id from the token.
    push(element, name_id(t));
    return element;
}

void TreeBuilder::insert_characters(std::string_view text) {
    if (text.empty()) return;
    const Place place = appropriate_place();
    // Text whose place is the Document node itself is dropped.
    if (doc_.node(place.parent).type == NodeType::Document) return;
    const NodeId previous =
        place.before == kNoNode ? doc_.node(place.parent).last_child : doc_.node(place.before).prev_sibling;
    // Text next to a text node, just before the insertion point, joins that node instead of
    // starting a new one.
    if (previous != kNoNode && doc_.node(previous).type == NodeType::Text) {
        doc_.append_text(previous, text);
        return;
    }
    const NodeId node = doc_.new_text(text);
    insert_at(place, node);
}

void TreeBuilder::insert_comment(std::string_view data, std::optional<Place> place) {
    const Place where = place ? *place : appropriate_place();
    // A comment is made as a text node and then retyped. Unlike text, a comment may be placed
    // under the Document.
    const NodeId node = doc_.new_text(data);
    doc_.nodes_[node].type = NodeType::Comment;
    insert_at(where, node);
}

void TreeBuilder::parse_raw_text(const Token& t, Tokenizer::State state) {
    // The generic raw text and RCDATA element parsing algorithms.
    insert_html_element(t);
    tokenizer_.set_state(state);
    // The mode is saved so that Text mode can return to it when the element closes.
    original_mode_ = mode_;
    mode_ = InsertionMode::Text;
}

void TreeBuilder::add_missing_attributes(NodeId element, const Token& t) {
    // <html> and <body> tags after the first add the attributes the element
    // lacks. The element's list moves to a list of its own so later tags can
    // add to it in place; a set of its names keeps each test O(1).
    Node& n = doc_.nodes_[element];
    // The first merge copies the element's attributes into a list of their own. first then indexes
    // merged_attributes_ rather than the flat array.
    if (!(n.flags & kMergedAttributes)) {
        const auto current = doc_.attributes(element);
        doc_.merged_attributes_.emplace_back(current.begin(), current.end());
        n.first = static_cast<std::uint32_t>(doc_.merged_attributes_.size() - 1);
        n.flags |= kMergedAttributes;
    }
    auto& list = doc_.merged_attributes_[n.first];
    auto& names = merged_names_[element];
    // The name set is built from the list only once, the first time this element is merged.
    if (names.empty())
        for (const Attribute& a : list) names.insert(a.name);
    for (const TokenAttribute& a : t.attributes) {
        // Only new names are added, with no namespace. After <body a=1>, the tag <body a=2 b=3>
        // adds b=3 and leaves a as 1.
        if (names.insert(a.name).second) list.push_back({a.name, a.value, AttrNamespace::None});
    }
}

}  // namespace crawler::html
