#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Memory/BufferFactory.h"
#include "Payload.h"
#include "PayloadFactory.h"
#include "PayloadIdentifier.h"
#include "Pipeline/Control/ControlPayloadInfo.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace pipeline {

// Wraps control infos into control payloads numbered 0, 1, 2 ... per factory. Shared as a pointer
// to const by filters on different threads, so the running number is atomic.
class ControlPacketFactory {
public:
    ControlPacketFactory(std::shared_ptr<memory::BufferFactory> bufferFactory,
                         std::shared_ptr<const PayloadFactory> payloadFactory,
                         std::shared_ptr<environment::ITimeProvider> timeProvider);

    std::shared_ptr<Payload> CreatePacket(const control::ControlPayloadInfo& info,
                                          const PayloadIdentifier& identifier) const;

private:
    const std::shared_ptr<memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const PayloadFactory> payloadFactory_;
    const std::shared_ptr<environment::ITimeProvider> timeProvider_;
    mutable std::atomic<uint64_t> nextSequenceNumber_{0};
};

}  // namespace pipeline
}  // namespace tavrin
