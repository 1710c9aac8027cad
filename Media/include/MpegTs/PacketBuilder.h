#pragma once

#include "Media/MpegTs/PacketType.h"
#include "Media/MpegTs/Parsing/AdaptationField.h"
#include "Media/MpegTs/Parsing/Packet.h"
#include "Media/MpegTs/Parsing/PacketHeader.h"
#include "Media/MpegTs/Parsing/Pes/Packet.h"
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformation.h"

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {
namespace mpegts {

// Assembles one transport packet record from its header and either a PSI section or an adaptation field,
// a PES header and payload buffers (shared, not copied). Without a packet type, the PID decides: the PIDs
// that always carry PSI, the null PID, or PSI when a section is set. Build moves the lists out, so a
// builder serves one Build.
class PacketBuilder final {
public:
    PacketBuilder& WithHeader(const parsing::PacketHeader& value) {
        header_ = value;
        return *this;
    }
    PacketBuilder& WithProgramSpecificInformation(parsing::psi::ProgramSpecificInformation value) {
        programSpecificInformation_ = std::move(value);
        return *this;
    }
    PacketBuilder& WithAdaptationField(const parsing::AdaptationField& value) {
        adaptationField_ = value;
        return *this;
    }
    PacketBuilder& WithPacketizedElementaryStreamPacket(const parsing::pes::Packet& value) {
        packetizedElementaryStreamPacket_ = value;
        return *this;
    }
    PacketBuilder& WithPacketType(PacketType value) {
        packetType_ = value;
        return *this;
    }
    PacketBuilder& AddPayload(std::shared_ptr<const memory::IBuffer> payload) {
        payloads_.push_back(std::move(payload));
        return *this;
    }

    // The bytes of the 188 not yet taken by header, adaptation field, PES header and payloads. Throws
    // TavrinException when they take more.
    size_t GetPacketFreeCapacity() const;
    // Throws TavrinException without a header, for a PID of no known type, a PSI packet without a section
    // and an elementary stream packet without payload.
    parsing::Packet Build();

private:
    boost::optional<parsing::PacketHeader> header_;
    boost::optional<parsing::psi::ProgramSpecificInformation> programSpecificInformation_;
    boost::optional<parsing::AdaptationField> adaptationField_;
    boost::optional<parsing::pes::Packet> packetizedElementaryStreamPacket_;
    std::vector<std::shared_ptr<const memory::IBuffer>> payloads_;
    boost::optional<PacketType> packetType_;
};

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
