#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Protocol/Sdp/PayloadTypeStruct.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <unordered_map>
#include <utility>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
class Sdp;
class SdpBuilder;
class SdpBuilderFactory;
class SdpLineFactory;
}  // namespace sdp
}  // namespace protocol
namespace media {
namespace stream {
namespace transcoder {

// Gives the one media section of a transcoder's description the formats of its output: rtpmap
// lines (name, payload type, clock rate, no channel count) and a media line listing only their
// payload types, in order. Every other line stays.
class TranscoderSdpRewriter {
public:
    using Format = std::pair<protocol::sdp::SdpRtpPayloadType, pipeline::MediaProtocol>;
    using Table = std::unordered_map<pipeline::MediaProtocol, protocol::sdp::PayloadTypeStruct>;

    // The protocol's row in the first table that has one.
    static boost::optional<protocol::sdp::PayloadTypeStruct> TryGetRow(std::initializer_list<const Table*> tables,
                                                                       pipeline::MediaProtocol protocol);

    TranscoderSdpRewriter(const std::shared_ptr<protocol::sdp::SdpBuilderFactory>& builderFactory,
                          const std::shared_ptr<protocol::sdp::SdpLineFactory>& lineFactory,
                          const std::shared_ptr<protocol::sdp::Sdp>& sdp);

    size_t GetMediaSectionCount() const;
    // False when the description cannot be built.
    bool TryRewrite(const std::vector<Format>& formats, uint32_t clockRate,
                    std::shared_ptr<protocol::sdp::Sdp>* result) const;

private:
    const std::shared_ptr<protocol::sdp::SdpLineFactory> lineFactory_;
    const std::shared_ptr<protocol::sdp::SdpBuilder> builder_;
};

}  // namespace transcoder
}  // namespace stream
}  // namespace media
}  // namespace tavrin
