#pragma once
// The stack of open elements (internal to the parser). The tree construction
// rules walk it from the current node down until they meet an element of
// some kind ("has an element in scope", "any other end tag", the list item
// loop, resetting the insertion mode); each entry records the nearest entry
// of every such kind at or below it, and the stack records the topmost entry
// of every name, so each of those walks is O(1) however deep the stack is.

#include <array>
#include <cstdint>
#include <vector>

#include "crawler/html/document.h"

namespace crawler::html {

class OpenElements {
public:
    // The kinds of element the walks stop at.
    enum Category : std::uint8_t {
        kDefaultScope,   // boundary of "has an element in scope"
        kListItemScope,  // ... in list item scope
        kButtonScope,    // ... in button scope
        kTableScope,     // ... in table scope
        kSpecial,        // the special category
        kListItemStop,   // special, but not address, div or p
        kHtmlElement,    // any element in the HTML namespace
        kModeSetter,     // an element "reset the insertion mode" acts on
        kCategoryCount
    };

    struct Entry {
        NodeId node;
        std::uint32_t name;  // name id of the element
        std::uint32_t key;   // name id of the tag as tokenized (lower case)
        Namespace ns;
        std::int32_t prev_same;  // entry below with the same key and namespace kind, or -1
        std::array<std::int32_t, kCategoryCount> below;  // nearest entry of each kind at or below
        bool is(Tag t) const { return ns == Namespace::Html && name == id(t); }
    };

    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }
    const Entry& operator[](std::size_t i) const { return entries_[i]; }
    const Entry& back() const { return entries_.back(); }
    const Entry& front() const { return entries_.front(); }

    void push(NodeId node, std::uint32_t name, std::uint32_t key, Namespace ns);
    void pop();
    void erase(std::size_t i);

    // Index of the nearest entry of a kind at or below the current node; -1
    // when there is none.
    std::int32_t nearest(Category c) const { return entries_.empty() ? -1 : entries_.back().below[c]; }
    // Index of the topmost HTML element with this name id / of the topmost
    // foreign element whose tokenized name has this id; -1 when none is open.
    std::int32_t last_html(std::uint32_t name) const;
    std::int32_t last_foreign(std::uint32_t key) const;

    // For the adoption agency algorithm: entry i now holds `node` (an element
    // of the same name); entry i leaves the stack at the next squeeze.
    void replace(std::size_t i, NodeId node) { entries_[i].node = node; }
    void mark_removed(std::size_t i) { entries_[i].node = kNoNode; }
    // Drops entry `from` and the entries marked removed above it, and puts
    // `inserted` (named like entry `from`) right after the entry of `after`.
    void squeeze(std::size_t from, NodeId after, NodeId inserted);

private:
    static std::uint16_t categories(const Entry& e);
    std::vector<std::int32_t>& last_of(const Entry& e) {
        return e.ns == Namespace::Html ? last_html_ : last_foreign_;
    }
    // Undo, then redo, the per-name links of the entries from index i up.
    void unwind_to(std::size_t i);
    void rewind_from(std::size_t i);
    void link(std::size_t i);

    std::vector<Entry> entries_;
    std::vector<std::int32_t> last_html_;
    std::vector<std::int32_t> last_foreign_;
    // The category bits of each entry, kept for re-linking.
    std::vector<std::uint16_t> kinds_;
};

}  // namespace crawler::html
