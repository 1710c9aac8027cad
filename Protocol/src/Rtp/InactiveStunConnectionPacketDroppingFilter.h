/*
 * Gates outgoing transport packets on the state of the STUN connection. ApplyFilter first asks the
 * provider for an active connection, and failing that measures how fresh the last connection's
 * pong is against the packet's own time stamp. Two flags carry state from packet to packet and
 * only choose the log level; they do not affect whether a packet passes. A dropped packet is
 * simply not given to the sink.
 */
#pragma once

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadPrefetching.h"
#include "Protocol/Stun/ActiveStunConnectionProvider.h"
#include "Protocol/Stun/StunConnection.h"
#include "Rtp/PayloadOfFlow.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <ostream>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtp {

// Stops transport packets while the connection has no active STUN connection: a packet still passes
// when the connection active last received a pong less than 15 s before the packet's local time.
// The first drop of an outage is a warning, the rest are throttled lines. Both pipeline forms.
template <typename Flow>
class InactiveStunConnectionPacketDroppingFilter final : public pipeline::IPayloadFilter2<Flow> {
public:
    // In microseconds, to match the raw counts compared in ApplyFilter.
    static constexpr int64_t kRecentPongMicroseconds = 15000000;

    InactiveStunConnectionPacketDroppingFilter(std::shared_ptr<stun::ActiveStunConnectionProvider> provider,
                                               std::shared_ptr<logging::Logger> logger)
        : provider_(std::move(provider)), logger_(std::move(logger)) {}

    void Print(std::ostream* stream) const override {
        *stream << "InactiveStunConnectionPacketDroppingFilter[ActiveStunConnectionProvider=";
        provider_->Print(stream);
        *stream << "]";
    }

    // The payload must not be null, as it is dereferenced at once. Calls must not overlap, because
    // the flags are plain members without a lock.
    void ApplyFilter(Flow flow, const pipeline::MediaSinkHandler2<Flow>& sink) override {
        const std::shared_ptr<pipeline::Payload>& payload = PayloadOfFlow(flow);
        // The first stage of the send roads: every stage behind reads the payload.
        pipeline::PayloadPrefetching::Prefetch(*payload);
        const pipeline::MediaType type = payload->GetMediaType();
        // Only RTP, RTCP and their secure forms are gated; other media types pass whatever the
        // connection state.
        if (type != pipeline::MediaType::kRtcp && type != pipeline::MediaType::kSrtcp &&
            type != pipeline::MediaType::kRtp && type != pipeline::MediaType::kSrtp) {
            sink(std::forward<Flow>(flow));
            return;
        }
        if (provider_->TrySetActiveStunConnection(nullptr)) {
            // Ends the outage, so the first drop of the next one is logged as a warning again.
            inactiveStunConnectionLogged_ = false;
            activeStunConnectionSeen_ = true;
            // Forwarding may move the flow, and the payload reference may point into it, so the
            // payload is not read after this call.
            sink(std::forward<Flow>(flow));
            return;
        }
        const auto& last = provider_->GetLastActiveStunConnection();
        bool recent = false;
        if (last && *last != nullptr) {
            // Counts are subtracted without conversion, so both must be microseconds on the same
            // clock. For a pong at 100000000, a packet at 114999999 passes and one at 115000000
            // does not. A pong newer than the packet gives a negative difference and also counts
            // as recent.
            recent =
                payload->GetLocalTimeStamp().count() - (*last)->GetLastIncomingPongTime().time_since_epoch().count() <
                kRecentPongMicroseconds;
        }
        // Packets still inside the pong window do not use up the warning; it waits for the first
        // real drop after a connection has been seen.
        if (activeStunConnectionSeen_ && !inactiveStunConnectionLogged_ && !recent) {
            TAVRIN_LOG(logger_, Warn) << "Inactive stun connection on [" << PairText{last}
                                      << "] identified. Sinking payload [" << recent << "]: " << *payload;
            inactiveStunConnectionLogged_ = true;
        } else if (activeStunConnectionSeen_) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, std::chrono::seconds(2))
                << "Inactive stun connection on [" << PairText{last} << "] identified. Sinking payload [" << recent
                << "]: " << *payload;
        } else {
            // No connection has been seen yet, which is normal during setup, hence the lower
            // level.
            TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, std::chrono::seconds(2))
                << "Uninitialized stun connection on [" << PairText{last} << "] identified. Sinking payload [" << recent
                << "]: " << *payload;
        }
        if (recent) {
            // A recent pong proves there was a connection, so later packets are logged as an
            // outage rather than as setup.
            activeStunConnectionSeen_ = true;
            sink(std::forward<Flow>(flow));
        }
    }

private:
    // "N/A" without a last connection, "NULL" when it has no address pair.
    struct PairText {
        // Held by reference, so a PairText must not outlive the connection it was made from; here
        // it lives only within a log statement.
        const boost::optional<std::shared_ptr<stun::StunConnection>>& connection;

        friend std::ostream& operator<<(std::ostream& stream, const PairText& text) {
            if (!text.connection || *text.connection == nullptr) {
                return stream << "N/A";
            }
            const auto pair = (*text.connection)->TryGetSenderReceiverSocketAddressPair();
            if (!pair || *pair == nullptr) {
                return stream << "NULL";
            }
            return stream << **pair;
        }
    };

    const std::shared_ptr<stun::ActiveStunConnectionProvider> provider_;
    const std::shared_ptr<logging::Logger> logger_;
    bool inactiveStunConnectionLogged_ = false;
    bool activeStunConnectionSeen_ = false;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
