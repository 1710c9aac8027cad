#pragma once

#include "Pipeline/PayloadFlows.h"
#include "Protocol/Sdp/SdpRtpPayloadType.h"

#include <cstdint>
#include <memory>
#include <unordered_set>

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
namespace protocol {
namespace sdp {
class SdpMedia;
}  // namespace sdp
namespace rtp {

// The RTP stages that protect a stream made in this process, for callers outside this module. The
// header-extension stages write under the ids of the section's extension map (the system's own ids
// for extensions it does not map); they need payloads whose data is a Buffer2.
class FecChainFilterFactory {
public:
    // Writes each encoded media packet's 64-bit sequence number into its "ori-seq" element.
    static std::shared_ptr<pipeline::ISharedPayloadFilter> CreateSequenceNumberToHeaderExtensionFilter(
        const std::unordered_set<sdp::SdpRtpPayloadType>& encodedMediaPayloadTypes,
        const std::shared_ptr<sdp::SdpMedia>& media, const std::shared_ptr<const memory::BufferFactory>& bufferFactory);
    // Stamps each RTP packet with the time it passes, in the absolute-send-time element.
    static std::shared_ptr<pipeline::ISharedPayloadFilter> CreateAbsoluteSendTimeStampingFilter(
        const std::shared_ptr<sdp::SdpMedia>& media,
        const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<logging::Logger>& logger);
    // Wraps media packets in RED and adds ULPFEC packets (RFC 5109) over them, as the origin of the
    // protection.
    static std::shared_ptr<pipeline::ISharedPayloadFilter> CreateFecEncoderFilter(
        double redundancyRatio, uint64_t minimumPayloadsToEncode, uint64_t minimumFramesToEncode,
        const sdp::SdpRtpPayloadType& redPayloadType, const sdp::SdpRtpPayloadType& ulpFecPayloadType,
        const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
        const std::shared_ptr<logging::Logger>& logger);
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
