#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/System/IPrintable.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace memory {

class IBuffer;

// Reads a byte or a block at an absolute offset. A block read yields the bytes read (at most the
// length asked for), 0 at or beyond the end of the data, and -1 when the read failed.
class IBufferReader : public virtual system::IPrintable {
public:
    ~IBufferReader() override = default;

    virtual bool TryReadByte(size_t offset, uint8_t* value) const = 0;
    virtual int64_t TryReadDefaultLengthBlock(size_t offset, std::shared_ptr<const IBuffer>* buffer) const = 0;
    virtual int64_t TryReadDefaultLengthBlock(size_t offset, Buffer2* buffer) const = 0;
    virtual int64_t TryReadVariableLengthBlock(size_t offset, size_t length,
                                               std::shared_ptr<const IBuffer>* buffer) const = 0;
    virtual int64_t TryReadVariableLengthBlock(size_t offset, size_t length, Buffer2* buffer) const = 0;
};

}  // namespace memory
}  // namespace tavrin
