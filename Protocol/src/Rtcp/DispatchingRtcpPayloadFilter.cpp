/*
 * Packs the remaining pipeline into a task and gives it to the dispatcher, by the method chosen at
 * construction.
 */
#include "Rtcp/DispatchingRtcpPayloadFilter.h"

#include <functional>
#include <utility>

namespace tavrin {
namespace protocol {
namespace rtcp {

DispatchingRtcpPayloadFilter::DispatchingRtcpPayloadFilter(std::shared_ptr<threading::IDispatcher> dispatcher,
                                                           bool performDispatchInsteadOfPost)
    : dispatcher_(std::move(dispatcher)), performDispatchInsteadOfPost_(performDispatchInsteadOfPost) {}

void DispatchingRtcpPayloadFilter::Print(std::ostream* stream) const {
    *stream << "DispatchingRtcpPayloadFilter[Dispatcher=" << *dispatcher_
            << ", PerformDispatchInsteadOfPost=" << performDispatchInsteadOfPost_ << "]";
}

void DispatchingRtcpPayloadFilter::ApplyFilter(RtcpPayloadFlow payload, const RtcpPayloadSink& sink) {
    // Captured by value, since the sink arrives by reference and may be gone when a queued task
    // runs. Leaving out this lets the filter be destroyed while tasks still wait.
    std::function<void()> task = [payload, sink] { sink(payload); };
    // With Dispatch the sink may already have run when ApplyFilter returns; callers must not rely
    // on either order.
    if (performDispatchInsteadOfPost_) {
        dispatcher_->Dispatch(std::move(task), "DispatchingRtcpPayloadFilter::ApplyFilter");
    } else {
        dispatcher_->Post(std::move(task), "DispatchingRtcpPayloadFilter::ApplyFilter");
    }
}

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
