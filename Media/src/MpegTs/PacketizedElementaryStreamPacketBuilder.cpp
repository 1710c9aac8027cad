#include "Media/MpegTs/PacketizedElementaryStreamPacketBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

// ISO/IEC 13818-1 table 2-22: audio streams 110x xxxx, video streams 1110 xxxx.
constexpr bool IsPesBuilderAudioStreamId(uint8_t id) {
    return (id & 0xE0) == 0xC0;
}
constexpr bool IsPesBuilderVideoStreamId(uint8_t id) {
    return (id & 0xF0) == 0xE0;
}

// The optional header's flags bytes and the PTS counted by PES_packet_length with the payload.
constexpr size_t kPesBuilderLengthOverhead = 3 + 5;
constexpr size_t kPesBuilderMaximalPacketLength = 0xFFFF;
// Marker bits 10, nothing else set.
constexpr uint8_t kPesBuilderOptionalHeaderFlags = 0x80;
// PTS_DTS_flags 10 (PTS only), no other flag.
constexpr uint8_t kPesBuilderOnlyPtsFlags = 0x80;
constexpr uint8_t kPesBuilderHeaderDataLength = 5;

}  // namespace

void PacketizedElementaryStreamPacketBuilder::CheckFields() const {
    TAVRIN_CHECK(streamId_, "streamId_ needs to be set");
    TAVRIN_CHECK(IsPesBuilderAudioStreamId(*streamId_) || IsPesBuilderVideoStreamId(*streamId_),
                 "streamId_ should be valid audio or video stream id");
}

parsing::pes::Packet PacketizedElementaryStreamPacketBuilder::Build() const {
    CheckFields();
    parsing::pes::Packet packet;
    packet.streamId = *streamId_;
    const size_t payloadSize = payloadSize_.value_or(0);
    const bool fits = payloadSize <= kPesBuilderMaximalPacketLength - kPesBuilderLengthOverhead;
    packet.packetLength = IsPesBuilderVideoStreamId(*streamId_) || !fits
                              ? 0
                              : static_cast<uint16_t>(payloadSize + kPesBuilderLengthOverhead);
    packet.hasOptionalHeader = true;
    packet.optionalHeaderFlags = kPesBuilderOptionalHeaderFlags;
    packet.ptsDtsIndicatorAndFlags = kPesBuilderOnlyPtsFlags;
    packet.headerDataLength = kPesBuilderHeaderDataLength;
    packet.presentationTimestamp = presentationTimestamp_;
    return packet;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
