/*
 * Assembles the parts set on the builder into one MPEG-TS packet structure, and tells how many of
 * the 188 bytes they leave free. A caller can ask for the free capacity while adding parts and
 * then call Build. Build settles the packet type, deriving it from the packet id when none was
 * given, and fills in the fields that type carries. Payloads and program-specific information are
 * moved out, so they must be set again before another such Build.
 */
#include "Media/MpegTs/PacketBuilder.h"

#include "Media/MpegTs/AdaptationFieldHelper.h"

#include "Common/System/Checks.h"

#include <iterator>

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

constexpr size_t kPacketBuilderPacketSize = 188;
constexpr size_t kPacketBuilderHeaderSize = 4;
constexpr size_t kPacketBuilderPcrSize = 6;
constexpr size_t kPacketBuilderPesHeaderSize = 6;
constexpr size_t kPacketBuilderPesOptionalHeaderSize = 3;
constexpr size_t kPacketBuilderPresentationTimestampSize = 5;
constexpr uint16_t kPacketBuilderNullPacketId = 0x1FFF;

// Ids that count as PSI by themselves; Build needs more than the id to settle the others, apart
// from the null id.
bool IsPacketBuilderPsiPacketId(uint16_t packetId) {
    return packetId <= 0x0003 || packetId == 0x0011;
}

}  // namespace

// Adds up the serialized size of the header, adaptation field, PES header and payloads. A PCR
// without stuffing plus a PES header with a timestamp gives 4 + (2 + 6) + (6 + 3 + 5) = 26, which
// leaves 162 bytes.
size_t PacketBuilder::GetPacketFreeCapacity() const {
    size_t total = kPacketBuilderHeaderSize;
    if (adaptationField_) {
        // A field of length 0 is its length byte alone; otherwise the length and flags bytes come
        // before the PCR and the stuffing.
        total +=
            adaptationField_->header.adaptationFieldLength == 0
                ? 1
                : 2 + (AdaptationFieldHelper::HasProgramClockReference(*adaptationField_) ? kPacketBuilderPcrSize : 0) +
                      adaptationField_->stuffingBytesCount;
    }
    if (packetizedElementaryStreamPacket_) {
        total += kPacketBuilderPesHeaderSize;
        if (packetizedElementaryStreamPacket_->hasOptionalHeader) {
            total += kPacketBuilderPesOptionalHeaderSize;
        }
        if (packetizedElementaryStreamPacket_->presentationTimestamp) {
            total += kPacketBuilderPresentationTimestampSize;
        }
    }
    for (const auto& payload : payloads_) {
        total += payload->GetSize();
    }
    // Has to precede the subtraction, which is unsigned and would wrap to a huge capacity.
    TAVRIN_CHECK(total <= kPacketBuilderPacketSize, "The current calculated packet size ["
                                                        << total << "] more than MPEG-TS packet size ["
                                                        << kPacketBuilderPacketSize << "]");
    return kPacketBuilderPacketSize - total;
}

parsing::Packet PacketBuilder::Build() {
    TAVRIN_CHECK(header_, "header_ needs to be set.");
    if (!packetType_) {
        const uint16_t packetId = header_->packetId;
        if (IsPacketBuilderPsiPacketId(packetId)) {
            packetType_ = PacketType::kProgramSpecificInformation;
        } else if (packetId == kPacketBuilderNullPacketId) {
            packetType_ = PacketType::kNull;
        } else {
            // An id outside the fixed ones, such as that of a PMT, passes for PSI only when a
            // section is set. An elementary stream packet therefore needs its type set explicitly.
            TAVRIN_CHECK(programSpecificInformation_, "Unable to get packetType from packetId [" << packetId << "].");
            packetType_ = PacketType::kProgramSpecificInformation;
        }
    }
    parsing::Packet packet;
    packet.packetType = *packetType_;
    packet.header = *header_;
    switch (*packetType_) {
        case PacketType::kNull:
            break;
        case PacketType::kProgramSpecificInformation:
            TAVRIN_CHECK(programSpecificInformation_, "programSpecificInformation_ needs to be set.");
            packet.programSpecificInformation = std::move(programSpecificInformation_);
            // A moved-from optional still counts as set, so it is cleared to make the check above
            // catch a second Build without new information.
            programSpecificInformation_ = boost::none;
            break;
        default:
            // The elementary stream packet, and a type no table knows, which the writer writes as its header.
            TAVRIN_CHECK(!payloads_.empty(), "payloads_ must not be empty.");
            // Copied, unlike the payloads, so both stay in the builder for a following packet.
            packet.adaptationField = adaptationField_;
            packet.packetizedElementaryStreamPacket = packetizedElementaryStreamPacket_;
            packet.payloads.emplace(std::make_move_iterator(payloads_.begin()),
                                    std::make_move_iterator(payloads_.end()));
            payloads_.clear();
            break;
    }
    return packet;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
