#pragma once

#include "Media/MpegTs/Parsing/Pes/Packet.h"

#include <cstddef>
#include <cstdint>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Builds the header of a PES packet of an audio (0xC0-0xDF) or video (0xE0-0xEF) stream with its
// optional header and a PTS only (header data length 5). PES_packet_length counts the payload and the
// 8 header bytes after it; it is 0 for video and whenever that sum does not fit 16 bits.
class PacketizedElementaryStreamPacketBuilder final {
public:
    PacketizedElementaryStreamPacketBuilder& WithStreamId(uint8_t value) {
        streamId_ = value;
        return *this;
    }
    PacketizedElementaryStreamPacketBuilder& WithPayloadSize(size_t value) {
        payloadSize_ = value;
        return *this;
    }
    PacketizedElementaryStreamPacketBuilder& WithPresentationTimestamp(uint64_t value) {
        presentationTimestamp_ = value;
        return *this;
    }

    // Throws TavrinException for a missing stream id or one of neither an audio nor a video stream.
    void CheckFields() const;
    parsing::pes::Packet Build() const;

private:
    boost::optional<uint8_t> streamId_;
    boost::optional<size_t> payloadSize_;
    boost::optional<uint64_t> presentationTimestamp_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
