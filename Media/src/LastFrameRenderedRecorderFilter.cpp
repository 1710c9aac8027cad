/*
 * Keeps the newest media payload in lastFrame_ while passing all payloads on, and answers the
 * observer's requests from it. Create builds the filter and then registers the request handler
 * through Initialize. Requests may come while payloads flow, so mutex_ guards lastFrame_; it is
 * held just long enough to copy or swap the pointer.
 */
#include "LastFrameRenderedRecorderFilter.h"

#include "Media/IPayloadPipelineObserver.h"

#include "Common/System/Checks.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

namespace tavrin {
namespace media {

std::shared_ptr<LastFrameRenderedRecorderFilter> LastFrameRenderedRecorderFilter::Create(
    const std::shared_ptr<IPayloadPipelineObserver>& observer) {
    const auto filter = std::make_shared<LastFrameRenderedRecorderFilter>(observer);
    // Registration cannot move into the constructor: shared_from_this needs a shared_ptr that
    // already owns the object.
    filter->Initialize();
    return filter;
}

LastFrameRenderedRecorderFilter::LastFrameRenderedRecorderFilter(
    const std::shared_ptr<IPayloadPipelineObserver>& observer)
    : observer_(observer) {
    TAVRIN_CHECK_AT_LEVEL(observer_ != nullptr, ::tavrin::logging::LogLevel::Warn, "No payload observer provided");
}

void LastFrameRenderedRecorderFilter::Initialize() {
    // The listener gets a weak pointer, so being registered does not keep the filter alive.
    const std::weak_ptr<LastFrameRenderedRecorderFilter> weakSelf =
        std::static_pointer_cast<LastFrameRenderedRecorderFilter>(shared_from_this());
    registration_ =
        observer_->RegisterLastFrameCapturedOrRenderedRequestedHandler(event::EventHandler<>::CreateEventListener(
            &LastFrameRenderedRecorderFilter::OnLastFrameRenderedRequested, weakSelf));
}

void LastFrameRenderedRecorderFilter::OnLastFrameRenderedRequested() {
    std::shared_ptr<const pipeline::Payload> lastFrame;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastFrame = lastFrame_;
    }
    // Called without the mutex, so the observer may take its time or call back into the filter
    // without blocking ApplyFilter or deadlocking.
    observer_->OnLastFrameCapturedOrRendered(lastFrame);
}

void LastFrameRenderedRecorderFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                  const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kControl) {
        // Must be declared before the lock: locals are destroyed in reverse order, so the mutex is
        // unlocked before a possibly last reference to the old frame goes.
        std::shared_ptr<const pipeline::Payload> previous;
        std::lock_guard<std::mutex> lock(mutex_);
        // The previous frame is released after the lock.
        previous = std::exchange(lastFrame_, payload);
    }
    // The frame is recorded before it goes downstream, so a request made during this call already
    // gets it. The lock ended with the block above.
    sink(payload);
}

void LastFrameRenderedRecorderFilter::Print(std::ostream* stream) const {
    std::shared_ptr<const pipeline::Payload> lastFrame;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        lastFrame = lastFrame_;
    }
    *stream << "LastFrameRenderedRecorderFilter[LastFrame=";
    if (lastFrame) {
        *stream << *lastFrame;
    } else {
        *stream << "None";
    }
    *stream << "]";
}

}  // namespace media
}  // namespace tavrin
