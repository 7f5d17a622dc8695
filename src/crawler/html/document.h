#pragma once
// A parsed HTML document: every node in one array, linked by index, with the
// attributes, text pieces and DOCTYPEs in arrays of their own. Texts are
// views into the parsed page where the page holds them as they are, so the
// page text must outlive the document (parse_document keeps a repaired copy
// itself when it needs one).

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "crawler/html/arena.h"
#include "crawler/html/tags.h"

namespace crawler::html {

enum class NodeType : std::uint8_t { Document, Fragment, Doctype, Element, Text, Comment };
enum class AttrNamespace : std::uint8_t { None, XLink, Xml, Xmlns };
enum class QuirksMode : std::uint8_t { NoQuirks, LimitedQuirks, Quirks };

using NodeId = std::uint32_t;
inline constexpr NodeId kNoNode = 0xFFFFFFFFu;

struct Attribute {
    std::string_view name;  // local name (foreign attributes adjusted)
    std::string_view value;
    AttrNamespace ns = AttrNamespace::None;
};

struct Node {
    NodeId parent = kNoNode;
    NodeId first_child = kNoNode;
    NodeId last_child = kNoNode;
    NodeId next_sibling = kNoNode;
    NodeId prev_sibling = kNoNode;
    NodeType type = NodeType::Element;
    Namespace ns = Namespace::Html;
    std::uint16_t flags = 0;
    std::uint32_t name = 0;  // element name id (Tag value or interned)
    // Element: attributes [first, first + count). Text and comment: first
    // and last text piece. DOCTYPE: index of its record.
    std::uint32_t first = 0;
    std::uint32_t count = 0;
};

struct DoctypeRecord {
    std::string_view name;
    std::string_view public_id;
    std::string_view system_id;
};

class Document {
public:
    // `expected_input`: the size of the page, which sizes the first blocks of
    // storage for an ordinary page of that size.
    explicit Document(std::size_t expected_input = 0);
    Document(Document&&) noexcept = default;
    Document& operator=(Document&&) noexcept = default;

    static constexpr NodeId root() { return 0; }
    const Node& node(NodeId id) const { return nodes_[id]; }
    std::size_t node_count() const { return nodes_.size(); }
    QuirksMode quirks_mode() const { return quirks_; }

    bool is(NodeId id, Tag tag, Namespace ns = Namespace::Html) const {
        const Node& n = nodes_[id];
        return n.type == NodeType::Element && n.name == static_cast<std::uint32_t>(tag) && n.ns == ns;
    }
    // Local name of an element.
    std::string_view name(NodeId element) const;
    std::span<const Attribute> attributes(NodeId element) const;
    // Value of the attribute `name` in no namespace, none when absent.
    std::optional<std::string_view> attribute(NodeId element, std::string_view name) const;

    // Data of a text or comment node, piece by piece in order (a node whose
    // text was built from several runs has several pieces).
    template <class F>
    void for_each_piece(NodeId id, F&& f) const {
        for (std::uint32_t s = nodes_[id].first; s != kNoPiece; s = pieces_[s].next)
            f(std::string_view(pieces_[s].data, pieces_[s].size));
    }
    // The whole data; uses `scratch` only when the node has several pieces.
    std::string_view text(NodeId id, std::string& scratch) const;

    // The content fragment of an HTML template element.
    NodeId template_content(NodeId template_element) const { return template_element + 1; }
    const DoctypeRecord& doctype(NodeId id) const { return doctypes_[nodes_[id].first]; }

    // Bytes held by the tree (nodes, attributes, pieces, written texts).
    std::size_t memory_bytes() const;

private:
    friend class TreeBuilder;

    static constexpr std::uint32_t kNoPiece = 0xFFFFFFFFu;
    struct Piece {
        const char* data;
        std::uint32_t size;
        std::uint32_t next;
    };

    NodeId add_node(NodeType type);
    std::uint32_t intern_name(std::string_view name);
    void append_child(NodeId parent, NodeId child);
    void insert_before(NodeId parent, NodeId child, NodeId before);
    void detach(NodeId child);
    // Appends text to a text node; a run that continues the last piece in
    // memory extends it.
    void append_text(NodeId text_node, std::string_view s);
    NodeId new_text(std::string_view s);

    BlockList<Node> nodes_;
    std::vector<Attribute> attributes_;
    BlockList<Piece> pieces_;
    std::vector<DoctypeRecord> doctypes_;
    // Names without a static id; their ids start at kStaticNameCount.
    std::vector<std::string_view> names_;
    std::unordered_map<std::string_view, std::uint32_t> name_ids_;
    // Attributes of the html and body elements once a later <html> or
    // <body> tag has added to them (Node::first indexes this list).
    std::vector<std::vector<Attribute>> merged_attributes_;
    StringArena arena_;
    std::unique_ptr<std::string> own_input_;  // the repaired page, when it needed repair
    QuirksMode quirks_ = QuirksMode::NoQuirks;
};

// Node flags.
inline constexpr std::uint16_t kHtmlIntegrationPoint = 1;  // MathML annotation-xml with an HTML encoding
inline constexpr std::uint16_t kMergedAttributes = 2;
inline constexpr std::uint16_t kOpen = 4;         // on the stack of open elements (while parsing)
inline constexpr std::uint16_t kFormatting = 8;   // in the list of active formatting elements

}  // namespace crawler::html
