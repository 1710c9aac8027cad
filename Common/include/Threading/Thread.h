#pragma once

#include "Common/Container/ThreadsafeLookupTable.h"
#include "Common/Logging/Logger.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/INativeThreadAttributeSetter.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>

namespace tavrin {
namespace exceptions {
class IExceptionCatcher;
}  // namespace exceptions

namespace threading {

// A named operating-system thread that runs one function and ends. While the function runs the
// thread is registered in a process-wide table, so any thread id can be turned into a readable
// name for logs. Must be owned by a shared pointer before it is started: the running thread keeps
// it alive. Destroying the last pointer joins the thread (or detaches it, on the thread itself).
class Thread : public system::IPrintable, public std::enable_shared_from_this<Thread> {
public:
    using MethodType = std::function<void()>;
    using ActiveThreadTable = container::ThreadsafeLookupTable<std::thread::id, std::shared_ptr<Thread>>;

    static constexpr uint32_t kActiveThreadTableBuckets = 19;
    static constexpr int kStartAttempts = 2;
    // How long a start waits for the new thread to be listed.
    static constexpr std::chrono::seconds kListedWait{10};

    Thread(const std::string& name, const std::shared_ptr<INativeThreadAttributeSetter>& nativeThreadAttributeSetter,
           const std::shared_ptr<exceptions::IExceptionCatcher>& exceptionCatcher,
           const std::shared_ptr<logging::Logger>& logger);
    ~Thread() override;

    // Starts the thread (a second attempt follows a refused first one) and returns once its id and
    // native handle are published and it is listed, so that a count of listed threads taken after
    // the start includes it. Called once per object.
    void StartAndInitializeThread(MethodType&& fn);

    // Waits until the thread has been started.
    std::thread::id GetThreadId() const;
    std::thread::native_handle_type GetNativeHandle() const;

    const std::string& GetName() const { return name_; }
    bool IsActive() const { return active_.load(); }
    // Detaches the thread, which then keeps this object alive until its function has returned.
    void Detach();

    void Print(std::ostream* stream) const override;

    // The log name of any thread: the name of an active Thread, "INACTIVE: " and the name of one
    // that has ended, or "Unknown Thread [<id>]" for threads not started through Thread.
    static std::string GetThreadNameWithId(const std::thread::id& id);

    // Threads started through Thread that have not finished their last step. A thread leaves the
    // count only after releasing all it held.
    static size_t CountListedThreads();

    // A thread id in pointer form, for logs.
    static const void* IdAsPointer(const std::thread::id& id);

protected:
    // The inner start step; the standard library reports a refusal of the OS as a system error.
    virtual void StartThread(const MethodType& fn);

private:
    static const std::shared_ptr<ActiveThreadTable>& ActiveThreads();
    static void Run(std::shared_ptr<Thread> self, std::shared_ptr<ActiveThreadTable> table, MethodType fn);
    static void OnExit(std::shared_ptr<Thread> self, ActiveThreadTable& table, const std::thread::id& id);

    const std::string name_;
    const std::shared_ptr<INativeThreadAttributeSetter> nativeThreadAttributeSetter_;
    const std::shared_ptr<exceptions::IExceptionCatcher> exceptionCatcher_;
    const std::shared_ptr<logging::Logger> logger_;
    std::thread thread_;
    std::promise<void> listedPromise_;
    std::future<void> listed_;
    std::promise<std::thread::native_handle_type> nativeHandlePromise_;
    std::shared_future<std::thread::native_handle_type> nativeHandle_;
    std::promise<std::thread::id> threadIdPromise_;
    std::shared_future<std::thread::id> threadId_;
    std::atomic<bool> active_{true};
};

}  // namespace threading
}  // namespace tavrin
