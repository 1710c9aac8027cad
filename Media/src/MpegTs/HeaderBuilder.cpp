/*
 * Assembles an MPEG-TS packet header from the values set on the builder, after checking that the
 * required ones are present.
 */
#include "Media/MpegTs/HeaderBuilder.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace media {
namespace mpegts {

namespace {

constexpr uint8_t kHeaderBuilderSyncByte = 0x47;
constexpr uint16_t kHeaderBuilderNullPacketId = 0x1FFF;
constexpr uint8_t kHeaderBuilderAdaptationFieldAndPayload = 3;
constexpr uint8_t kHeaderBuilderPayloadOnly = 1;

// PAT, CAT, TSDT, IPMP control information and SDT/BAT (ISO/IEC 13818-1 table 2-3).
bool HasHeaderBuilderFixedAssignment(uint16_t packetId) {
    return packetId <= 0x0003 || packetId == 0x0011 || packetId == kHeaderBuilderNullPacketId;
}

}  // namespace

// A PID with a fixed assignment can do without a type, because Build then derives the start
// indicator from the PID.
void HeaderBuilder::CheckFields() const {
    TAVRIN_CHECK(continuityCounter_, "continuityCounter_ needs to be set.");
    TAVRIN_CHECK(packetId_, "packetId_ needs to be set.");
    if (HasHeaderBuilderFixedAssignment(*packetId_)) {
        return;
    }
    TAVRIN_CHECK(packetType_, "packetType_ needs to be set for PIDs without a fixed assignment.");
}

parsing::PacketHeader HeaderBuilder::Build() const {
    CheckFields();
    parsing::PacketHeader header;
    header.syncByte = kHeaderBuilderSyncByte;
    header.transportErrorIndicator = false;
    // Without a type, a PID with a fixed assignment other than the null PID carries PSI.
    const bool psi = packetType_ ? *packetType_ == PacketType::kProgramSpecificInformation
                                 : *packetId_ != kHeaderBuilderNullPacketId;
    // An explicit value wins. Otherwise a PSI packet is marked as a start, and a null or
    // elementary stream packet is not.
    header.payloadUnitStartIndicator = payloadUnitStartIndicator_ ? *payloadUnitStartIndicator_ : psi;
    header.transportPriority = false;
    // Keeps the 13 bits the field can hold, so 0x2100 becomes 0x0100. CheckFields has tested the
    // value before this cut.
    header.packetId = static_cast<uint16_t>(*packetId_ & 0x1FFF);
    header.transportScramblingControl = 0;
    header.adaptationFieldControl =
        adaptationFieldPresent_ ? kHeaderBuilderAdaptationFieldAndPayload : kHeaderBuilderPayloadOnly;
    // The counter wraps within 4 bits: 16 becomes 0.
    header.continuityCounter = static_cast<uint8_t>(*continuityCounter_ & 0xF);
    return header;
}

}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
