#pragma once

#include "Common/System/EnsureSingleLiveInstance.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace tavrin {
namespace crypto {

// Starts and stops the TLS library once per cycle for the whole process. Callable from any thread:
// the work of a start or a stop runs on one thread, and callers arriving meanwhile wait for its end.
// A new object is stopped; destroying it does not stop the library.
class OpenSslSystemContext : private system::EnsureSingleLiveInstance<OpenSslSystemContext> {
public:
    // How long a caller waits for a start or stop that another thread runs.
    static constexpr int kTransitionWaitSeconds = 30;

    OpenSslSystemContext() = default;
    virtual ~OpenSslSystemContext() = default;

    // Makes the library's own start, whoever triggers it first, one without a clean-up at process exit.
    // Call before any other use of the library: the first start decides. Idempotent, any thread.
    static void KeepLibraryPastProcessExit();

    void InitializeSslEnvironment();
    void ShutdownSslEnvironment();
    // True from the end of a start until the next stop begins.
    bool IsSslEnvironmentInitialized() const { return started_.load() && !stopping_.load(); }

private:
    // The library work of a start and of a stop; separate so that tests can count them.
    virtual void StartLibrary();
    virtual void StopLibrary();

    void WaitFor(bool started);

    std::atomic<bool> stopRequested_{true};
    std::atomic<bool> startRequested_{false};
    std::atomic<bool> starting_{false};
    std::atomic<bool> started_{false};
    std::atomic<bool> stopping_{false};
    std::mutex mutex_;
    std::condition_variable condition_;
};

}  // namespace crypto
}  // namespace tavrin
