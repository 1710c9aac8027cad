#include "Pipeline/RequeueRequestHandlingFilter.h"

namespace tavrin {
namespace pipeline {

std::shared_ptr<RequeueRequestHandlingFilter> RequeueRequestHandlingFilter::CreateRequeueRequestHandlingFilter(
    const std::shared_ptr<IPayloadFilterWithRequeuing>& filter,
    const std::shared_ptr<IPayloadProcessorDispatcher>& dispatcher) {
    std::shared_ptr<RequeueRequestHandlingFilter> handlingFilter(new RequeueRequestHandlingFilter(filter, dispatcher));
    handlingFilter->Initialize();
    return handlingFilter;
}

RequeueRequestHandlingFilter::RequeueRequestHandlingFilter(
    const std::shared_ptr<IPayloadFilterWithRequeuing>& filter,
    const std::shared_ptr<IPayloadProcessorDispatcher>& dispatcher)
    : filter_(filter), dispatcher_(dispatcher) {}

RequeueRequestHandlingFilter::~RequeueRequestHandlingFilter() {
    if (registration_) {
        registration_->Dispose();
    }
}

void RequeueRequestHandlingFilter::Initialize() {
    const std::weak_ptr<RequeueRequestHandlingFilter> weakSelf =
        std::static_pointer_cast<RequeueRequestHandlingFilter>(shared_from_this());
    if (registration_) {
        registration_->Dispose();
    }
    registration_ = filter_->RegisterOnRequeueRequestHandler(
        [weakSelf](const std::shared_ptr<Payload>& payload, const SharedPayloadSinkHandler& sink) {
            auto self = weakSelf.lock();
            if (!self) {
                return false;
            }
            self->OnRequeueRequest(payload, sink);
            return true;
        });
}

void RequeueRequestHandlingFilter::OnRequeueRequest(const std::shared_ptr<Payload>& payload,
                                                    const SharedPayloadSinkHandler& sink) {
    // The queued entry holds this filter, and through it the wrapped one, until it has run.
    dispatcher_->Dispatch(std::static_pointer_cast<RequeueRequestHandlingFilter>(shared_from_this()), payload, sink);
}

void RequeueRequestHandlingFilter::ApplyFilter(SharedPayloadFlow payload, const SharedPayloadSinkHandler& sink) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    filter_->ApplyFilter(payload, sink);
}

void RequeueRequestHandlingFilter::ProcessIncomingPayload(const std::shared_ptr<Payload>& payload,
                                                          const SharedPayloadSinkHandler& sink) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    filter_->ApplyFilter(payload, sink);
}

void RequeueRequestHandlingFilter::Print(std::ostream* stream) const {
    *stream << "RequeueRequestHandlingFilter=[Filter=" << *filter_ << ", Dispatcher=" << *dispatcher_ << "]";
}

}  // namespace pipeline
}  // namespace tavrin
