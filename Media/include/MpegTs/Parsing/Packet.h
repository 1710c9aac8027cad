#pragma once

#include "Media/MpegTs/PacketType.h"
#include "Media/MpegTs/Parsing/AdaptationField.h"
#include "Media/MpegTs/Parsing/PacketHeader.h"
#include "Media/MpegTs/Parsing/Pes/Packet.h"
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformation.h"

#include "Common/Memory/IBuffer.h"

#include <memory>
#include <vector>

#include <boost/container/small_vector.hpp>
#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

// One transport packet as read. A PSI packet holds its one section; an elementary stream packet holds
// one payload buffer (possibly empty), a slice of the packet: the bytes after the PES header when the
// packet starts a PES packet, else every byte after the header and the adaptation field.
struct Packet {
    // A packet read holds one payload: kept inline, so that reading allocates no list per packet.
    using Payloads = boost::container::small_vector<std::shared_ptr<const memory::IBuffer>, 1>;

    // Every member starts as its initializer says: a packet read per 188 bytes is not zeroed whole first,
    // as a value-initialized one without a constructor of its own would be.
    Packet() {}

    PacketType packetType = PacketType::kElementaryStream;
    PacketHeader header;
    boost::optional<psi::ProgramSpecificInformation> programSpecificInformation;
    boost::optional<AdaptationField> adaptationField;
    // The PES header of an elementary stream packet that starts a PES packet.
    boost::optional<pes::Packet> packetizedElementaryStreamPacket;
    boost::optional<Payloads> payloads;
    // Where the bytes after every header start in an elementary stream packet, for readers that take
    // them from the packet without a slice.
    size_t payloadOffset = 0;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
