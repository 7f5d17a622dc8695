#pragma once
// Storage for the texts a parse has to write (decoded character references,
// lower-cased names, replaced NUL characters): blocks that never move, so
// every view handed out stays valid until the arena goes.

#include <algorithm>
#include <cstddef>
#include <cstring>
#include <memory>
#include <string_view>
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

}  // namespace crawler::html
