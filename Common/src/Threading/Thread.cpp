#include "Common/Threading/Thread.h"

#include "Common/Logging/LogStatement.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"

#include <cstring>
#include <sstream>
#include <system_error>
#include <utility>

namespace tavrin {
namespace threading {
namespace {

// Threads started through Thread whose function is running; only used in the start message.
std::atomic<uint64_t> startedThreadCount{0};

template <typename T>
bool IsReady(const std::shared_future<T>& future) {
    return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

}  // namespace

Thread::Thread(const std::string& name,
               const std::shared_ptr<INativeThreadAttributeSetter>& nativeThreadAttributeSetter,
               const std::shared_ptr<exceptions::IExceptionCatcher>& exceptionCatcher,
               const std::shared_ptr<logging::Logger>& logger)
    : name_(name),
      nativeThreadAttributeSetter_(nativeThreadAttributeSetter),
      exceptionCatcher_(exceptionCatcher),
      logger_(logger),
      listed_(listedPromise_.get_future()),
      nativeHandle_(nativeHandlePromise_.get_future().share()),
      threadId_(threadIdPromise_.get_future().share()) {}

Thread::~Thread() {
    if (!thread_.joinable()) {
        return;
    }
    if (thread_.get_id() == std::this_thread::get_id()) {
        thread_.detach();
    } else {
        thread_.join();
    }
}

void Thread::StartAndInitializeThread(MethodType&& fn) {
    TAVRIN_CHECK(nativeThreadAttributeSetter_, "nativeThreadAttributeSetter_ must be set");

    TAVRIN_LOG(logger_, Info) << "Starting thread [" << name_ << "] with approximately [" << startedThreadCount.load()
                              << "] active threads that were explicitly started";
    try {
        StartThread(fn);
    } catch (const std::system_error& firstError) {
        TAVRIN_LOG(logger_, Warn) << "Thread [" << name_ << "] failed to start with [" << firstError.what()
                                  << "]. Attempting to start again.";
        try {
            StartThread(fn);
        } catch (const std::system_error&) {
            std::ostringstream message;
            message << "Failed to start thread [" << name_ << "] after " << kStartAttempts << " attempts";
            std::throw_with_nested(system::TavrinException(message.str(), __PRETTY_FUNCTION__, __LINE__));
        }
    }

    nativeHandlePromise_.set_value(thread_.native_handle());
    threadIdPromise_.set_value(thread_.get_id());
    // Listed before the starter goes on: a process that waits for listed threads at exit then also
    // waits for one started just before, which may not have run yet.
    if (listed_.wait_for(kListedWait) != std::future_status::ready) {
        TAVRIN_LOG(logger_, Warn) << "Thread [" << name_ << "] was not listed within [" << kListedWait.count() << "s]";
    }
    nativeThreadAttributeSetter_->Initialize(thread_);
    nativeThreadAttributeSetter_->SetThreadName(name_);
}

void Thread::StartThread(const MethodType& fn) {
    std::shared_ptr<Thread> self = shared_from_this();
    thread_ = std::thread(&Thread::Run, std::move(self), ActiveThreads(), fn);
}

void Thread::Run(std::shared_ptr<Thread> self, std::shared_ptr<ActiveThreadTable> table, MethodType fn) {
    const std::thread::id id = std::this_thread::get_id();
    bool existed = false;
    std::shared_ptr<Thread> replaced;
    table->AddIfMappingDoesNotExistAndVisit(
        id,
        [&](std::shared_ptr<Thread>* entry) {
            existed = static_cast<bool>(*entry);
            replaced = std::exchange(*entry, self);
        },
        std::shared_ptr<Thread>());
    if (existed && replaced->IsActive()) {
        TAVRIN_DEBUG_ASSERT(replaced == self, "Attempting to insert thread ["
                                                  << *self << "] when there is already an active thread in the map ["
                                                  << *replaced << "]");
    } else {
        startedThreadCount.fetch_add(1);
    }
    replaced.reset();
    self->listedPromise_.set_value();

    self->nativeThreadAttributeSetter_->SetThreadNameOnCallingThread(self->name_);

    {
        const std::shared_ptr<logging::Logger> logger = self->logger_;
        const std::string name = self->name_;
        // An exception escaping the function ends this thread, not the process.
        try {
            fn();
        } catch (const std::exception& e) {
            TAVRIN_LOG(logger, Error) << "Thread [" << name << "] ended with exception [" << e.what() << "]";
        } catch (...) {
            TAVRIN_LOG(logger, Error) << "Thread [" << name << "] ended with an exception of unknown type";
        }
        // What the function holds goes while the thread is still listed.
        fn = nullptr;
    }
    OnExit(std::move(self), *table, id);
}

void Thread::OnExit(std::shared_ptr<Thread> self, ActiveThreadTable& table, const std::thread::id& id) {
    startedThreadCount.fetch_sub(1);
    self->active_.store(false);
    // Leaving the table is the last step of the thread that others can see. This object goes first
    // (the thread's share and the table's), so whatever the thread held is released before anyone
    // finds it gone: a detached thread then touches nothing the process may be destroying at exit.
    std::shared_ptr<Thread> listed;
    auto take = [&listed](std::shared_ptr<Thread>* entry) { listed = std::move(*entry); };
    table.AddIfMappingDoesNotExistAndVisit(id, take, std::shared_ptr<Thread>());
    listed.reset();
    self.reset();
    table.RemoveMapping(id);
}

std::thread::id Thread::GetThreadId() const {
    return threadId_.get();
}

std::thread::native_handle_type Thread::GetNativeHandle() const {
    return nativeHandle_.get();
}

void Thread::Detach() {
    if (thread_.joinable()) {
        thread_.detach();
    }
}

void Thread::Print(std::ostream* stream) const {
    // A thread that was never started prints placeholders instead of waiting for ever.
    *stream << "Thread[Name=" << name_ << ", Id=";
    if (IsReady(threadId_)) {
        *stream << IdAsPointer(threadId_.get());
    } else {
        *stream << "N/A";
    }
    *stream << ", IsActive=" << (active_.load() ? 1 : 0) << ", NativeHandle=";
    if (IsReady(nativeHandle_)) {
        *stream << reinterpret_cast<const void*>(nativeHandle_.get());
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

std::string Thread::GetThreadNameWithId(const std::thread::id& id) {
    const std::shared_ptr<Thread> thread = ActiveThreads()->ValueFor(id, std::shared_ptr<Thread>());
    if (thread) {
        return thread->IsActive() ? thread->name_ : "INACTIVE: " + thread->name_;
    }
    std::ostringstream name;
    name << "Unknown Thread [" << IdAsPointer(id) << "]";
    return name.str();
}

const void* Thread::IdAsPointer(const std::thread::id& id) {
    // On Linux a std::thread::id holds the pthread_t of the thread.
    static_assert(sizeof(std::thread::id) == sizeof(pthread_t), "thread id is not a pthread_t");
    pthread_t handle;
    std::memcpy(&handle, &id, sizeof(handle));
    return reinterpret_cast<const void*>(handle);
}

size_t Thread::CountListedThreads() {
    return ActiveThreads()->GetKeysVector().size();
}

const std::shared_ptr<Thread::ActiveThreadTable>& Thread::ActiveThreads() {
    // Never destroyed: a detached thread may still be leaving it while the process exits.
    static const auto* const table =
        new std::shared_ptr<ActiveThreadTable>(std::make_shared<ActiveThreadTable>(kActiveThreadTableBuckets));
    return *table;
}

}  // namespace threading
}  // namespace tavrin
