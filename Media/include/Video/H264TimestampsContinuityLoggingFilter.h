#pragma once

#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace media {
namespace video {

// A diagnostic pass-through for H.264 NAL-unit payloads: warns when the first payloads of consecutive
// access units do not carry rising media and RTP time stamps, or when a payload inside an access unit
// differs from its first one. Never changes, holds or drops a payload.
class H264TimestampsContinuityLoggingFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit H264TimestampsContinuityLoggingFilter(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<logging::Logger> logger_;
    // Of the current access unit's first payload; media time stamps in microseconds.
    boost::optional<int64_t> lastAccessUnitMediaTimestamp_;
    boost::optional<uint64_t> lastAccessUnitRtpTimestamp_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
