#pragma once

#include "Common/Memory/PooledBlockSize.h"
#include "MediaSinkHandler2.h"
#include "Payload.h"

#include <memory>
#include <utility>

namespace tavrin {
namespace pipeline {

// A payload travelling with the sink it is to be passed to, as thread-hopping filters queue it.
using PayloadWithSink = std::pair<std::shared_ptr<Payload>, MediaSinkHandler2<const std::shared_ptr<Payload>&>>;

// Makes the shared (payload, sink) pairs of thread-hopping filters: one block per pair, shared by
// every copy of the queued message, taken from the process's pool (made on the producer's thread,
// dropped on the consumer's) so that no pair touches the heap once blocks circulate. Stateless.
class PayloadWithSinkFactory {
public:
    std::shared_ptr<PayloadWithSink> CreatePayloadWithSink(
        const std::shared_ptr<Payload>& payload, const MediaSinkHandler2<const std::shared_ptr<Payload>&>& sink) const {
        return std::allocate_shared<PayloadWithSink>(memory::PooledSharedAllocator<PayloadWithSink>(), payload, sink);
    }
};

}  // namespace pipeline
}  // namespace tavrin
