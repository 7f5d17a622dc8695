#pragma once
// The crawl's map from URL text to what it knows of that URL. Its keys come
// with their hash (url_text_hash), worked out on the extraction workers, so
// a look-up on the crawl loop hashes nothing: it walks a flat array of
// (hash, entry) slots with linear probing and compares a key's text only
// when the hashes agree. Entries stay in insertion order in a deque, so a
// reference to a value stays valid while the table grows.

#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace crawler {

template <typename V>
class UrlTable {
public:
    struct Entry {
        std::string key;
        V value;
    };

    // The value of the key, or null.
    V* find(std::string_view key, std::uint64_t hash) {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.entry == 0) return nullptr;
            if (s.hash == hash && entries_[s.entry - 1].key == key) return &entries_[s.entry - 1].value;
        }
    }

    // The value of the key, a default one inserted when it is new.
    V& get(std::string_view key, std::uint64_t hash) {
        if ((entries_.size() + 1) * 2 > slots_.size()) grow();
        std::size_t i = hash & mask();
        for (;; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.entry == 0) break;
            if (s.hash == hash && entries_[s.entry - 1].key == key) return entries_[s.entry - 1].value;
        }
        entries_.push_back(Entry{std::string(key), V{}});
        slots_[i] = Slot{hash, entries_.size()};
        return entries_.back().value;
    }

    std::size_t size() const { return entries_.size(); }

    // Every entry in insertion order; the caller may move the keys and
    // values out, after which the table is only fit to be cleared.
    std::deque<Entry>& entries() { return entries_; }

    void clear() {
        entries_.clear();
        slots_.clear();
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t entry = 0;  // index into entries_ plus one; 0 is a free slot
    };

    std::size_t mask() const { return slots_.size() - 1; }

    // Doubles the slot array (at most half full after), placing every entry
    // again by its stored hash.
    void grow() {
        std::vector<Slot> old = std::move(slots_);
        slots_.assign(old.empty() ? 64 : old.size() * 2, Slot{});
        for (const Slot& s : old) {
            if (s.entry == 0) continue;
            std::size_t i = s.hash & mask();
            while (slots_[i].entry != 0) i = (i + 1) & mask();
            slots_[i] = s;
        }
    }

    std::vector<Slot> slots_;  // size a power of two, or empty
    std::deque<Entry> entries_;
};

}  // namespace crawler
