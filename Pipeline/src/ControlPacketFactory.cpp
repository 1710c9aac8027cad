#include "Pipeline/ControlPacketFactory.h"

#include "Common/Memory/Buffer.h"

namespace tavrin {
namespace pipeline {

ControlPacketFactory::ControlPacketFactory(std::shared_ptr<memory::BufferFactory> bufferFactory,
                                           std::shared_ptr<const PayloadFactory> payloadFactory,
                                           std::shared_ptr<environment::ITimeProvider> timeProvider)
    : bufferFactory_(std::move(bufferFactory)),
      payloadFactory_(std::move(payloadFactory)),
      timeProvider_(std::move(timeProvider)) {}

std::shared_ptr<Payload> ControlPacketFactory::CreatePacket(const control::ControlPayloadInfo& info,
                                                            const PayloadIdentifier& identifier) const {
    const Payload::TimeStamp now = timeProvider_->GetSteadyClockTimePoint().time_since_epoch();
    std::shared_ptr<const memory::IBuffer> empty =
        bufferFactory_->CreateBuffer(0, bufferFactory_->CalculateBufferCapacity(0));
    const uint64_t sequenceNumber = nextSequenceNumber_.fetch_add(1, std::memory_order_relaxed);
    return std::make_shared<Payload>(std::move(empty), std::nullopt, MediaType::kControl, MediaProtocol::kTavrin,
                                     sequenceNumber, now, now, Payload::TimeStamp(0),
                                     TimeStampRepresentation::kArbitrary, Payload::Duration(0), 0, MediaMarker::kNone,
                                     ExtendedMediaMarker::kNone, identifier, false, PayloadInfo(info), 0);
}

}  // namespace pipeline
}  // namespace tavrin
