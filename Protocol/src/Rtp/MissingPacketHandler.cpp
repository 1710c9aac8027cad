/*
 * Turns a batch of missing sequence numbers into one Nack, logs it and hands it to the stream's
 * message source. The handler keeps no state between calls and holds the source only weakly, so it
 * does not prolong the source's life. The log line is written whether or not the source still
 * exists.
 */
#include "Rtp/MissingPacketHandler.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"

#include <chrono>
#include <set>

namespace tavrin {
namespace protocol {
namespace rtp {

namespace {

std::ostream& PrintMarker(std::ostream& stream, const boost::optional<uint64_t>& marker) {
    if (marker) {
        return stream << *marker;
    }
    return stream << "N/A";
}

// The request as logged: the first sequence number with its markers, then all of them.
struct NackLine {
    const Nack& nack;
    const IMissingPacketHandler::MissingPacketType& first;
    const pipeline::Payload& payload;
};

std::ostream& operator<<(std::ostream& stream, const NackLine& line) {
    stream << "SSRC [" << line.nack.MediaSsrc << "] Nacking sequencing number [" << line.first.sequenceNumber
           << "] with markers [";
    PrintMarker(stream, line.first.previousMarker) << "/";
    PrintMarker(stream, line.first.nextMarker) << "] as part of nacking squence numbers [";
    // Empty before the first number, so the list gets commas between its entries and none at
    // either end.
    const char* separator = "";
    for (const uint64_t sequenceNumber : line.nack.PacketIdentifiers) {
        stream << separator << sequenceNumber;
        separator = ", ";
    }
    return stream << "]. Triggered by payload [" << line.payload << "]";
}

}  // namespace

MissingPacketHandler::MissingPacketHandler(const std::shared_ptr<IRtpMessageSourceWithFeedback>& rtpMessageSource,
                                           std::shared_ptr<logging::Logger> logger)
    : rtpMessageSource_(rtpMessageSource), logger_(std::move(logger)) {}

void MissingPacketHandler::Print(std::ostream* stream) const {
    *stream << "MissingPacketHandler[]";
}

void MissingPacketHandler::HandleMissingPackets(const std::shared_ptr<pipeline::Payload>& payload,
                                                std::map<uint64_t, MissingPacketType>&& missingPackets) const {
    // The log line below dereferences the first entry, so an empty map has to leave here.
    if (missingPackets.empty()) {
        TAVRIN_DEBUG_ASSERT(false, "[" << *this
                                       << "] HandleMissingPackets should never be called with an empty collection of "
                                          "packets on input payload ["
                                       << *payload << "]");
        return;
    }
    Nack nack;
    // The low 32 bits of the payload identifier are the SSRC; the mask drops whatever lies above
    // them.
    nack.MediaSsrc = static_cast<uint32_t>(payload->GetPayloadIdentifier().GetValue() & 0xffffffff);
    for (const auto& entry : missingPackets) {
        // The map yields its keys in ascending order, so the end is the right place for each
        // number.
        nack.PacketIdentifiers.insert(nack.PacketIdentifiers.end(), entry.first);
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
        << NackLine{nack, missingPackets.begin()->second, *payload};
    // The locked pointer keeps the source alive until PublishNack has returned.
    if (const auto source = rtpMessageSource_.lock()) {
        source->PublishNack(nack);
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
