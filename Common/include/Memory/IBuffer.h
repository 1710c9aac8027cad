#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferSegment.h"
#include "Common/System/Checks.h"
#include "Common/System/IPrintable.h"
#include "Common/System/Uint24_t.h"
#include "Common/System/Uint48_t.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace tavrin {
namespace memory {

class BufferFactory;

// A shared handle on one contiguous byte range: length bytes from offset of a storage block. The
// null direct pointer stands for a range that is not contiguous in memory.
class DirectPointer {
public:
    // Never destroyed: threads still running while the process exits may hand it out.
    static const std::shared_ptr<const DirectPointer>& kNullDirectPointer;

    DirectPointer() = default;

    DirectPointer(const std::shared_ptr<uint8_t>& data, size_t offset, size_t length)
        : length_(length), data_(data), offset_(offset) {
        TAVRIN_CHECK(length == 0 || data != nullptr, "Direct pointer must have data. Pointer ["
                                                         << static_cast<const void*>(data.get()) << "], Offset ["
                                                         << offset << "], Length [" << length << "]");
    }

    // The first covered byte; null for an empty range.
    uint8_t* GetPointer() const {
        if (length_ == 0) {
            return nullptr;
        }
        TAVRIN_CHECK(data_ != nullptr, "Pointer must be valid");
        return data_.get() + offset_;
    }

    size_t GetLength() const { return length_; }

    // Whether the handle holds a storage block.
    bool HasData() const { return data_ != nullptr; }

    const std::shared_ptr<uint8_t>& GetData() const { return data_; }
    size_t GetOffset() const { return offset_; }

private:
    size_t length_ = 0;
    std::shared_ptr<uint8_t> data_;
    size_t offset_ = 0;
};

// The read-only byte buffer. Integers are read most significant byte first; a value that does not lie
// wholly inside the buffer throws TavrinException. Slices and direct pointers share the bytes.
class IBuffer : public system::IPrintable {
public:
    using Visitor = std::function<void(const uint8_t*, size_t)>;

    ~IBuffer() override = default;

    virtual size_t GetSize() const = 0;

    virtual int8_t GetInt8(size_t offset) const = 0;
    virtual int16_t GetInt16(size_t offset) const = 0;
    virtual int32_t GetInt32(size_t offset) const = 0;
    virtual int64_t GetInt64(size_t offset) const = 0;
    virtual uint8_t GetUInt8(size_t offset) const = 0;
    virtual uint16_t GetUInt16(size_t offset) const = 0;
    virtual system::Uint24_t GetUInt24(size_t offset) const = 0;
    virtual uint32_t GetUInt32(size_t offset) const = 0;
    virtual system::Uint48_t GetUInt48(size_t offset) const = 0;
    virtual uint64_t GetUInt64(size_t offset) const = 0;

    // The bytes from offset to the end. An offset past the end warns and gives Buffer::kEmptyBuffer.
    virtual std::shared_ptr<const IBuffer> Slice(size_t offset) const = 0;
    // length bytes from offset; a range past the end is cut at the end, with a warning.
    virtual std::shared_ptr<const IBuffer> Slice(size_t offset, size_t length) const = 0;

    // Calls the visitor with each contiguous piece, in order.
    virtual void Visit(const Visitor& visitor) const = 0;

    virtual Buffer2 AsBuffer2(const std::shared_ptr<const BufferFactory>& factory, bool flag) const = 0;

    virtual std::shared_ptr<const DirectPointer> GetDirectPointer() const = 0;
    // kNullDirectPointer when the range is not contiguous in memory.
    virtual std::shared_ptr<const DirectPointer> GetDirectPointer(size_t offset, size_t length) const = 0;

    virtual std::vector<BufferSegment<const uint8_t*>> GetSegments() const = 0;
};

}  // namespace memory
}  // namespace tavrin
