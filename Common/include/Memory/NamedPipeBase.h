#pragma once

#include "Common/Memory/INamedPipe.h"

namespace tavrin {
namespace memory {

// Skipping on top of reading.
class NamedPipeBase : public INamedPipe {
public:
    static constexpr size_t kSkipChunkSize = 8192;

    // Reads through a scratch area on the stack, chunk by chunk, within one budget for the whole call;
    // processed is the total discarded.
    Result Skip(size_t size, const boost::optional<std::chrono::milliseconds>& timeout) override;
};

}  // namespace memory
}  // namespace tavrin
