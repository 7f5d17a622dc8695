/*
 * Keeps the stack of open elements so that scope and category searches are lookups instead of
 * walks. Each entry stores, for every category, the index of the nearest entry at or below it in
 * that category. Two tables, one for HTML names and one for foreign names, give the topmost entry
 * for each name id, and older entries with the same key are chained through prev_same. push
 * computes an entry's bits and links it, and pop restores the name table. erase and squeeze unlink
 * from the changed index up, rearrange the entries, and link them again.
 */
#include "crawler/html/open_elements.h"

#include "crawler/html/tag_sets.h"

namespace crawler::html {

namespace {

// Each category is a bit position, so one entry's categories fit in a 16-bit mask.
constexpr std::uint16_t bit(OpenElements::Category c) { return static_cast<std::uint16_t>(1u << c); }

}  // namespace

std::uint16_t OpenElements::categories(const Entry& e) {
    using enum Tag;
    if (e.ns != Namespace::Html) {
        // MathML text integration points and annotation-xml, and the SVG
        // HTML integration points, are special and bound the scopes (all but
        // table scope).
        const bool boundary =
            e.ns == Namespace::MathMl
                ? (e.name == id(Mi) || e.name == id(Mo) || e.name == id(Mn) || e.name == id(Ms) ||
                   e.name == id(Mtext) || e.name == id(AnnotationXml))
                : (e.name == id(SvgForeignObject) || e.name == id(Desc) || e.name == id(Title));
        // Other foreign elements belong to no category, not even kHtmlElement.
        if (!boundary) return 0;
        return bit(kDefaultScope) | bit(kListItemScope) | bit(kButtonScope) | bit(kSpecial) | bit(kListItemStop);
    }
    const std::uint16_t flags = sets::flags(e.name);
    std::uint16_t kinds = bit(kHtmlElement);
    if (flags & sets::kScope) kinds |= bit(kDefaultScope) | bit(kListItemScope) | bit(kButtonScope);
    // ol and ul bound only list item scope, and button bounds only button scope. These add to the
    // default scope set.
    if (e.name == id(Ol) || e.name == id(Ul)) kinds |= bit(kListItemScope);
    if (e.name == id(Button)) kinds |= bit(kButtonScope);
    if (e.name == id(Html) || e.name == id(Table) || e.name == id(Template)) kinds |= bit(kTableScope);
    if (flags & sets::kSpecial) {
        kinds |= bit(kSpecial);
        // address, div and p are special, but the list item loop does not stop at them.
        if (e.name != id(Address) && e.name != id(Div) && e.name != id(P)) kinds |= bit(kListItemStop);
    }
    // Names at or beyond kStaticNameCount are cast as 0, so the switch never sees a value outside
    // the static tag set.
    switch (static_cast<Tag>(e.name < kStaticNameCount ? e.name : 0)) {
        case Td:
        case Th:
        case Tr:
        case Tbody:
        case Thead:
        case Tfoot:
        case Caption:
        case Colgroup:
        case Table:
        case Template:
        case Head:
        case Body:
        case Frameset:
        case Html:
            kinds |= bit(kModeSetter);
            break;
        default:
            break;
    }
    return kinds;
}

// For each category, an entry of that kind points at itself; otherwise it copies the pointer from
// the entry below, and the bottom entry gets -1. The entry then becomes the head of its key's
// chain, and the previous head is saved in prev_same.
void OpenElements::link(std::size_t i) {
    Entry& e = entries_[i];
    const std::uint16_t kinds = kinds_[i];
    for (int c = 0; c < kCategoryCount; ++c) {
        if (kinds & (1u << c))
            e.below[c] = static_cast<std::int32_t>(i);
        else
            e.below[c] = i == 0 ? -1 : entries_[i - 1].below[c];
    }
    std::vector<std::int32_t>& last = last_of(e);
    // The name table grows on demand, and names never pushed read as -1.
    if (last.size() <= e.key) last.resize(e.key + 1, -1);
    e.prev_same = last[e.key];
    last[e.key] = static_cast<std::int32_t>(i);
}

void OpenElements::push(NodeId node, std::uint32_t name, std::uint32_t key, Namespace ns) {
    entries_.push_back(Entry{node, name, key, ns, -1, {}});
    kinds_.push_back(categories(entries_.back()));
    link(entries_.size() - 1);
}

// Only correct for the top entry: since it is the head of its key's chain, putting back prev_same
// undoes its link.
void OpenElements::pop() {
    const Entry& e = entries_.back();
    last_of(e)[e.key] = e.prev_same;
    entries_.pop_back();
    kinds_.pop_back();
}

void OpenElements::unwind_to(std::size_t i) {
    // Entries are unlinked from the top down, the reverse of the order they were linked. This
    // leaves each key's chain as it was before entry i was pushed, and the entries themselves stay
    // in place.
    for (std::size_t j = entries_.size(); j-- > i;) {
        const Entry& e = entries_[j];
        last_of(e)[e.key] = e.prev_same;
    }
}

void OpenElements::rewind_from(std::size_t i) {
    for (std::size_t j = i; j < entries_.size(); ++j) link(j);
}

// Every entry above i moves down one index, so their stored indices are stale until rewind_from
// relinks them.
void OpenElements::erase(std::size_t i) {
    unwind_to(i);
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(i));
    kinds_.erase(kinds_.begin() + static_cast<std::ptrdiff_t>(i));
    rewind_from(i);
}

// Compacts the stack in place, starting at from. Entries with node kNoNode are dropped, as is
// entry from, because the loop reads only what lies above it. A copy of entry from, holding
// `inserted`, is placed right after the entry whose node is `after`.
void OpenElements::squeeze(std::size_t from, NodeId after, NodeId inserted) {
    unwind_to(from);
    const Entry model = entries_[from];
    const std::uint16_t model_kinds = kinds_[from];
    std::size_t w = from;
    for (std::size_t r = from + 1; r < entries_.size(); ++r) {
        if (entries_[r].node == kNoNode) continue;
        // w <= r: every slot written has been read already.
        const Entry e = entries_[r];
        const std::uint16_t k = kinds_[r];
        entries_[w] = e;
        kinds_[w++] = k;
        if (e.node == after) {
            // The copy keeps entry from's name, key, namespace and category bits; only its node
            // changes.
            entries_[w] = model;
            entries_[w].node = inserted;
            kinds_[w++] = model_kinds;
        }
    }
    // Trims the tail left over after removed entries were skipped, then relinks everything from
    // `from` up.
    entries_.resize(w);
    kinds_.resize(w);
    rewind_from(from);
}

std::int32_t OpenElements::last_html(std::uint32_t name) const {
    return name < last_html_.size() ? last_html_[name] : -1;
}

std::int32_t OpenElements::last_foreign(std::uint32_t key) const {
    return key < last_foreign_.size() ? last_foreign_[key] : -1;
}

}  // namespace crawler::html
