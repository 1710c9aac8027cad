#include "Media/MuteDetectionFilter.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Media/IIntensityDetectionStrategy.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <ostream>

namespace tavrin {
namespace media {

MuteDetectionFilter::MuteDetectionFilter(
    const std::shared_ptr<const IIntensityDetectionStrategy>& intensityDetectionStrategy,
    const std::shared_ptr<const pipeline::ControlPacketFactory>& controlPacketFactory,
    const std::shared_ptr<logging::Logger>& logger, const std::vector<std::string>& tags)
    : intensityDetectionStrategy_(intensityDetectionStrategy),
      controlPacketFactory_(controlPacketFactory),
      logger_(logger),
      tags_(tags) {}

void MuteDetectionFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                      const pipeline::SharedPayloadSinkHandler& sink) {
    const auto mediaType = payload->GetMediaType();
    if (mediaType != pipeline::MediaType::kAudio && mediaType != pipeline::MediaType::kVideo) {
        sink(payload);
        return;
    }
    bool changed = false;
    bool quiet = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const uint8_t level = intensityDetectionStrategy_->GetIntensityLevel(payload);
        quiet = level != IIntensityDetectionStrategy::kLoud;
        const int64_t t = payload->GetTimeStamp().count();
        if (!currentClass_ || currentClass_->quiet != quiet) {
            currentClass_ = IntensityClass{quiet, t};
        }
        const bool disagrees =
            quiet ? state_ != MuteDetectionFilterState::kMuted : state_ != MuteDetectionFilterState::kUnmuted;
        const bool lasted =
            level == IIntensityDetectionStrategy::kVeryQuiet || t - currentClass_->since >= kClassDurationToChange;
        changed = disagrees && lasted;
        if (changed) {
            state_ = quiet ? MuteDetectionFilterState::kMuted : MuteDetectionFilterState::kUnmuted;
        }
    }
    if (changed) {
        TAVRIN_LOG(logger_, Debug) << "[" << *this << "]: State changed detected for ssrc["
                                   << payload->GetPayloadIdentifier().GetValue() << "]";
        sink(controlPacketFactory_->CreatePacket(
            pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kIsMuted, quiet),
            payload->GetPayloadIdentifier()));
    }
    sink(payload);
}

void MuteDetectionFilter::Print(std::ostream* stream) const {
    MuteDetectionFilterState state;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        state = state_;
    }
    *stream << "MuteDetectionFilter[State=" << state << ", Tags=";
    for (size_t i = 0; i < tags_.size(); ++i) {
        *stream << (i == 0 ? "" : ", ") << tags_[i];
    }
    *stream << "]";
}

}  // namespace media
}  // namespace tavrin
