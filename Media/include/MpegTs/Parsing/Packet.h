#pragma once

#include "Media/MpegTs/PacketType.h"
#include "Media/MpegTs/Parsing/AdaptationField.h"
#include "Media/MpegTs/Parsing/PacketHeader.h"
#include "Media/MpegTs/Parsing/PayloadView.h"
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

// One transport packet, as read or to be written. A PSI packet holds its one section. An elementary
// stream packet read holds its payload as a view of the packet (possibly empty): the bytes after the
// PES header when the packet starts a PES packet, else every byte after the header and the adaptation
// field. A packet to be written holds the buffers it carries in payloads.
struct Packet {
    // Kept inline, so that a packet of one payload allocates no list.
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
    boost::optional<PayloadView> payload;
    // Where the bytes after every header start in an elementary stream packet, for readers that take
    // them from the packet without a slice.
    size_t payloadOffset = 0;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
