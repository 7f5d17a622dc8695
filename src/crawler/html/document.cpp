/*
 * Holds a parsed HTML document as nodes in a BlockList, linked by NodeId, so ids stay valid while
 * the tree grows. Each node keeps parent, sibling and first/last child ids, and append_child,
 * insert_before and detach keep those links in step. Element names are interned: ids below
 * kStaticNameCount come from static_name, and later ids index names_. A text node's content is a
 * chain of pieces: first is the head, count is the tail, and each piece's next links onward.
 * Attributes are a slice of attributes_, or a separate merged list when the node is flagged.
 */
#include "crawler/html/document.h"

namespace crawler::html {

Document::Document(std::size_t expected_input) {
    // An ordinary page has a node per 16 to 40 bytes and fewer text pieces
    // and attributes.
    nodes_.reserve_first(expected_input / 16);
    pieces_.reserve_first(expected_input / 48);
    attributes_.reserve(expected_input / 48 + 16);
    // The document node comes first, so it gets id 0.
    add_node(NodeType::Document);
}

NodeId Document::add_node(NodeType type) {
    Node n;
    n.type = type;
    return static_cast<NodeId>(nodes_.push_back(n));
}

std::uint32_t Document::intern_name(std::string_view name) {
    // A repeated name keeps its first id; a new one takes the next id after the static names.
    const auto [it, added] = name_ids_.try_emplace(name, kStaticNameCount + static_cast<std::uint32_t>(names_.size()));
    if (added) names_.push_back(name);
    return it->second;
}

std::string_view Document::name(NodeId element) const {
    const std::uint32_t id = nodes_[element].name;
    return id < kStaticNameCount ? static_name(id) : names_[id - kStaticNameCount];
}

std::span<const Attribute> Document::attributes(NodeId element) const {
    const Node& n = nodes_[element];
    // For merged attributes, first indexes merged_attributes_ rather than giving an offset into
    // attributes_.
    if (n.flags & kMergedAttributes) return merged_attributes_[n.first];
    return std::span<const Attribute>(attributes_).subspan(n.first, n.count);
}

std::optional<std::string_view> Document::attribute(NodeId element, std::string_view name) const {
    for (const Attribute& a : attributes(element))
        if (a.ns == AttrNamespace::None && a.name == name) return a.value;
    return std::nullopt;
}

std::string_view Document::text(NodeId id, std::string& scratch) const {
    const Node& n = nodes_[id];
    // kNoPiece marks a node with no text.
    if (n.first == kNoPiece) return {};
    // When the head piece is also the tail, its view is returned with no copy; otherwise the text
    // is joined into scratch and stays valid only until scratch changes.
    if (n.first == n.count) return {pieces_[n.first].data, pieces_[n.first].size};
    scratch.clear();
    for_each_piece(id, [&](std::string_view s) { scratch += s; });
    return scratch;
}

std::size_t Document::memory_bytes() const {
    std::size_t merged = 0;
    for (const auto& m : merged_attributes_) merged += m.capacity() * sizeof(Attribute);
    // This counts reserved capacity, not used size.
    return nodes_.bytes() + attributes_.capacity() * sizeof(Attribute) + pieces_.bytes() +
           doctypes_.capacity() * sizeof(DoctypeRecord) + merged +
           arena_.bytes() + (own_input_ ? own_input_->capacity() : 0);
}

void Document::append_child(NodeId parent, NodeId child) {
    Node& p = nodes_[parent];
    Node& c = nodes_[child];
    c.parent = parent;
    // child is not unlinked from any earlier parent; callers detach it first.
    c.prev_sibling = p.last_child;
    c.next_sibling = kNoNode;
    if (p.last_child != kNoNode)
        nodes_[p.last_child].next_sibling = child;
    else
        p.first_child = child;
    p.last_child = child;
}

void Document::insert_before(NodeId parent, NodeId child, NodeId before) {
    // kNoNode as `before` means insert at the end.
    if (before == kNoNode) {
        append_child(parent, child);
        return;
    }
    Node& c = nodes_[child];
    Node& b = nodes_[before];
    c.parent = parent;
    c.next_sibling = before;
    c.prev_sibling = b.prev_sibling;
    // When `before` was the first child, child takes its place; last_child never changes here.
    if (b.prev_sibling != kNoNode)
        nodes_[b.prev_sibling].next_sibling = child;
    else
        nodes_[parent].first_child = child;
    b.prev_sibling = child;
}

void Document::detach(NodeId child) {
    Node& c = nodes_[child];
    // A node without a parent is already detached, so nothing happens.
    if (c.parent == kNoNode) return;
    Node& p = nodes_[c.parent];
    if (c.prev_sibling != kNoNode)
        nodes_[c.prev_sibling].next_sibling = c.next_sibling;
    else
        p.first_child = c.next_sibling;
    if (c.next_sibling != kNoNode)
        nodes_[c.next_sibling].prev_sibling = c.prev_sibling;
    else
        p.last_child = c.prev_sibling;
    // The links are cleared so that a second detach does nothing.
    c.parent = c.prev_sibling = c.next_sibling = kNoNode;
}

NodeId Document::new_text(std::string_view s) {
    const NodeId id = add_node(NodeType::Text);
    const auto piece =
        static_cast<std::uint32_t>(pieces_.push_back({s.data(), static_cast<std::uint32_t>(s.size()), kNoPiece}));
    // first == count marks a single-piece text.
    nodes_[id].first = nodes_[id].count = piece;
    return id;
}

void Document::append_text(NodeId text_node, std::string_view s) {
    Node& n = nodes_[text_node];
    Piece& last = pieces_[n.count];
    // Text contiguous with the tail piece extends it: a tail at offset 100 with size 5, followed
    // by s at 105 with size 5, becomes size 10 with no new piece.
    if (last.data + last.size == s.data()) {
        last.size += static_cast<std::uint32_t>(s.size());
        return;
    }
    const auto piece =
        static_cast<std::uint32_t>(pieces_.push_back({s.data(), static_cast<std::uint32_t>(s.size()), kNoPiece}));
    // The old tail links to the new piece, which becomes the tail.
    pieces_[n.count].next = piece;
    n.count = piece;
}

}  // namespace crawler::html
