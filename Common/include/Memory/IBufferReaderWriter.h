#pragma once

#include "Common/Memory/IBufferReader.h"
#include "Common/Memory/IBufferWriter.h"

namespace tavrin {
namespace memory {

// A byte store written in order and read back in blocks at absolute offsets.
class IBufferReaderWriter : public IBufferReader, public IBufferWriter {
public:
    ~IBufferReaderWriter() override = default;
};

}  // namespace memory
}  // namespace tavrin
