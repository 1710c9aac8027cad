#pragma once

#include "Media/Video/IFragmentMarkerGeneratorFilterFactory.h"

#include <memory>

namespace tavrin {
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {
class H264EmulationPreventionByteSkippingBitDecoder;
class IVideoPayloadFragmentationStrategy;

// Makes the filters that mark the fragments of video payloads, each with analyzers of its own for
// VP8, VP9 and H.264 over the factory's shared bit decoder and fragmentation strategies.
class FragmentMarkerGeneratorFilterFactory final : public IFragmentMarkerGeneratorFilterFactory {
public:
    FragmentMarkerGeneratorFilterFactory(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                         const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory);
    ~FragmentMarkerGeneratorFilterFactory() override;

    std::shared_ptr<pipeline::ISharedPayloadFilter> CreateFragmentMarkerGeneratorFilter(
        const std::unordered_map<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol>& payloadTypes,
        const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions,
        const std::shared_ptr<logging::Logger>& logger) const override;

    const std::shared_ptr<const memory::BufferFactory>& GetBufferFactory() const { return bufferFactory_; }
    const std::shared_ptr<pipeline::PayloadFactory>& GetPayloadFactory() const { return payloadFactory_; }

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<H264EmulationPreventionByteSkippingBitDecoder> bitDecoder_;
    const std::shared_ptr<const IVideoPayloadFragmentationStrategy> vp8FragmentationStrategy_;
    const std::shared_ptr<const IVideoPayloadFragmentationStrategy> vp9FragmentationStrategy_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
