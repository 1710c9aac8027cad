#pragma once

#include "BitRateMeter.h"

#include "Common/Network/IDispatchingStrategy.h"

#include <chrono>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>

namespace tavrin {
namespace testbackend {

// Loss on the RTP the legs send. Only download legs send RTP (a publisher's leg sends its client RTCP
// alone), so the loss falls on the subscribers' paths and leaves every publisher's path whole. Packets
// are dropped as the SDK's network emulation drops them, at random in chains of a given length, drawn
// from a generator seeded by the test so that a run repeats. The settings change while packets flow;
// none are dropped until the first are set. Thread-safe.
class DownloadLoss final : public network::IDispatchingStrategy {
public:
    struct Settings {
        // The share of packets that start a chain of drops, in [0, 1].
        float rate = 0;
        // Packets dropped in a row once a drop starts (as many then pass before the next draw), at least 1.
        uint32_t packetsAtATime = 1;
        uint32_t seed = 1;
    };
    struct Counts {
        uint64_t dropped = 0;
        uint64_t sent = 0;
        // Packets dropped once and sent later, their SSRC and sequence number sent again (a NACK's resend).
        uint64_t recovered = 0;
        // Packets dropped and never sent again, whose successor was sent carrying in-band FEC for them (an Opus
        // receiver decodes the last packet of a gap from its successor's FEC).
        uint64_t recoveredByFec = 0;
        // Packets noted as carrying in-band FEC.
        uint64_t fecCarriers = 0;
        // From the drop to the resend of the packets recovered by a resend: summed, and the longest.
        std::chrono::microseconds resendDelays{0};
        std::chrono::microseconds longestResendDelay{0};
    };

    // Throws std::invalid_argument for a rate outside [0, 1] or no packets at a time; the settings
    // before stay.
    void Set(const Settings& settings);
    // The packets seen since construction.
    Counts GetCounts() const;
    // What went of the stream with this SSRC, as datagrams (SRTP, its tag included): dropped packets are
    // not counted. Null before its first packet went.
    std::shared_ptr<const BitRateMeter> GetSent(uint32_t ssrc) const;

    void Print(std::ostream* stream) const override;
    // The packet of this SSRC and sequence number carries in-band FEC for the one before it: told by the relay,
    // which sees the payload in the clear, before a leg sends the packet.
    void NoteInBandFec(uint32_t ssrc, uint16_t sequenceNumber);
    // Called with RTP packets only (the legs' factories filter them); SRTP leaves the header readable.
    bool ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>& packet,
                              std::chrono::microseconds* delay) override;

    // "rate=<rate> packets_at_a_time=<n> seed=<seed>": the settings as the backend program prints them.
    static std::string Describe(const Settings& settings);
    // Reads "<rate> <packets at a time> <seed>"; false, with the reason in *error, for anything else.
    static bool TryParse(const std::string& text, Settings* settings, std::string* error);

private:
    mutable std::mutex mutex_;
    std::shared_ptr<network::IDispatchingStrategy> drops_;
    Counts counts_;
    // The SSRC and sequence number of the latest packets dropped and not sent since, with the time of the
    // drop, oldest first.
    std::unordered_map<uint64_t, std::chrono::steady_clock::time_point> lost_;
    std::deque<uint64_t> lostOrder_;
    // The latest packets noted as carrying in-band FEC, oldest first.
    std::unordered_set<uint64_t> fecCarriers_;
    std::deque<uint64_t> fecCarrierOrder_;
    // By SSRC; a handful of streams per run.
    std::unordered_map<uint32_t, std::shared_ptr<BitRateMeter>> sent_;
};

}  // namespace testbackend
}  // namespace tavrin
