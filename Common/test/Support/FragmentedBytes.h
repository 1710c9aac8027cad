#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

namespace tavrin {
namespace crypto {
namespace test {

// A Buffer2 with one fragment per piece (one to four, empty pieces allowed), each in its own block and
// starting a few bytes into it, so that no fragment begins at a block's first byte.
inline memory::Buffer2 MakeFragmented(const std::vector<std::vector<uint8_t>>& pieces) {
    constexpr size_t kLeadingBytes = 3;
    memory::Buffer2 result;
    size_t count = 0;
    for (const auto& piece : pieces) {
        const size_t capacity = kLeadingBytes + piece.size() + 1;
        std::shared_ptr<uint8_t> block(new uint8_t[capacity], std::default_delete<uint8_t[]>());
        std::fill(block.get(), block.get() + capacity, 0xEE);
        std::copy(piece.begin(), piece.end(), block.get() + kLeadingBytes);
        memory::Buffer2 fragment(memory::BufferFragment(block, capacity, piece.size(), kLeadingBytes));
        EXPECT_TRUE(memory::Buffer2::TryAddToCompositeWithMove(&result, &count, std::move(fragment)));
    }
    return result;
}

// The bytes split at the given offsets (ascending, at most three).
inline std::vector<std::vector<uint8_t>> Split(const std::vector<uint8_t>& bytes, const std::vector<size_t>& at) {
    std::vector<std::vector<uint8_t>> pieces;
    size_t begin = 0;
    for (size_t end : at) {
        pieces.emplace_back(bytes.begin() + begin, bytes.begin() + end);
        begin = end;
    }
    pieces.emplace_back(bytes.begin() + begin, bytes.end());
    return pieces;
}

inline std::vector<uint8_t> BytesOf(const memory::Buffer2& buffer) {
    std::vector<uint8_t> bytes;
    for (size_t index = 0; index < memory::Buffer2::kMaxNumberOfFragments; ++index) {
        const auto& fragment = buffer.GetFragment(index);
        if (fragment.IsInUse()) {
            bytes.insert(bytes.end(), fragment.GetBytes(), fragment.GetBytes() + fragment.size);
        }
    }
    return bytes;
}

}  // namespace test
}  // namespace crypto
}  // namespace tavrin
