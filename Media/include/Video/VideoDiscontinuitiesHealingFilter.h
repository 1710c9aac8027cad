#pragma once

#include "Pipeline/Payload.h"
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

// Makes a video stream with gaps and overlaps decodable: an overlap in time is dropped, a break in
// the sequence numbers drops everything up to the next key frame, and what passes is renumbered
// without gaps from 0. Other media pass unchanged.
class VideoDiscontinuitiesHealingFilter final : public pipeline::ISharedPayloadFilter {
public:
    explicit VideoDiscontinuitiesHealingFilter(const std::shared_ptr<logging::Logger>& logger) : logger_(logger) {}

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const std::shared_ptr<logging::Logger> logger_;
    uint64_t sequenceNumber_ = 0;
    bool skipVideoPayloadsUntilKeyFrame_ = true;
    uint64_t lastInputSequenceNumber_ = 0;
    boost::optional<pipeline::Payload::TimeStamp> lastTimeStamp_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
