/*
 * Skips bytes by reading them into a scratch buffer on the stack and dropping them, one chunk at a
 * time.
 */
#include "Common/Memory/NamedPipeBase.h"

#include <algorithm>

namespace tavrin {
namespace memory {

INamedPipe::Result NamedPipeBase::Skip(size_t size, const boost::optional<std::chrono::milliseconds>& timeout) {
    uint8_t scratch[kSkipChunkSize];
    const auto deadline = std::chrono::steady_clock::now() + timeout.value_or(std::chrono::milliseconds(0));
    size_t skipped = 0;
    // The body runs at least once, so a skip of zero bytes still makes one Read and reports its
    // status, such as a failure on a closed pipe.
    do {
        boost::optional<std::chrono::milliseconds> budget;
        if (timeout) {
            // The time-out bounds the whole skip, not each chunk.
            budget = std::max(std::chrono::milliseconds(0), std::chrono::duration_cast<std::chrono::milliseconds>(
                                                                deadline - std::chrono::steady_clock::now()));
        }
        const Result result = Read(scratch, std::min(kSkipChunkSize, size - skipped), budget);
        skipped += result.processed;
        if (result.status != NamedPipeResultStatus::kOk) {
            // The count includes bytes taken before the failure; they are gone from the pipe.
            return {result.status, skipped};
        }
    } while (skipped < size);
    return {NamedPipeResultStatus::kOk, skipped};
}

}  // namespace memory
}  // namespace tavrin
