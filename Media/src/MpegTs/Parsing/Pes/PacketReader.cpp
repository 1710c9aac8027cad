#include "Media/MpegTs/Parsing/Pes/PacketReader.h"

#include "Media/MpegTs/Parsing/Pes/PresentationTimestampReader.h"
#include "Media/MpegTs/PresentationTimestampHelper.h"
#include "MpegTs/Parsing/ContiguousBytes.h"

#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

#include <algorithm>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

namespace {

constexpr size_t kFixedHeaderSize = 6;     // start code prefix, stream id, packet length
constexpr size_t kOptionalHeaderSize = 3;  // two flags bytes, header data length
constexpr size_t kTimestampSize = PresentationTimestamp::kSize;
// The fixed and optional headers with the most header data that its length byte can give.
constexpr size_t kMaxHeaderSize = kFixedHeaderSize + kOptionalHeaderSize + 0xFF;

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

}  // namespace

boost::optional<Packet> PacketReader::TryParse(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* position,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) {
    return TryParseAt(*buffer, 0, position, rolloverCounter);
}

boost::optional<Packet> PacketReader::TryParseAt(
    const memory::IBuffer& buffer, size_t offset, size_t* position,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) {
    const size_t size = buffer.GetSize() > offset ? buffer.GetSize() - offset : 0;
    // No header is longer than kMaxHeaderSize, so the bytes after it are not taken; a size cut there gives
    // the same answers and messages, which name sizes only below it.
    const size_t taken = std::min(size, kMaxHeaderSize);
    uint8_t scratch[kMaxHeaderSize];
    const uint8_t* bytes = taken == 0 ? scratch : ContiguousBytes::Of(buffer, offset, taken, scratch);
    // None only where the buffer's pieces hold fewer bytes than its size says: nothing to read then.
    return TryParseFrom(bytes, bytes != nullptr ? taken : 0, position, rolloverCounter);
}

boost::optional<Packet> PacketReader::TryParseFrom(
    const uint8_t* bytes, size_t size, size_t* position,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) {
    if (size < kFixedHeaderSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size
                             << "] isn't big enough for a packetized elementary stream "
                                "header ["
                             << kFixedHeaderSize << "]";
        return boost::none;
    }
    const uint8_t expected[] = {0, 0, 1};
    const char* names[] = {"first", "second", "third"};
    for (size_t i = 0; i < 3; ++i) {
        if (bytes[i] != expected[i]) {
            TAVRIN_DROP_DETAIL() << "Packetized elementary stream header start code " << names[i] << " byte ["
                                 << static_cast<int>(bytes[i]) << "] isn't valid, should be ["
                                 << static_cast<int>(expected[i]) << "]";
            return boost::none;
        }
    }
    Packet packet;
    packet.streamId = bytes[3];
    packet.packetLength = memory::NetworkByteOrder::Read<uint16_t>(bytes + 4);
    if (!HasOptionalHeader(packet.streamId)) {
        *position = kFixedHeaderSize;
        return packet;
    }
    if (size < kFixedHeaderSize + kOptionalHeaderSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size - kFixedHeaderSize
                             << "] isn't big enough for an optional packetized elementary stream header ["
                             << kOptionalHeaderSize << "]";
        return boost::none;
    }
    packet.hasOptionalHeader = true;
    packet.optionalHeaderFlags = bytes[6];
    packet.ptsDtsIndicatorAndFlags = bytes[7];
    packet.headerDataLength = bytes[8];
    const int markerBits = packet.optionalHeaderFlags >> 6;
    if (markerBits != 2) {
        TAVRIN_DROP_DETAIL() << "Wrong marker bits [" << markerBits << "] should be [" << 2 << "]";
        return boost::none;
    }
    const PtsDtsIndicator indicator = packet.GetPtsDtsIndicator();
    if (indicator == PtsDtsIndicator::kForbidden) {
        TAVRIN_DROP_DETAIL() << "Unexpected presentation/decoder timestamp indicator [" << indicator << "]";
        return boost::none;
    }
    const bool hasPts = indicator == PtsDtsIndicator::kOnlyPts || indicator == PtsDtsIndicator::kPtsAndDts;
    // The elementary stream bytes begin after the header data, whatever its optional fields.
    const size_t headerSize = kFixedHeaderSize + kOptionalHeaderSize + packet.headerDataLength;
    if (headerSize > size || (hasPts && packet.headerDataLength < kTimestampSize)) {
        TAVRIN_DROP_DETAIL() << "PES header of [" << headerSize << "] bytes runs past [" << size
                             << "] or has no room for its time stamp";
        return boost::none;
    }
    if (hasPts) {
        size_t read = 0;
        const boost::optional<PresentationTimestamp> pts = PresentationTimestampReader::TryParseFrom(
            bytes + kFixedHeaderSize + kOptionalHeaderSize, size - kFixedHeaderSize - kOptionalHeaderSize, &read);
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
