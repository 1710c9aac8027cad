#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"
#include "Protocol/Rtp/Fec/FecOptions.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <memory>
#include <unordered_map>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {

// Makes the filters that mark the fragments of video payloads.
class IFragmentMarkerGeneratorFilterFactory {
public:
    virtual ~IFragmentMarkerGeneratorFilterFactory() = default;

    // A filter for one RTP stream, whose payload types carry the given protocols; FEC packets of
    // the options' types pass it unmarked.
    virtual std::shared_ptr<pipeline::ISharedPayloadFilter> CreateFragmentMarkerGeneratorFilter(
        const std::unordered_map<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol>& payloadTypes,
        const boost::optional<protocol::rtp::fec::FecOptions>& fecOptions,
        const std::shared_ptr<logging::Logger>& logger) const = 0;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
