/*
 * Parses one transport packet from a buffer into a packet structure, or gives none when it is
 * refused, null or of an unknown id. The public methods differ in where the packet type comes from
 * and how the payload is held; all lead to TryParseWithType. That checks the size, reads the
 * header, finds the type, reads the adaptation field and then the PSI section or PES header. With
 * a tracker, sections read here are fed back to it and it is asked for the type of later packets,
 * so packets should come in stream order. Refusals are counted by cause.
 */
#include "Media/MpegTs/Parsing/PacketReader.h"

#include "Media/MpegTs/IPsiTracker.h"
#include "Media/MpegTs/Parsing/Pes/PacketReader.h"
#include "Media/MpegTs/Parsing/Psi/ProgramSpecificInformationReader.h"
#include "Media/MpegTs/PsiTracker.h"
#include "MpegTs/Parsing/ContiguousBytes.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/Memory/NetworkByteOrder.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

#include <algorithm>
#include <chrono>
#include <sstream>
#include <string>

namespace tavrin {
namespace media {
namespace mpegts {
namespace parsing {

namespace {

// Transport packets refused, by what was wrong with them.
system::InputDropCounter mpegTsPacketSizeDrops("mpegts-packet-size");
system::InputDropCounter mpegTsSyncByteDrops("mpegts-sync-byte");
system::InputDropCounter mpegTsHeaderDrops("mpegts-header");
system::InputDropCounter mpegTsAdaptationFieldDrops("mpegts-adaptation-field");
system::InputDropCounter mpegTsPesHeaderDrops("mpegts-pes-header");
system::InputDropCounter mpegTsPsiDrops("mpegts-psi");
system::InputDropCounter mpegTsUnknownPidDrops("mpegts-unknown-pid");

constexpr uint16_t kNullPacketId = 0x1FFF;
constexpr size_t kAdaptationFieldHeaderSize = 2;
constexpr size_t kPcrSize = 6;
// All six reserved bits between the PCR base and its extension are set to 1 by the standard.
constexpr uint8_t kPcrReservedBits = 0x3F;
// Dumps the whole buffer as hex, for the message of a refused packet.
std::string HexText(const memory::IBuffer& buffer) {
    std::ostringstream text;
    logging::LoggingUtilities::HexByteBufferToStream(&text, buffer);
    return text.str();
}

// The refusals of the steps run for every packet, kept out of line so that those steps stay small
// enough to inline.
[[gnu::cold, gnu::noinline]] void TsPacketReaderDropPacketSize(size_t size, size_t expected) {
    TAVRIN_DROP_INPUT(mpegTsPacketSizeDrops)
        << "Incoming buffer size [" << size << "] should be equal [" << expected << "]";
}

[[gnu::cold, gnu::noinline]] void TsPacketReaderDropSyncByte(uint8_t syncByte, uint8_t expected,
                                                             const memory::IBuffer& buffer) {
    TAVRIN_DROP_INPUT(mpegTsSyncByteDrops)
        << "MPEG-TS header sync byte [" << static_cast<int>(syncByte) << "] isn't valid, should be ["
        << static_cast<int>(expected) << "] Transport Packet [" << HexText(buffer) << "]";
}

[[gnu::cold, gnu::noinline]] void TsPacketReaderDropNullUnitStart() {
    TAVRIN_DROP_INPUT(mpegTsHeaderDrops) << "Wrong NULL payload unit start indicator [" << 1 << "] should be [" << 0
                                         << "]";
}

// Writes to the reader's own logger, unlike the refusals above, hence the parameter.
[[gnu::cold, gnu::noinline]] void TsPacketReaderDropUnknownPid(const std::shared_ptr<logging::Logger>& logger) {
    TAVRIN_DROP_INPUT_TO(logger, mpegTsUnknownPidDrops) << "Packet parsing failed because of unrecognized packet type";
}

}  // namespace

// Splits the first four bytes, taken as one big-endian word. For 0x47410010 the sync byte is 0x47,
// the middle 16 bits are 0x4100 (unit start set, packet id 0x0100) and the last byte 0x10 gives
// adaptation control 1 and continuity counter 0. buffer serves only the message about a wrong sync
// byte.
[[gnu::always_inline]] inline bool PacketReader::TryParseHeader(uint32_t word32, const memory::IBuffer& buffer,
                                                                PacketHeader* read) {
    PacketHeader& header = *read;
    header.syncByte = static_cast<uint8_t>(word32 >> 24);
    if (header.syncByte != kSyncByte) {
        TsPacketReaderDropSyncByte(header.syncByte, kSyncByte, buffer);
        return false;
    }
    // The cast drops the sync byte and keeps the three flags and the 13-bit packet id.
    const auto word = static_cast<uint16_t>(word32 >> 8);
    header.transportErrorIndicator = (word & 0x8000) != 0;
    header.payloadUnitStartIndicator = (word & 0x4000) != 0;
    header.transportPriority = (word & 0x2000) != 0;
    header.packetId = static_cast<uint16_t>(word & 0x1FFF);
    // Null packets carry no payload unit, so the standard requires the start indicator to be 0 for
    // them.
    if (header.packetId == kNullPacketId && header.payloadUnitStartIndicator) {
        TsPacketReaderDropNullUnitStart();
        return false;
    }
    const auto last = static_cast<uint8_t>(word32);
    header.transportScramblingControl = static_cast<uint8_t>(last >> 6);
    // Two bits: the upper one announces an adaptation field, the lower one a payload.
    header.adaptationFieldControl = static_cast<uint8_t>((last >> 4) & 0x3);
    header.continuityCounter = static_cast<uint8_t>(last & 0xF);
    return true;
}

// Reads the field at offset and stores in position the bytes it takes, counted from offset;
// position is left alone on failure. bytes must hold a full packet. Length 7 with a PCR gives rest
// 6, no stuffing and position 8, while length 183 without one gives 182 stuffing bytes and
// position 184, the whole rest of the packet after a 4-byte header.
boost::optional<AdaptationField> PacketReader::TryParseAdaptationField(const uint8_t* bytes, size_t offset,
                                                                       size_t* position) {
    const size_t size = kPacketSize > offset ? kPacketSize - offset : 0;
    // One remaining byte is enough only for a field of length 0, which has no flags byte. The
    // order of the tests keeps bytes[offset] from being read past the packet.
    if (size == 0 || (size < kAdaptationFieldHeaderSize && bytes[offset] != 0)) {
        TAVRIN_DROP_INPUT(mpegTsAdaptationFieldDrops)
            << "Incoming buffer size [" << size << "] isn't big enough for an adaptation field header ["
            << kAdaptationFieldHeaderSize << "]";
        return boost::none;
    }
    AdaptationField field;
    AdaptationFieldHeader& header = field.header;
    header.adaptationFieldLength = bytes[offset];
    // Used to stuff exactly one byte: the field is the length byte alone and its flags keep their
    // defaults.
    if (header.adaptationFieldLength == 0) {
        *position = 1;
        return field;
    }
    const uint8_t flags = bytes[offset + 1];
    header.adaptationFieldExtensionFlag = (flags & 0x01) != 0;
    header.transportPrivateDataFlag = (flags & 0x02) != 0;
    header.splicingPointFlag = (flags & 0x04) != 0;
    header.opcrFlag = (flags & 0x08) != 0;
    header.programClockReferenceFlag = (flags & 0x10) != 0;
    header.elementaryStreamPriorityIndicator = (flags & 0x20) != 0;
    header.randomAccessIndicator = (flags & 0x40) != 0;
    header.discontinuityIndicator = (flags & 0x80) != 0;
    // The length counts the flags byte but not itself, so this is what follows the flags. It can't
    // wrap, as length 0 has returned above.
    const size_t rest = header.adaptationFieldLength - 1u;
    if (rest != 0 && header.programClockReferenceFlag) {
        // Checks the PCR against the length the field declares; the next check is against the
        // bytes the packet really has.
        if (rest < kPcrSize) {
            TAVRIN_DROP_INPUT(mpegTsAdaptationFieldDrops)
                << "Program clock reference flag set but program clock reference data doesn't "
                   "fit by the adaptation field length ["
                << rest << "], needs to have at least ProgramClockReference structure "
                << "size [" << kPcrSize << "]";
            return boost::none;
        }
        if (size < kAdaptationFieldHeaderSize + kPcrSize) {
            TAVRIN_DROP_INPUT(mpegTsAdaptationFieldDrops)
                << "Incoming buffer size [" << size - kAdaptationFieldHeaderSize
                << "] isn't big enough for a ProgramClockReference "
                   "structure ["
                << kPcrSize << "]";
            return boost::none;
        }
        ProgramClockReference pcr;
        // The PCR's six bytes are read as 4 + 2: the upper 32 bits of the base, then a word with
        // its lowest bit, the reserved bits and the extension.
        pcr.baseUpperBits = memory::NetworkByteOrder::Read<uint32_t>(bytes + offset + 2);
        pcr.lowerWord = memory::NetworkByteOrder::Read<uint16_t>(bytes + offset + 6);
        if (pcr.GetReserved() != kPcrReservedBits) {
            TAVRIN_DROP_INPUT(mpegTsAdaptationFieldDrops)
                << "Wrong reserved bits [" << static_cast<int>(pcr.GetReserved()) << "] should be ["
                << static_cast<int>(kPcrReservedBits) << "]";
            return boost::none;
        }
        field.programClockReference = pcr;
        // Counts everything after the PCR. Other optional parts, such as an OPCR or private data,
        // are included and not read separately.
        field.stuffingBytesCount = rest - kPcrSize;
    } else {
        // No upper bound is applied here: length 255 gives rest 254 and a position past the
        // packet, which callers clamp.
        field.stuffingBytesCount = rest;
    }
    *position = kAdaptationFieldHeaderSize + rest;
    return field;
}

// Reads a section that starts in this packet. No state is kept between packets, so one without the
// unit start indicator is refused as a continuation.
bool PacketReader::TryParsePsiPacket(const memory::IBuffer& buffer, size_t position, Packet* packet) const {
    if (!packet->header.payloadUnitStartIndicator) {
        TAVRIN_DROP_INPUT_TO(logger_, mpegTsPsiDrops)
            << "TS stream contains PSI sections fragmented across multiple transport packets. Add support for this.";
        return false;
    }
    size_t read = 0;
    // Read through offsets into the packet: a section costs no slices.
    packet->programSpecificInformation =
        psi::ProgramSpecificInformationReader::TryParseAt(buffer, std::min(position, kPacketSize), &read);
    if (!packet->programSpecificInformation) {
        TAVRIN_DROP_INPUT_TO(logger_, mpegTsPsiDrops) << "Failed parsing program-specific information";
        return false;
    }
    return true;
}

// Reads the PES header if a unit starts here, then records where the payload begins. bytes may be
// null when no unit starts, and shared may be null unless hold is kShared, so neither may be used
// outside those cases.
[[gnu::always_inline]] inline bool PacketReader::TryParseElementaryStreamPacket(
    const uint8_t* bytes, const memory::IBuffer& buffer, const std::shared_ptr<const memory::IBuffer>* shared,
    size_t position, Packet* packet, const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter,
    PayloadHold hold) {
    // Every caller has checked the packet's size.
    if (packet->header.payloadUnitStartIndicator) {
        size_t pesHeaderSize = 0;
        // A position past the end becomes the end, so the length passed below is 0 instead of
        // wrapping.
        const size_t start = std::min(position, kPacketSize);
        packet->packetizedElementaryStreamPacket =
            pes::PacketReader::TryParseFrom(bytes + start, kPacketSize - start, &pesHeaderSize, rolloverCounter);
        if (!packet->packetizedElementaryStreamPacket) {
            // The PES reader has written the detail.
            mpegTsPesHeaderDrops.CountOnly();
            return false;
        }
        // Both sizes are added to the unclamped position, so an oversized adaptation field can't
        // bring the payload back inside the packet.
        position += pesHeaderSize;
    }
    // Set for every hold, so a caller that asked for headers only can still find the payload. An
    // offset equal to the packet size means an empty payload.
    packet->payloadOffset = std::min(position, kPacketSize);
    // A view of the packet, not a slice: reading allocates nothing per packet.
    switch (hold) {
        case PayloadHold::kNone:
            break;
        case PayloadHold::kShared:
            // The view is given the shared pointer, so it doesn't depend on the caller keeping the
            // buffer.
            packet->payload.emplace(*shared, packet->payloadOffset, kPacketSize);
            break;
        case PayloadHold::kBorrowed:
            // Nothing owns the buffer here: it must outlive the packet and any view taken from it.
            packet->payload = PayloadView::Borrowing(buffer, packet->payloadOffset, kPacketSize);
            break;
    }
    return true;
}

// The common path of all public methods. typeOf maps a packet id to a type, or to none to stop
// there; onSectionRead is called once for a PSI section that was read whole. Each failure resets
// the result and returns the same object.
template <typename TypeOf, typename OnSectionRead>
[[gnu::always_inline]] inline boost::optional<Packet> PacketReader::TryParseWithType(
    const memory::IBuffer& buffer, const std::shared_ptr<const memory::IBuffer>* shared, const TypeOf& typeOf,
    const OnSectionRead& onSectionRead, const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter,
    PayloadHold hold) const {
    // Built in place and returned as it is, on every path, so that it is never moved: a packet is large.
    boost::optional<Packet> read(boost::in_place_init);
    Packet& packet = *read;
    const size_t size = buffer.GetSize();
    // Must precede the header read, which takes four bytes without a check of its own.
    if (size != kPacketSize) {
        TsPacketReaderDropPacketSize(size, kPacketSize);
        read.reset();
        return read;
    }
    // The whole header in one read, written where the packet keeps it: this runs for every packet.
    if (!TryParseHeader(buffer.GetUInt32(0), buffer, &packet.header)) {
        read.reset();
        return read;
    }
    const PacketHeader& header = packet.header;
    // Asked only after the header has passed, and before any further parsing, so packets of
    // unwanted ids cost just the header.
    const boost::optional<PacketType> type = typeOf(header.packetId);
    if (!type) {
        read.reset();
        return read;
    }
    const PacketType packetType = *type;
    packet.packetType = packetType;
    size_t position = kHeaderSize;
    const bool hasAdaptationField = (header.adaptationFieldControl & 0x2) != 0;
    // A packet with more headers than its own has its bytes taken at one address, its size checked once,
    // and every further field read from them; most packets carry only payload after theirs.
    uint8_t scratch[kPacketSize];
    // Stays null for PSI without an adaptation field, which is read through the buffer, and for
    // packets with payload only. It may point into scratch, so nothing in the returned packet may
    // refer to it.
    const uint8_t* bytes = nullptr;
    if (hasAdaptationField ||
        (header.payloadUnitStartIndicator && packetType != PacketType::kProgramSpecificInformation)) {
        bytes = ContiguousBytes::Of(buffer, 0, kPacketSize, scratch);
        if (bytes == nullptr) {
            // Its pieces hold fewer bytes than its size says.
            TsPacketReaderDropPacketSize(size, kPacketSize);
            read.reset();
            return read;
        }
    }
    if (hasAdaptationField) {
        size_t fieldSize = 0;
        packet.adaptationField = TryParseAdaptationField(bytes, position, &fieldSize);
        if (!packet.adaptationField) {
            read.reset();
            return read;
        }
        // A field running past the packet leaves no bytes after it.
        position += fieldSize;
    }
    switch (packetType) {
        // A null packet has nothing to return, so none doesn't always mean a refusal. The log is
        // throttled because such padding can fill much of a stream.
        case PacketType::kNull:
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2)) << "Skip parsing the null packet";
            read.reset();
            return read;
        case PacketType::kProgramSpecificInformation:
            if (TryParsePsiPacket(buffer, position, &packet)) {
                // Reported only after success, so the tracker never learns from a section that
                // failed to parse.
                onSectionRead(header.packetId, *packet.programSpecificInformation);
            } else {
                read.reset();
            }
            return read;
        // Takes elementary streams and also a type value outside the enumerators, the way
        // PacketBuilder does.
        default:
            if (!TryParseElementaryStreamPacket(bytes, buffer, shared, position, &packet, rolloverCounter, hold)) {
                read.reset();
            }
            return read;
    }
}

// Joins the parse to a tracker. Being a template, it serves both the IPsiTracker interface and the
// concrete PsiTracker with the same code.
template <typename Tracker>
[[gnu::always_inline]] inline boost::optional<Packet> PacketReader::TryParseTracked(
    const memory::IBuffer& buffer, const std::shared_ptr<const memory::IBuffer>* shared, Tracker& psiTracker,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter, PayloadHold hold) const {
    return TryParseWithType(
        buffer, shared,
        [this, &psiTracker](uint16_t pid) {
            boost::optional<PacketType> type = psiTracker.GetPacketTypeForPid(pid);
            // Before the first PAT, unknown ids are expected when joining midstream, so they give
            // none without being counted as drops.
            if (!type && psiTracker.HasPatBeenReceived()) {
                TsPacketReaderDropUnknownPid(logger_);
            }
            return type;
        },
        [&psiTracker](uint16_t pid, const psi::ProgramSpecificInformation& section) {
            psiTracker.AddPsiSection(pid, section);
        },
        rolloverCounter, hold);
}

// The returned payload shares the buffer.
boost::optional<Packet> PacketReader::TryParse(
    const std::shared_ptr<const memory::IBuffer>& buffer, const std::shared_ptr<IPsiTracker>& psiTracker,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const {
    return TryParseTracked(*buffer, &buffer, *psiTracker, rolloverCounter, PayloadHold::kShared);
}

boost::optional<Packet> PacketReader::TryParse(
    const std::shared_ptr<const memory::IBuffer>& buffer, PsiTracker& psiTracker,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const {
    return TryParseTracked(*buffer, &buffer, psiTracker, rolloverCounter, PayloadHold::kShared);
}

// Takes no shared pointer and so hands out a borrowed payload: the caller must keep buffer alive
// and unchanged while the packet is in use.
boost::optional<Packet> PacketReader::TryParseBorrowing(
    const memory::IBuffer& buffer, PsiTracker& psiTracker,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const {
    return TryParseTracked(buffer, nullptr, psiTracker, rolloverCounter, PayloadHold::kBorrowed);
}

// Leaves the payload unset but fills payloadOffset. The tracker is still fed, so this can stand in
// for TryParse on the same stream.
boost::optional<Packet> PacketReader::TryParseHeaders(
    const std::shared_ptr<const memory::IBuffer>& buffer, const std::shared_ptr<IPsiTracker>& psiTracker,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const {
    return TryParseTracked(*buffer, nullptr, *psiTracker, rolloverCounter, PayloadHold::kNone);
}

boost::optional<Packet> PacketReader::TryParseHeaders(
    const memory::IBuffer& buffer, PsiTracker& psiTracker,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const {
    return TryParseTracked(buffer, nullptr, psiTracker, rolloverCounter, PayloadHold::kNone);
}

// Uses the caller's type whatever the packet id, for parsing without a tracker. A section is
// returned in the packet but reported to nobody, and kNull gives none.
boost::optional<Packet> PacketReader::TryParseAsType(
    const std::shared_ptr<const memory::IBuffer>& buffer, const PacketType& packetType,
    const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const {
    return TryParseWithType(
        *buffer, &buffer, [&packetType](uint16_t) { return boost::optional<PacketType>(packetType); },
        [](uint16_t, const psi::ProgramSpecificInformation&) {}, rolloverCounter, PayloadHold::kShared);
}

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
