#pragma once

#include "Common/System/Uint24_t.h"
#include "Common/System/Uint48_t.h"

#include <cstddef>
#include <cstdint>

namespace tavrin {
namespace memory {

// The write side of a contiguous buffer. Writes are bounded by the capacity, not by the size; only
// SetSize and AppendDataToBuffer change the size.
class IMutableBuffer {
public:
    virtual ~IMutableBuffer() = default;

    virtual void SetSize(size_t size) = 0;

    virtual void SetInt8(size_t offset, int8_t value) = 0;
    virtual void SetInt16(size_t offset, int16_t value) = 0;
    virtual void SetInt32(size_t offset, int32_t value) = 0;
    virtual void SetInt64(size_t offset, int64_t value) = 0;
    virtual void SetUInt8(size_t offset, uint8_t value) = 0;
    virtual void SetUInt16(size_t offset, uint16_t value) = 0;
    virtual void SetUInt24(size_t offset, system::Uint24_t value) = 0;
    virtual void SetUInt32(size_t offset, uint32_t value) = 0;
    virtual void SetUInt48(size_t offset, system::Uint48_t value) = 0;
    virtual void SetUInt64(size_t offset, uint64_t value) = 0;

    virtual void CopyDataToBuffer(size_t offset, const void* data, size_t length) = 0;
    virtual void AppendDataToBuffer(const void* data, size_t length) = 0;
};

}  // namespace memory
}  // namespace tavrin
