#include "Media/MpegTs/Parsing/Pes/PacketReader.h"

#include "Media/MpegTs/PresentationTimestampHelper.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

namespace {

constexpr size_t kFixedHeaderSize = 6;     // start code prefix, stream id, packet length
constexpr size_t kOptionalHeaderSize = 3;  // two flags bytes, header data length
constexpr size_t kTimestampSize = 5;
constexpr uint8_t kOnlyPts = 2;
constexpr uint8_t kForbidden = 1;

// ISO/IEC 13818-1 2.4.3.7: the stream ids whose PES packets have no optional header.
bool HasOptionalHeader(uint8_t streamId) {
    switch (streamId) {
        case 0xBC:  // program stream map
        case 0xBE:  // padding stream
        case 0xBF:  // private stream 2
        case 0xF0:  // ECM
        case 0xF1:  // EMM
        case 0xF2:  // DSM-CC
        case 0xF8:  // H.222.1 type E
        case 0xFF:  // program stream directory
            return false;
        default:
            return true;
    }
}

// The 33-bit value of a 5-byte time stamp whose three marker bits are set (2.4.3.7).
boost::optional<uint64_t> TryReadTimestamp(const memory::IBuffer& buffer, size_t offset) {
    const uint8_t first = buffer.GetUInt8(offset);
    const uint16_t second = buffer.GetUInt16(offset + 1);
    const uint16_t third = buffer.GetUInt16(offset + 3);
    if ((first & 1) == 0 || (second & 1) == 0 || (third & 1) == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Wrong delimiter bit [" << 0 << "] should be [" << 1 << "]");
        return boost::none;
    }
    return (uint64_t{(first >> 1) & 0x7u} << 30) | (uint64_t{second >> 1} << 15) | (third >> 1);
}

}  // namespace

boost::optional<Packet> PacketReader::TryParse(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* position,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) {
    const size_t size = buffer->GetSize();
    if (size < kFixedHeaderSize) {
        TAVRIN_DEBUG_ASSERT(false, "Incoming buffer size [" << size
                                                            << "] isn't big enough for a packetized elementary stream "
                                                               "header ["
                                                            << kFixedHeaderSize << "]");
        return boost::none;
    }
    const uint8_t expected[] = {0, 0, 1};
    const char* names[] = {"first", "second", "third"};
    for (size_t i = 0; i < 3; ++i) {
        if (buffer->GetUInt8(i) != expected[i]) {
            TAVRIN_DEBUG_ASSERT(false, "Packetized elementary stream header start code "
                                           << names[i] << " byte [" << static_cast<int>(buffer->GetUInt8(i))
                                           << "] isn't valid, should be [" << static_cast<int>(expected[i]) << "]");
            return boost::none;
        }
    }
    Packet packet;
    packet.streamId = buffer->GetUInt8(3);
    packet.packetLength = buffer->GetUInt16(4);
    if (!HasOptionalHeader(packet.streamId)) {
        *position = kFixedHeaderSize;
        return packet;
    }
    if (size < kFixedHeaderSize + kOptionalHeaderSize) {
        TAVRIN_DEBUG_ASSERT(false, "Incoming buffer size ["
                                       << size - kFixedHeaderSize
                                       << "] isn't big enough for an optional packetized elementary stream header ["
                                       << kOptionalHeaderSize << "]");
        return boost::none;
    }
    packet.hasOptionalHeader = true;
    packet.optionalHeaderFlags = buffer->GetUInt8(6);
    packet.ptsDtsIndicatorAndFlags = buffer->GetUInt8(7);
    packet.headerDataLength = buffer->GetUInt8(8);
    const int markerBits = packet.optionalHeaderFlags >> 6;
    if (markerBits != 2) {
        TAVRIN_DEBUG_ASSERT(false, "Wrong marker bits [" << markerBits << "] should be [" << 2 << "]");
        return boost::none;
    }
    const uint8_t indicator = packet.ptsDtsIndicatorAndFlags >> 6;
    if (indicator == kForbidden) {
        TAVRIN_DEBUG_ASSERT(false, "Unexpected presentation/decoder timestamp indicator [kForbidden]");
        return boost::none;
    }
    // The elementary stream bytes begin after the header data, whatever its optional fields.
    const size_t headerSize = kFixedHeaderSize + kOptionalHeaderSize + packet.headerDataLength;
    if (headerSize > size || (indicator >= kOnlyPts && packet.headerDataLength < kTimestampSize)) {
        TAVRIN_DEBUG_ASSERT(false, "PES header of [" << headerSize << "] bytes runs past [" << size
                                                     << "] or has no room for its time stamp");
        return boost::none;
    }
    if (indicator >= kOnlyPts) {
        const boost::optional<uint64_t> pts = TryReadTimestamp(*buffer, kFixedHeaderSize + kOptionalHeaderSize);
        if (!pts) {
            return boost::none;
        }
        packet.presentationTimestamp = PresentationTimestampHelper::ConvertTo90kHzRtpTimeStamp(*pts, rolloverCounter);
    }
    *position = headerSize;
    return packet;
}

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
