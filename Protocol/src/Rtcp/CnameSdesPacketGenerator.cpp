/*
 * Copies the media section's cname into a buffer once, at construction, and wraps that buffer in a
 * new source description packet on each call. A cname that changes in the media section later does
 * not reach the packets.
 */
#include "Rtcp/CnameSdesPacketGenerator.h"

#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionChunkBuilder.h"
#include "Protocol/Rtcp/Parsing/RtcpSourceDescriptionPacketBuilder.h"
#include "Protocol/Sdp/SdpAccessHelper.h"

#include <cstring>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace {

memory::Buffer2 MakeCnameBuffer(const std::string& cname, const memory::BufferFactory& factory) {
    memory::Buffer2 buffer =
        factory.CreateBuffer2ForOverwrite(cname.size(), factory.CalculateBufferCapacity(cname.size()));
    // An empty cname gives a buffer of size zero; the copy is skipped, so fragment 0 is not asked
    // for.
    if (!cname.empty()) {
        std::memcpy(buffer.GetFragment(0).GetBytes(), cname.data(), cname.size());
    }
    return buffer;
}

}  // namespace

CnameSdesPacketGenerator::CnameSdesPacketGenerator(const std::shared_ptr<sdp::SdpMedia>& media,
                                                   const std::shared_ptr<memory::BufferFactory>& bufferFactory)
    : cname_(MakeCnameBuffer(sdp::SdpAccessHelper::GetCname(media), *bufferFactory)) {}

// The chunk names the SSRC passed in, not one taken from the media section. The result is true
// whenever the call returns.
bool CnameSdesPacketGenerator::TryGenerateCnameSdesPacket(
    const rtp::parsing::RtpSsrc& ssrc, std::shared_ptr<parsing::RtcpSourceDescriptionPacket>* packet) {
    const auto chunk = parsing::RtcpSourceDescriptionChunkBuilder(ssrc).AddCnameDescriptionItem(cname_).Build();
    *packet = parsing::RtcpSourceDescriptionPacketBuilder().AddSourceDescriptionChunk(chunk).Build();
    return true;
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
