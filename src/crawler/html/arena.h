#pragma once
// Storage that grows without moving what it holds: the texts a parse has to
// write (decoded character references, lower-cased names, replaced NUL
// characters), and the nodes and text pieces of a document. A tree of
// millions of nodes is then never copied to a larger array (nor held twice
// while it is).

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstring>
#include <memory>
#include <new>
#include <string_view>
#include <type_traits>
#include <vector>

namespace crawler::html {

class StringArena {
public:
    std::string_view store(std::string_view s) {
        if (s.empty()) return {};
        if (s.size() > left_) {
            if (s.size() > kMaxBlock / 4) return copy_to(own_block(s.size()), s);
            next_block(s.size());
        }
        char* out = cursor_;
        std::memcpy(out, s.data(), s.size());
        cursor_ += s.size();
        left_ -= s.size();
        return {out, s.size()};
    }

    std::size_t bytes() const { return bytes_; }

private:
    // Blocks grow from small to kMaxBlock: most pages write a few hundred
    // bytes at most, and a large first block only burdens the allocator.
    static constexpr std::size_t kFirstBlock = 1024;
    static constexpr std::size_t kMaxBlock = 64 * 1024;

    static std::string_view copy_to(char* dst, std::string_view s) {
        std::memcpy(dst, s.data(), s.size());
        return {dst, s.size()};
    }

    char* own_block(std::size_t size) {
        blocks_.emplace_back(new char[size]);  // not zeroed: every byte is written before use
        bytes_ += size;
        return blocks_.back().get();
    }

    void next_block(std::size_t need) {
        block_size_ = block_size_ == 0 ? kFirstBlock : std::min(block_size_ * 2, kMaxBlock);
        while (block_size_ < need) block_size_ *= 2;
        cursor_ = own_block(block_size_);
        left_ = block_size_;
    }

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* cursor_ = nullptr;
    std::size_t left_ = 0;
    std::size_t block_size_ = 0;
    std::size_t bytes_ = 0;
};

// A list of plain records in blocks that never move, each block twice the
// size of the one before: sized right for an ordinary page, the first block
// is all it takes; a huge page gets a few more, and nothing is ever copied.
template <class T>
class BlockList {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    // The first block holds at least `n` records (before the first push).
    void reserve_first(std::size_t n) {
        if (!blocks_.empty()) return;
        while ((std::size_t{1} << first_shift_) < n && first_shift_ < 24) ++first_shift_;
    }

    T& operator[](std::size_t i) { return at(i); }
    const T& operator[](std::size_t i) const { return at(i); }
    std::size_t size() const { return size_; }

    // Appends `value`; returns its index.
    std::size_t push_back(const T& value) {
        if (size_ == capacity_) {
            const std::size_t block_size = std::size_t{1} << (first_shift_ + blocks_.size());
            blocks_.emplace_back(new std::byte[sizeof(T) * block_size]);
            capacity_ += block_size;
        }
        ::new (static_cast<void*>(&at(size_))) T(value);
        return size_++;
    }

    std::size_t bytes() const { return capacity_ * sizeof(T); }

private:
    // Block b holds the indices from first * (2^b - 1) on.
    T& at(std::size_t i) const {
        const std::size_t t = (i >> first_shift_) + 1;
        const unsigned b = static_cast<unsigned>(std::bit_width(t)) - 1;
        const std::size_t offset = i - (((std::size_t{1} << b) - 1) << first_shift_);
        return std::launder(reinterpret_cast<T*>(blocks_[b].get()))[offset];
    }

    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::size_t size_ = 0;
    std::size_t capacity_ = 0;
    unsigned first_shift_ = 8;
};

}  // namespace crawler::html
