/*
 * Turns packet contents that have already been read into objects of the matching packet class. The
 * two feedback methods switch on the message type of the control information, cast that
 * information with As and move it into the packet. A format without a class here, or a failed
 * cast, leaves the switch for a shared last return, which wraps the information in an
 * unknown-feedback packet. Application-defined packets are chosen by name and subtype in the same
 * spirit, with a fallback that keeps the raw data. Input that is not recognized thus still yields
 * a packet and not an error.
 */
#include "Rtcp/Parsing/RtcpPacketFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Protocol/Rtcp/Parsing/RtcpApplicationLayerFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpFullIntraRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpGenericNackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpPictureLossIndicationPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinKeyTypeValuePacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpTemporaryMaximumMediaStreamBitRateRequestPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownPayloadSpecificFeedbackPacket.h"
#include "Protocol/Rtcp/Parsing/RtcpUnknownTransportLayerFeedbackPacket.h"
#include "Rtcp/Parsing/RtcpCompoundArena.h"
#include "Rtcp/Parsing/RtcpParsingUtilities.h"

#include <chrono>
#include <cstring>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

namespace {

// The control information as the class its format names; a reader that made another is our fault.
template <typename Fci, typename Base>
std::shared_ptr<const Fci> As(const std::shared_ptr<const Base>& fci) {
    // The cast makes a new pointer and leaves the argument alone, so after a failure the caller
    // still holds the information for its fallback. The argument must not be null, since the
    // assertion text dereferences it.
    auto typed = std::dynamic_pointer_cast<const Fci>(fci);
    TAVRIN_DEBUG_ASSERT(typed != nullptr,
                        "The control information " << *fci << " is not of the class its format names");
    return typed;
}

const std::shared_ptr<logging::Logger>& RtcpLogger() {
    // Created on the first call and shared from then on; the language makes this initialization
    // safe across threads.
    static const auto logger = std::make_shared<logging::Logger>("RTCP", boost::none, false);
    return logger;
}

std::string NameOf(const std::array<char, 4>& name) {
    // The name has four characters and need not end in a zero, so the length is bounded: A, B, C,
    // D gives ABCD, while A, B, 0, 0 gives AB.
    return std::string(name.data(), strnlen(name.data(), 4));
}

}  // namespace

// Consumes the content. Its control information must not be null, because the switch reads the
// format from it at once.
std::shared_ptr<IRtcpPayloadSpecificFeedbackPacket> RtcpPacketFactory::CreateRtcpPayloadSpecificFeedbackPacket(
    RtcpPayloadSpecificFeedbackPacketContent&& content) const {
    switch (content.fci->GetFeedbackMessageType()) {
        case RtcpPayloadSpecificFeedbackMessageType::kPictureLossIndication:
            // This packet is built from the header alone; the control information is not passed
            // on.
            return RtcpCompoundArena::MakeShared<RtcpPictureLossIndicationPacket>(content.header);
        case RtcpPayloadSpecificFeedbackMessageType::kFullIntraRequest:
            // A null result from As fails the condition and goes on to the break, so a mismatch
            // ends in the unknown packet below.
            if (auto request = As<RtcpFullIntraRequest>(content.fci)) {
                return RtcpCompoundArena::MakeShared<RtcpFullIntraRequestPacket>(content.header, std::move(request));
            }
            break;
        case RtcpPayloadSpecificFeedbackMessageType::kApplicationLayerFeedback:
            if (auto message = As<IRtcpApplicationLayerFeedbackControlInformation>(content.fci)) {
                return RtcpCompoundArena::MakeShared<RtcpApplicationLayerFeedbackPacket>(content.header,
                                                                                         std::move(message));
            }
            break;
        // These two formats are recognized but have no packet class here; listing them keeps them
        // out of the warning in the default case.
        case RtcpPayloadSpecificFeedbackMessageType::kSliceLossIndication:
        case RtcpPayloadSpecificFeedbackMessageType::kReferencePictureSelectionIndication:
            break;
        default:
            // Kept as read too; a peer may send it, so a throttled warning rather than an assertion.
            TAVRIN_LOG_THROTTLED_SITE(RtcpLogger(), Warn, std::chrono::seconds(5))
                << "Received unrecognized RtcpPayloadSpecificFeedbackMessageType ["
                << content.fci->GetFeedbackMessageType() << "]";
            break;
    }
    // Reached by every break above. The information can be moved out here because the casts took
    // copies of the pointer.
    return RtcpCompoundArena::MakeShared<RtcpUnknownPayloadSpecificFeedbackPacket>(content.header,
                                                                                   std::move(content.fci));
}

// Works like the payload-specific method and has the same precondition: the control information
// must not be null.
std::shared_ptr<IRtcpTransportLayerFeedbackPacket> RtcpPacketFactory::CreateRtcpTransportLayerFeedbackPacket(
    RtcpTransportLayerFeedbackPacketContent&& content) const {
    switch (content.fci->GetFeedbackMessageType()) {
        // Each case label is the constant of the very class that is cast to, which keeps format
        // and class in step.
        case RtcpGenericNack::kFeedbackMessageType:
            if (auto nack = As<RtcpGenericNack>(content.fci)) {
                return RtcpCompoundArena::MakeShared<RtcpGenericNackPacket>(content.header, std::move(nack));
            }
            break;
        case RtcpTemporaryMaximumMediaStreamBitRateRequest::kFeedbackMessageType:
            if (auto request = As<RtcpTemporaryMaximumMediaStreamBitRateRequest>(content.fci)) {
                return RtcpCompoundArena::MakeShared<RtcpTemporaryMaximumMediaStreamBitRateRequestPacket>(
                    content.header, std::move(request));
            }
            break;
        case RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification::kFeedbackMessageType:
            if (auto notification = As<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotification>(content.fci)) {
                return RtcpCompoundArena::MakeShared<RtcpTavrinTemporaryMaximumMediaStreamBitRateNotificationPacket>(
                    content.header, std::move(notification));
            }
            break;
        // Unlike the payload-specific switch, an unrecognized format is kept here without a log
        // entry.
        default:
            break;
    }
    return RtcpCompoundArena::MakeShared<RtcpUnknownTransportLayerFeedbackPacket>(content.header,
                                                                                  std::move(content.fci));
}

// The key-type-value data may be null; the packet then takes the fallback even if its name and
// subtype match.
std::shared_ptr<IRtcpApplicationDefinedPacket> RtcpPacketFactory::CreateRtcpApplicationDefinedPacket(
    const RtcpApplicationDefinedPacketHeader& header, const memory::Buffer2View<const uint8_t*>& data,
    std::shared_ptr<const RtcpTavrinKeyTypeValueData> keyTypeValueData) const {
    // The name is tested apart from the subtype so that the warnings below can tell an unknown
    // subtype under the own name from a foreign name.
    const bool tavrin = RtcpParsingUtilities::NamesMatch(header.name, RtcpTavrinKeyTypeValuePacket::kName);
    const uint8_t subtype = header.rtcpHeader.GetPacketTypeSpecificInformation();
    if (tavrin && subtype == RtcpTavrinKeyTypeValuePacket::kSubtype && keyTypeValueData != nullptr) {
        return RtcpCompoundArena::MakeShared<RtcpTavrinKeyTypeValuePacket>(header, std::move(keyTypeValueData));
    }
    // Other applications' packets are valid input: a warning, throttled, and the bytes kept.
    if (tavrin) {
        // The subtype is widened to unsigned because a uint8_t would be logged as a character.
        TAVRIN_LOG_THROTTLED_SITE(RtcpLogger(), Warn, std::chrono::seconds(5))
            << "Unknown Application-defined packet subtype.  Name field is [" << NameOf(header.name)
            << "], but subtype [" << unsigned{subtype} << "] is unknown";
    } else {
        TAVRIN_LOG_THROTTLED_SITE(RtcpLogger(), Warn, std::chrono::seconds(5))
            << "Unknown Application-defined packet name [" << NameOf(header.name) << "]";
    }
    return RtcpCompoundArena::MakeShared<RtcpUnknownApplicationDefinedPacket>(header, data);
}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
