#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace tavrin {
namespace testbackend {

// Faults a backend instance plays on the requests of one type (or of every type while `requestType`
// is empty), and on discovery. The defaults play none.
struct FaultKnobs {
    std::string requestType;
    // The reply is sent after this delay, not at all, or twice.
    std::chrono::milliseconds replyDelay{0};
    bool dropReply = false;
    bool repeatReply = false;
    // Answers mq.Error with this reason instead; the request changes nothing.
    std::optional<std::string> errorReason;
    // Replaces "ok" in the reply's status words.
    std::optional<std::string> statusWord;
    // The first `setupStreamFailures` kovra.SetupStream requests the instance serves with these knobs
    // (counted from its start) are answered with this status word; later ones as usual.
    std::optional<std::string> setupStreamStatusWord;
    uint32_t setupStreamFailures = 0;
    // A set-up reply without its stream id, or with an offer that is no session description.
    bool noStreamId = false;
    bool brokenOffer = false;
    // The connection is dropped, without a closing handshake, when such a request arrives.
    bool closeSocket = false;
    // Discovery: "/kovra/endPoints" answers this status when it is not 200, or nothing until the
    // backend stops.
    int discoveryStatus = 200;
    bool discoverySilent = false;
    // The reason pushed in "kovra.StreamEnded". Unset, a stream that its own session destroys ends with the
    // reason the session gave (so a client that stopped it sees its own reason again), every other with "ended".
    std::optional<std::string> endReason;

    bool AppliesTo(const std::string& type) const { return requestType.empty() || requestType == type; }
};

}  // namespace testbackend
}  // namespace tavrin
