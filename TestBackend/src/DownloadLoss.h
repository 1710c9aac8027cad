#pragma once

#include "Common/Network/IDispatchingStrategy.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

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
    };

    // Throws std::invalid_argument for a rate outside [0, 1] or no packets at a time; the settings
    // before stay.
    void Set(const Settings& settings);
    // The packets seen since construction.
    Counts GetCounts() const;

    void Print(std::ostream* stream) const override;
    // Called with RTP packets only (the legs' factories filter them).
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
};

}  // namespace testbackend
}  // namespace tavrin
