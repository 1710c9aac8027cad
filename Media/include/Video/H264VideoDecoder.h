#pragma once

#include "Media/Video/IH264VideoDecodingStrategy.h"
#include "Pipeline/PayloadFlows.h"

#include <atomic>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class ControlPacketFactory;
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

class IH264VideoDecodingStrategy;

// Decodes H.264 payloads through a decoding strategy. Drops them, answering each with a key-frame
// request, until a key frame arrives, and again after the strategy asks for one. Output that the
// strategy delivers on another thread is numbered and forwarded safely; must be owned by a
// shared pointer.
class H264VideoDecoder final : public pipeline::ISharedPayloadFilter {
public:
    // Initializes the strategy; destruction deinitializes it.
    H264VideoDecoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                     const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                     const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                     const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
                     const std::shared_ptr<IH264VideoDecodingStrategy>& h264VideoDecodingStrategy,
                     const std::shared_ptr<logging::Logger>& logger);
    ~H264VideoDecoder() override;

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    // Output of the strategy, numbered and handed to the sink while the decoder lives.
    IH264VideoDecodingStrategy::OutputCallback ForwardingTo(const pipeline::SharedPayloadSinkHandler& sink);
    void ForwardOutput(const std::shared_ptr<pipeline::Payload>& output,
                       const pipeline::SharedPayloadSinkHandler& sink);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const pipeline::ControlPacketFactory> controlPacketFactory_;
    const std::shared_ptr<IH264VideoDecodingStrategy> h264VideoDecodingStrategy_;
    const std::shared_ptr<logging::Logger> logger_;
    std::atomic<bool> awaitingKeyFrame_{true};
    std::atomic<uint64_t> nextSequenceNumber_{0};
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
