#pragma once

#include "Common/Memory/Buffer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace memory {
namespace test {

using Bytes = std::vector<uint8_t>;

inline std::shared_ptr<const BufferFactory> MakeFactory() {
    return std::make_shared<const BufferFactory>();
}

// A contiguous buffer holding the bytes, with room to spare.
inline std::shared_ptr<Buffer> MakeBuffer(const BufferFactory& factory, const Bytes& bytes, size_t spare = 0) {
    auto buffer = factory.CreateBuffer(bytes.size(), bytes.size() + spare);
    if (!bytes.empty()) {
        buffer->CopyDataToBuffer(0, bytes.data(), bytes.size());
    }
    return buffer;
}

// A one-fragment Buffer2 holding the bytes at `offset` of its block.
inline Buffer2 MakeFragment(const BufferFactory& factory, const Bytes& bytes, size_t offset = 0, size_t spare = 0) {
    Buffer2 block = factory.CreateBuffer2(offset + bytes.size(), offset + bytes.size() + spare);
    uint8_t* data = block.GetFragment(0).data.get();
    std::copy(bytes.begin(), bytes.end(), data + offset);
    const BufferFragment& whole = block.GetFragment(0);
    return Buffer2(BufferFragment(whole.data, whole.capacity, bytes.size(), offset));
}

// A Buffer2 with one fragment per piece (at most four), each in its own block.
inline Buffer2 MakeFragmented(const std::shared_ptr<const BufferFactory>& factory, const std::vector<Bytes>& pieces,
                              size_t offset = 0, size_t spare = 0) {
    Buffer2 result;
    size_t count = 0;
    for (const Bytes& piece : pieces) {
        Buffer2 fragment = MakeFragment(*factory, piece, offset, spare);
        if (fragment.GetNumberOfFragments() == 0) {
            // An empty piece still takes a slot: a block with room for nothing used.
            Buffer2 block = factory->CreateBuffer2(0, 1);
            fragment = std::move(block);
        }
        EXPECT_TRUE(Buffer2::TryAddToCompositeWithMove(&result, &count, std::move(fragment)));
    }
    return result;
}

inline Bytes Concatenate(const std::vector<Bytes>& pieces) {
    Bytes all;
    for (const Bytes& piece : pieces) {
        all.insert(all.end(), piece.begin(), piece.end());
    }
    return all;
}

inline Bytes Iota(size_t count, uint8_t first = 0) {
    Bytes bytes(count);
    for (size_t i = 0; i < count; ++i) {
        bytes[i] = static_cast<uint8_t>(first + i);
    }
    return bytes;
}

// The text of the TavrinException that `action` throws, or "" when it throws none.
inline std::string ThrownMessage(const std::function<void()>& action) {
    try {
        action();
    } catch (const system::TavrinException& exception) {
        return exception.what();
    }
    return std::string();
}

using tavrin::test::CapturedWarnings;
using tavrin::test::UnthrottledWarnings;

}  // namespace test
}  // namespace memory
}  // namespace tavrin
