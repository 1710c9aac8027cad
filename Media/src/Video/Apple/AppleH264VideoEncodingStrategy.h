#pragma once

#include <boost/optional.hpp>

#include <cstddef>
#include <memory>
#include <vector>

namespace tavrin {
namespace environment {
class IDeviceInfoProvider;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class Buffer;
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
class IPayloadToNativeFrameConverterStrategy;
namespace platform {
namespace apple {
class SampleBuffer;
}  // namespace apple
}  // namespace platform
namespace video {
namespace apple {

// Encodes raw video with the platform's compression session into H.264 payloads, one per NAL unit.
class AppleH264VideoEncodingStrategy final : public std::enable_shared_from_this<AppleH264VideoEncodingStrategy> {
public:
    AppleH264VideoEncodingStrategy(
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
        const std::shared_ptr<const environment::IDeviceInfoProvider>& deviceInfoProvider,
        const std::shared_ptr<const IPayloadToNativeFrameConverterStrategy>& payloadToNativeFrameConverter,
        const std::shared_ptr<logging::Logger>& logger);

    // The NAL units of an encoded sample (4-byte big-endian length before each), each copied into a
    // buffer of its own; on a fault, those read before it.
    std::vector<std::shared_ptr<memory::Buffer>> GetNalUnitsFromSampleBuffer(
        const platform::apple::SampleBuffer* sampleBuffer) const;
    // A copy of the parameter set at index (0: SPS, 1: PPS) of the sample's format description.
    boost::optional<std::shared_ptr<memory::Buffer>> TryGetParameterSetAtIndexFromSampleBuffer(
        const platform::apple::SampleBuffer* sampleBuffer, size_t index) const;

private:
    std::shared_ptr<memory::Buffer> CopyIntoNewBuffer(const uint8_t* data, size_t size) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const environment::IDeviceInfoProvider> deviceInfoProvider_;
    const std::shared_ptr<const IPayloadToNativeFrameConverterStrategy> payloadToNativeFrameConverter_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace apple
}  // namespace video
}  // namespace media
}  // namespace tavrin
