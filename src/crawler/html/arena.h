#pragma once
// Storage for the texts a parse has to write (decoded character references,
// lower-cased names, replaced NUL characters): blocks that never move, so
// every view handed out stays valid until the arena goes.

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
            if (s.size() > kBlockSize / 4) return copy_to(own_block(s.size()), s);
            next_block();
        }
        char* out = cursor_;
        std::memcpy(out, s.data(), s.size());
        cursor_ += s.size();
        left_ -= s.size();
        return {out, s.size()};
    }

    std::size_t bytes() const { return bytes_; }

private:
    static constexpr std::size_t kBlockSize = 64 * 1024;

    static std::string_view copy_to(char* dst, std::string_view s) {
        std::memcpy(dst, s.data(), s.size());
        return {dst, s.size()};
    }

    char* own_block(std::size_t size) {
        blocks_.emplace_back(new char[size]);  // not zeroed: every byte is written before use
        bytes_ += size;
        return blocks_.back().get();
    }

    void next_block() {
        cursor_ = own_block(kBlockSize);
        left_ = kBlockSize;
    }

    std::vector<std::unique_ptr<char[]>> blocks_;
    char* cursor_ = nullptr;
    std::size_t left_ = 0;
    std::size_t bytes_ = 0;
};

}  // namespace crawler::html
