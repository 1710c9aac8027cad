#include "PlaybackTimeOffsetFilter.h"

#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <ostream>

namespace tavrin {
namespace media {

PlaybackTimeOffsetFilter::PlaybackTimeOffsetFilter(const std::shared_ptr<pipeline::PayloadFactory>& payloadFactory,
                                                   const std::shared_ptr<DelayObservable>& playoutDelay)
    : payloadFactory_(payloadFactory), offset_(std::make_shared<std::atomic<int64_t>>(0)) {
    if (playoutDelay) {
        const std::weak_ptr<std::atomic<int64_t>> offset = offset_;
        offsetSubscription_ =
            playoutDelay->Subscribe(DelayObservable::SubscriberType([offset](const std::chrono::microseconds& delay) {
                if (const auto alive = offset.lock()) {
                    alive->store(delay.count() / 1000, std::memory_order_release);
                }
            }));
    }
}

PlaybackTimeOffsetFilter::~PlaybackTimeOffsetFilter() {
    if (offsetSubscription_) {
        offsetSubscription_->Dispose();
    }
}

void PlaybackTimeOffsetFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                           const pipeline::SharedPayloadSinkHandler& sink) {
    const int64_t offset = offset_->load(std::memory_order_acquire);
    if (offset == 0 || payload->GetMediaType() == pipeline::MediaType::kControl) {
        sink(payload);
        return;
    }
    pipeline::PayloadBuilder builder(payload);
    sink(builder.WithTimeStamp(payload->GetTimeStamp() + std::chrono::milliseconds(offset)).BuildPayload());
}

void PlaybackTimeOffsetFilter::Print(std::ostream* stream) const {
    *stream << "PlaybackTimeOffsetFilter[Offset=" << offset_->load(std::memory_order_acquire) << "ms]";
}

}  // namespace media
}  // namespace tavrin
