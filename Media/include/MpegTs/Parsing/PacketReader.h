#pragma once

#include "Media/MpegTs/PacketType.h"
#include "Media/MpegTs/Parsing/Packet.h"

#include "Common/Memory/IBuffer.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/optional.hpp>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace mpegts {
class IPsiTracker;
class PsiTracker;
namespace parsing {

struct PresentationTimestampRolloverCounter;

// Reads MPEG-TS packets. Stateless: may be shared and called from any thread.
class PacketReader final {
public:
    static constexpr size_t kPacketSize = 188;
    static constexpr size_t kHeaderSize = 4;
    static constexpr uint8_t kSyncByte = 0x47;

    explicit PacketReader(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

    // Reads the buffer, exactly one 188-byte packet: header, adaptation field, then the PSI section of a
    // PSI packet, or for an elementary stream packet the PES header when one starts here and the rest as
    // its payload (a view of the buffer, no copy). The tracker says what the PID carries and is handed every section
    // read; before its first PAT, packets of PIDs it cannot place are dropped without a line. None for
    // bytes that are no such packet and for null packets. A PES header's PTS is extended through the
    // rollover counter when one is given.
    boost::optional<Packet> TryParse(
        const std::shared_ptr<const memory::IBuffer>& buffer, const std::shared_ptr<IPsiTracker>& psiTracker,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const;
    // The same with the stream's own tracker, asked without a virtual call.
    boost::optional<Packet> TryParse(
        const std::shared_ptr<const memory::IBuffer>& buffer, PsiTracker& psiTracker,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const;
    // The same for a caller that uses the packet only while it holds the buffer: the payload borrows the
    // buffer (PayloadView::Borrowing) instead of sharing it, so reading takes no reference per packet.
    boost::optional<Packet> TryParseBorrowing(
        const memory::IBuffer& buffer, PsiTracker& psiTracker,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const;
    // The same without the elementary stream payload (payload stays empty): for readers that route packets
    // by their headers and take their bytes from payloadOffset.
    boost::optional<Packet> TryParseHeaders(
        const std::shared_ptr<const memory::IBuffer>& buffer, const std::shared_ptr<IPsiTracker>& psiTracker,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const;
    // The same with the stream's own tracker, asked without a virtual call.
    boost::optional<Packet> TryParseHeaders(
        const memory::IBuffer& buffer, PsiTracker& psiTracker,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const;
    // The same with the packet type given, no tracker asked or told.
    boost::optional<Packet> TryParseAsType(
        const std::shared_ptr<const memory::IBuffer>& buffer, const PacketType& packetType,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter) const;

private:
    // What an elementary stream packet read holds of its payload: nothing, a view sharing the buffer
    // (shared is then the buffer), or one borrowing it.
    enum class PayloadHold { kNone, kShared, kBorrowed };

    template <typename Tracker>
    boost::optional<Packet> TryParseTracked(
        const memory::IBuffer& buffer, const std::shared_ptr<const memory::IBuffer>* shared, Tracker& psiTracker,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter, PayloadHold hold) const;
    // Every step; typeOf gives the type of a PID (none refuses the packet), onSectionRead takes the PID
    // and each section read.
    template <typename TypeOf, typename OnSectionRead>
    boost::optional<Packet> TryParseWithType(
        const memory::IBuffer& buffer, const std::shared_ptr<const memory::IBuffer>* shared, const TypeOf& typeOf,
        const OnSectionRead& onSectionRead,
        const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter, PayloadHold hold) const;
    // The header of buffer from its first four bytes, into *header.
    static bool TryParseHeader(uint32_t bytes, const memory::IBuffer& buffer, PacketHeader* header);
    // The adaptation field at byte offset of the packet at bytes; *position becomes its size.
    static boost::optional<AdaptationField> TryParseAdaptationField(const uint8_t* bytes, size_t offset,
                                                                    size_t* position);
    // These fill in the packet read so far, which is built in place; false when it is refused.
    // The section whose pointer field is at byte position of the packet.
    bool TryParsePsiPacket(const memory::IBuffer& buffer, size_t position, Packet* packet) const;
    // The elementary stream packet whose headers end at byte position; bytes are its bytes when it
    // starts a PES packet.
    static bool TryParseElementaryStreamPacket(
        const uint8_t* bytes, const memory::IBuffer& buffer, const std::shared_ptr<const memory::IBuffer>* shared,
        size_t position, Packet* packet, const boost::optional<PresentationTimestampRolloverCounter*>& rolloverCounter,
        PayloadHold hold);

    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace parsing
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
