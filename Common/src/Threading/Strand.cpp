#include "Threading/Strand.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"

#include <boost/asio/dispatch.hpp>
#include <boost/asio/post.hpp>

namespace tavrin {
namespace threading {

namespace {

const char* OrEmpty(const char* description) {
    return description != nullptr ? description : "";
}

}  // namespace

Strand::Strand(const std::shared_ptr<environment::IoService>& ioService,
               const std::shared_ptr<const ThreadFactory>& threadFactory,
               const std::shared_ptr<logging::Logger>& logger)
    : ioService_(ioService),
      threadFactory_(threadFactory),
      logger_(logger),
      singleThreaded_(ioService->GetNumberOfWorkerThreads() == 1),
      boostStrand_(*ioService) {}

Strand::~Strand() = default;

void Strand::Print(std::ostream* stream) const {
    *stream << "Strand[]";
}

void Strand::Dispatch(std::function<void()>&& work, const char* description) {
    DispatchCallable(std::move(work), description);
}

void Strand::WarnStopped(const char* action, const char* description) const {
    TAVRIN_LOG(logger_, Warn) << "Attempting to " << action << " [" << OrEmpty(description)
                              << "] on already stopped io service [" << *ioService_ << "]";
}

void Strand::Post(std::function<void()>&& work, const char* description) {
    if (ioService_->IsStopped()) {
        WarnStopped("post", description);
        return;
    }
    boost::asio::post(boostStrand_.GetStrand(), boostStrand_.WrapWithPreIoServiceWork(std::move(work), description));
}

bool Strand::RunningInThisThread() const {
    if (singleThreaded_) {
        return ioService_->RunningInThisThread();
    }
    return boostStrand_.GetStrand().running_in_this_thread();
}

bool Strand::IsThreadSafe() const {
    return true;
}

const void* Strand::GetDispatcherId() const {
    return &boostStrand_;
}

const void* Strand::GetUnderlyingDispatcherId() const {
    return ioService_->GetDispatcherId();
}

}  // namespace threading
}  // namespace tavrin
