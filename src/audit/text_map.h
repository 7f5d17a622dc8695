#pragma once
// Internal helpers of the site-wide passes: a flat hash map from text keys
// to small values and the arena that holds its keys.
//
// The passes run over lists of 100k records and more. A node-based hash map
// there costs an allocation per key and several cache misses per lookup; the
// flat map keeps its slots in one array and its keys back to back in a few
// large blocks.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace audit::detail {

// Texts copied back to back into large blocks that never move: views stay
// valid for the arena's life, and keys made one after another share cache
// lines, which keeps hash lookups over large crawls from missing the cache
// on every key.
class TextArena {
public:
    std::string_view store(std::string_view s) {
        if (s.size() > left_) grow(s.size());
        if (!s.empty()) std::memcpy(next_, s.data(), s.size());
        const std::string_view view(next_, s.size());
        next_ += s.size();
        left_ -= s.size();
        return view;
    }

private:
    // Blocks double from 4 KiB to 256 KiB: small passes stay small.
    void grow(std::size_t at_least) {
        block_ = std::min<std::size_t>(block_ * 2, 256 * 1024);
        const std::size_t size = std::max(block_, at_least);
        blocks_.push_back(std::make_unique_for_overwrite<char[]>(size));
        next_ = blocks_.back().get();
        left_ = size;
    }
    std::vector<std::unique_ptr<char[]>> blocks_;
    std::size_t block_ = 2 * 1024;
    char* next_ = nullptr;
    std::size_t left_ = 0;
};

// Open addressing with linear probing, at most half full. Keys are copied
// into the map's own arena. Pointers to values stay valid as long as the map
// holds no more keys than the `expected` count it was made with; beyond that
// an insertion may move every value.
template <class V>
class TextMap {
public:
    explicit TextMap(std::size_t expected = 0) { rehash(capacity_for(expected)); }

    std::size_t size() const { return size_; }

    V* find(std::string_view key) {
        const std::uint64_t h = hash_of(key);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.hash == 0) return nullptr;
            if (s.hash == h && s.key == key) return &s.value;
        }
    }
    const V* find(std::string_view key) const { return const_cast<TextMap*>(this)->find(key); }

    // The value under `key`, inserted as `init` when the key is new; the
    // flag tells whether it was inserted.
    std::pair<V*, bool> try_emplace(std::string_view key, V init) {
        if ((size_ + 1) * 2 > slots_.size()) rehash(slots_.size() * 2);
        const std::uint64_t h = hash_of(key);
        for (std::size_t i = h & mask_;; i = (i + 1) & mask_) {
            Slot& s = slots_[i];
            if (s.hash == 0) {
                s.hash = h;
                s.key = arena_.store(key);
                s.value = std::move(init);
                ++size_;
                return {&s.value, true};
            }
            if (s.hash == h && s.key == key) return {&s.value, false};
        }
    }

private:
    struct Slot {
        std::uint64_t hash = 0;  // 0: empty
        std::string_view key;
        V value{};
    };

    static std::uint64_t hash_of(std::string_view key) {
        return static_cast<std::uint64_t>(std::hash<std::string_view>{}(key)) | (1ULL << 63);
    }
    static std::size_t capacity_for(std::size_t n) {
        std::size_t c = 16;
        while (c < n * 2) c <<= 1;
        return c;
    }
    void rehash(std::size_t capacity) {
        std::vector<Slot> old(capacity);
        old.swap(slots_);
        mask_ = capacity - 1;
        for (Slot& s : old) {
            if (s.hash == 0) continue;
            std::size_t i = s.hash & mask_;
            while (slots_[i].hash != 0) i = (i + 1) & mask_;
            slots_[i] = std::move(s);
        }
    }

    std::vector<Slot> slots_;
    std::size_t mask_ = 0;
    std::size_t size_ = 0;
    TextArena arena_;
};

}  // namespace audit::detail
