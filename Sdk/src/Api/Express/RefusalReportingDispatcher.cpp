/*
 * Forwards calls to an inner dispatcher and turns a standard exception thrown during the handover
 * into a warning and a call of the refusal callback. Both ways of submitting work share that path.
 * The thread queries and the ids are answered by the inner dispatcher, so code that compares ids
 * sees this wrapper and the inner one as the same.
 */
#include "Api/Express/RefusalReportingDispatcher.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <exception>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

RefusalReportingDispatcher::RefusalReportingDispatcher(std::shared_ptr<threading::IDispatcher> inner,
                                                       std::function<void()> onRefused)
    : inner_(std::move(inner)),
      onRefused_(std::move(onRefused)),
      logger_(std::make_shared<logging::Logger>("RefusalReportingDispatcher", boost::none, false)) {}

void RefusalReportingDispatcher::Dispatch(std::function<void()>&& work, const char* description) {
    try {
        // The catch covers what the inner call throws on this thread; work that runs later on
        // another thread and throws there does not reach it.
        inner_->Dispatch(std::move(work), description);
    } catch (const std::exception& e) {
        Refused(description, e);
    }
}

void RefusalReportingDispatcher::Post(std::function<void()>&& work, const char* description) {
    try {
        inner_->Post(std::move(work), description);
    } catch (const std::exception& e) {
        Refused(description, e);
    }
}

void RefusalReportingDispatcher::Refused(const char* description, const std::exception& e) const {
    TAVRIN_LOG(logger_, Warn) << "Dispatcher [" << *inner_ << "] refused [" << description << "]: [" << e.what()
                              << "]; reporting a failure instead";
    // Must hold a callable: calling an empty std::function throws bad_function_call, which would
    // leave Dispatch or Post from inside their catch block.
    onRefused_();
}

bool RefusalReportingDispatcher::RunningInThisThread() const {
    return inner_->RunningInThisThread();
}

bool RefusalReportingDispatcher::IsThreadSafe() const {
    return inner_->IsThreadSafe();
}

const void* RefusalReportingDispatcher::GetDispatcherId() const {
    return inner_->GetDispatcherId();
}

const void* RefusalReportingDispatcher::GetUnderlyingDispatcherId() const {
    return inner_->GetUnderlyingDispatcherId();
}

void RefusalReportingDispatcher::Print(std::ostream* stream) const {
    *stream << "RefusalReportingDispatcher[Inner=" << *inner_ << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
