#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/Logger.h"
#include "Rtcp/RtcpPayloadFilter.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace tavrin {
namespace protocol {
namespace rtcp {

// Send side, after the SRTCP stages: reports every payload whose SRTCP index does not grow (a
// browser may drop it) and, throttled, every gap. Never holds a payload back.
class InOrderPacketAssertingRtcpDestination final : public RtcpPayloadFilter {
public:
    InOrderPacketAssertingRtcpDestination(std::shared_ptr<const environment::ITimeProvider> timeProvider,
                                          std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) override;

private:
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    std::optional<uint64_t> lastSequenceNumber_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
