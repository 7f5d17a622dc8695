#pragma once
// The crawl's map from URL text to what it knows of that URL. Its keys come
// with their hash (url_text_hash), worked out on the extraction workers, so
// a look-up on the crawl loop hashes nothing: it walks a flat array of
// slots with linear probing, each slot holding the hash and where the key's
// text lies, and compares a key's text only when the hashes agree. The
// texts sit end to end in one buffer, so a compare costs one memory fetch
// rather than two. Values stay in insertion order in a deque, so a
// reference to one stays valid while the table grows.

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace crawler {

template <typename V>
class UrlTable {
public:
    // The value of the key, or null.
    V* find(std::string_view key, std::uint64_t hash) {
        if (slots_.empty()) return nullptr;
        for (std::size_t i = hash & mask();; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.entry == 0) return nullptr;
            if (s.hash == hash && holds(s, key)) return &values_[s.entry - 1].value;
        }
    }

    // The value of the key, a default one inserted when it is new.
    V& get(std::string_view key, std::uint64_t hash) {
        if ((values_.size() + 1) * 2 > slots_.size()) grow();
        std::size_t i = hash & mask();
        for (;; i = (i + 1) & mask()) {
            const Slot& s = slots_[i];
            if (s.entry == 0) break;
            if (s.hash == hash && holds(s, key)) return values_[s.entry - 1].value;
        }
        const auto key_size = static_cast<std::uint32_t>(key.size());
        values_.push_back(Entry{V{}, keys_.size(), key_size});
        slots_[i] = Slot{hash, keys_.size(), key_size, static_cast<std::uint32_t>(values_.size())};
        keys_.append(key);
        return values_.back().value;
    }

    std::size_t size() const { return values_.size(); }

    // Calls f(key, value) for every entry, in insertion order, and empties
    // the table, releasing its memory as it goes: what f builds from the
    // entries need not sit beside a whole copy of them.
    template <typename F>
    void drain(F&& f) {
        std::vector<Slot>().swap(slots_);
        while (!values_.empty()) {
            Entry& e = values_.front();
            f(std::string_view(keys_.data() + e.key_at, e.key_size), e.value);
            values_.pop_front();
        }
        std::string().swap(keys_);
    }

private:
    struct Slot {
        std::uint64_t hash = 0;
        std::size_t key_at = 0;  // the key's text in keys_
        // A URL text is far below 4 GiB, and so is the number of URLs one
        // crawl can hold in memory.
        std::uint32_t key_size = 0;
        std::uint32_t entry = 0;  // index into values_ plus one; 0 is a free slot
    };

    struct Entry {
        V value;
        std::size_t key_at;  // as in its slot
        std::uint32_t key_size;
    };

    std::size_t mask() const { return slots_.size() - 1; }

    bool holds(const Slot& s, std::string_view key) const {
        return s.key_size == key.size() && std::memcmp(keys_.data() + s.key_at, key.data(), key.size()) == 0;
    }

    // Doubles the slot array (at most half full after), placing every slot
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
    std::deque<Entry> values_;
    std::string keys_;  // every key's text, end to end
};

}  // namespace crawler
