#pragma once

#include "Media/IFragmentAnalyzer.h"

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/Fec/FecOptions.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <map>
#include <memory>
#include <unordered_map>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Marks each coded-video RTP packet as the first fragment of a frame (2, or 6 for a key frame), the
// last (1), both or neither, reading the codec's payload format once so that later stages need not.
// Other payloads, FEC packets and packets it cannot read go on unchanged; packets without an RTP
// payload are dropped.
class FragmentMarkerGeneratorFilter final : public pipeline::ISharedPayloadFilter {
public:
    using PayloadTypes = std::unordered_map<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol>;
    using FragmentAnalyzers = std::map<pipeline::MediaProtocol, std::shared_ptr<const IFragmentAnalyzer>>;

    static constexpr uint8_t kLastFragment = 1;
    static constexpr uint8_t kFirstFragment = 2;
    static constexpr uint8_t kFirstFragmentOfKeyFrame = 6;

    FragmentMarkerGeneratorFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                  const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                  const PayloadTypes& payloadTypes,
                                  const std::shared_ptr<const FragmentAnalyzers>& fragmentAnalyzers,
                                  const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions,
                                  const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    const std::shared_ptr<const FragmentAnalyzers>& GetFragmentAnalyzers() const { return fragmentAnalyzers_; }

private:
    bool IsFecPacket(const pipeline::Payload& payload) const;
    const IFragmentAnalyzer* FindAnalyzer(protocol::sdp::SdpRtpPayloadType type) const;

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::map<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol> payloadTypes_;
    const std::shared_ptr<const FragmentAnalyzers> fragmentAnalyzers_;
    const boost::optional<protocol::rtp::fec::FecOptions> fecOptions_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
