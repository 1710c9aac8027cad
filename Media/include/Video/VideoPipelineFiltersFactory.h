#pragma once

#include "Media/IPipelineFiltersFactory.h"

#include <boost/optional.hpp>

#include <chrono>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace environment {
class ITimeProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace math {
class ThroughputCalculatorsFactory;
}  // namespace math
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
namespace threading {
class ProducerConsumerThreadFilter;
class ProducerConsumerThreadFilterBuilderFactory;
}  // namespace threading
}  // namespace pipeline
namespace media {
enum class HardwareAcceleratedDecodingMode : int32_t;
namespace video {
class CodecFiltersFactory;

// The codec stage of a video pipeline: nothing when the input is already acceptable, a "Video"
// thread and the decoding chain for coded input, a colour conversion for raw input to raw output,
// or a thread, the encoding chain and RTP fragmentation for raw input to coded output.
class VideoPipelineFiltersFactory final : public IPipelineFiltersFactory {
public:
    static constexpr std::chrono::microseconds kDecodingQueueDuration{2000000};
    static constexpr std::chrono::microseconds kEncodingQueueDuration{33000};
    static constexpr std::chrono::microseconds kKeyFrameRequestThrottlingInterval{333000};
    static constexpr uint64_t kEncoderBitRate = 399999;

    VideoPipelineFiltersFactory(
        const std::shared_ptr<const CodecFiltersFactory>& codecFiltersFactory,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>&
            producerConsumerThreadFilterBuilderFactory,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const math::ThroughputCalculatorsFactory>& throughputCalculatorsFactory,
        const std::shared_ptr<logging::Logger>& logger,
        const boost::optional<std::chrono::microseconds>& queueDurationOverride,
        HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode);

    // Throws TavrinException for a protocol pair no stage can serve.
    Filters CreateCodecFilters(const pipeline::MediaProtocol& input,
                               const std::unordered_set<pipeline::MediaProtocol>& outputs,
                               const pipeline::PayloadIdentifier& ssrc) const override;
    Filters CreatePrePlaybackProcessingFilters() const override { return {}; }

    const boost::optional<std::chrono::microseconds>& GetQueueDurationOverride() const {
        return queueDurationOverride_;
    }
    HardwareAcceleratedDecodingMode GetHardwareAcceleratedDecodingMode() const {
        return hardwareAcceleratedDecodingMode_;
    }

private:
    std::shared_ptr<pipeline::threading::ProducerConsumerThreadFilter> CreateThreadFilter(
        std::chrono::microseconds queueDuration) const;
    Filters CreateColorSpaceConversionFilters(pipeline::MediaProtocol output) const;
    Filters CreateEncodingFilters(pipeline::MediaProtocol input, pipeline::MediaProtocol output,
                                  const pipeline::PayloadIdentifier& ssrc) const;
    Filters CreateDecodingFilters(pipeline::MediaProtocol input,
                                  const std::unordered_set<pipeline::MediaProtocol>& outputs) const;

    const std::shared_ptr<const CodecFiltersFactory> codecFiltersFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>
        producerConsumerThreadFilterBuilderFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<const math::ThroughputCalculatorsFactory> throughputCalculatorsFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const boost::optional<std::chrono::microseconds> queueDurationOverride_;
    const HardwareAcceleratedDecodingMode hardwareAcceleratedDecodingMode_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
