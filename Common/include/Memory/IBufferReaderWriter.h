#pragma once

#include "Common/Memory/IBufferReader.h"
#include "Common/Memory/IBufferWriter.h"

namespace tavrin {
namespace memory {

// A byte store written in order and read back in blocks at absolute offsets.
class IBufferReaderWriter : public IBufferReader, public IBufferWriter {
public:
    ~IBufferReaderWriter() override = default;

    // From any thread: a read waiting now, and every read after it, returns at once as failed (-1, or
    // false for a byte). Stores whose reads never wait need not do anything.
    virtual void Interrupt() {}
};

}  // namespace memory
}  // namespace tavrin
