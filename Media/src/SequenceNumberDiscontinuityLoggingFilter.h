#pragma once

#include "Common/Logging/Logger.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace media {

// A probe named after its place in a chain: logs sequence-number discontinuities and large jumps of
// the media, RTP and local time stamps and large durations between consecutive payloads. Passes
// every payload unchanged.
class SequenceNumberDiscontinuityLoggingFilter final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr int64_t kLargeGap = 10000000;    // microseconds
    static constexpr uint64_t kLargeRtpGap = 900000;  // 10 s of a 90 kHz clock

    SequenceNumberDiscontinuityLoggingFilter(const char* name, const std::shared_ptr<logging::Logger>& logger);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void Check(const pipeline::Payload& payload) const;

    const std::string name_;
    const std::shared_ptr<logging::Logger> logger_;
    boost::optional<uint64_t> lastSequenceNumber_;
    boost::optional<int64_t> lastTimeStamp_;
    boost::optional<uint64_t> lastRtpTimeStamp_;
    boost::optional<int64_t> lastLocalTimeStamp_;
};

}  // namespace media
}  // namespace tavrin
