/*
 * Reads the five bytes of a PES time stamp as one 8-bit and two 16-bit parts, and accepts them
 * only if the delimiter bit of each part is valid. The buffer overloads come down to TryParseFrom,
 * which works on contiguous bytes. The parts are returned as read; turning them into a 90 kHz
 * value is left to the caller.
 */
#include "Media/MpegTs/Parsing/Pes/PresentationTimestampReader.h"

#include "MpegTs/Parsing/ContiguousBytes.h"

#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/InputDropCounter.h"

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {
namespace pes {

boost::optional<PresentationTimestamp> PresentationTimestampReader::TryParse(
    const std::shared_ptr<const memory::IBuffer>& buffer, size_t* position) {
    return TryParseAt(*buffer, 0, position);
}

boost::optional<PresentationTimestamp> PresentationTimestampReader::TryParseAt(const memory::IBuffer& buffer,
                                                                               size_t offset, size_t* position) {
    // An offset past the end counts as no bytes, where a plain subtraction would wrap round to a
    // huge size.
    const size_t size = buffer.GetSize() > offset ? buffer.GetSize() - offset : 0;
    // Only the time stamp's own bytes are taken; the size is the one that the messages give.
    uint8_t scratch[PresentationTimestamp::kSize];
    // When too few bytes are left, the scratch array only serves as a non-null pointer, so that
    // the true size reaches the message below. It is not read in that case.
    const uint8_t* bytes = size < PresentationTimestamp::kSize
                               ? scratch
                               : ContiguousBytes::Of(buffer, offset, PresentationTimestamp::kSize, scratch);
    // A null pointer is passed on with size 0, which makes the parse fail before any byte is read.
    return TryParseFrom(bytes, bytes != nullptr ? size : 0, position);
}

// The position is set only on success, so after a failure it still holds the caller's value.
boost::optional<PresentationTimestamp> PresentationTimestampReader::TryParseFrom(const uint8_t* bytes, size_t size,
                                                                                 size_t* position) {
    if (size < PresentationTimestamp::kSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << size << "] isn't big enough for a presentation timestamp ["
                             << PresentationTimestamp::kSize << "]";
        return boost::none;
    }
    PresentationTimestamp timestamp;
    timestamp.firstBits.value = bytes[0];
    timestamp.secondAndThirdBits.value = memory::NetworkByteOrder::Read<uint16_t>(bytes + 1);
    timestamp.fourthAndFifthBits.value = memory::NetworkByteOrder::Read<uint16_t>(bytes + 3);
    if (!IsValidDelimiterBit(timestamp.firstBits) || !IsValidDelimiterBit(timestamp.secondAndThirdBits) ||
        !IsValidDelimiterBit(timestamp.fourthAndFifthBits)) {
        return boost::none;
    }
    *position = PresentationTimestamp::kSize;
    return timestamp;
}

void PresentationTimestampReader::LogWrongDelimiterBit(int bit) {
    TAVRIN_DROP_DETAIL() << "Wrong delimiter bit [" << bit << "] should be [" << 1 << "]";
}

}  // namespace pes
}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
