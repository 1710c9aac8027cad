#include "Common/Crypto/OpenSslSystemContext.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggerSingleton.h"

#include <openssl/crypto.h>
#include <openssl/rand.h>
#include <openssl/ssl.h>

#include <chrono>

namespace tavrin {
namespace crypto {

void OpenSslSystemContext::KeepLibraryPastProcessExit() {
    // The library registers its exit handler on the first start that does not opt out; threads that
    // outlive main (detached workers) may still be leaving the library's locks when it would run.
    OPENSSL_init_crypto(OPENSSL_INIT_NO_ATEXIT, nullptr);
}

void OpenSslSystemContext::InitializeSslEnvironment() {
    if (startRequested_.exchange(true)) {
        WaitFor(true);
        return;
    }
    starting_ = true;
    StartLibrary();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        started_ = true;
        starting_ = false;
        stopping_ = false;
        stopRequested_ = false;
    }
    condition_.notify_all();
}

void OpenSslSystemContext::ShutdownSslEnvironment() {
    if (stopRequested_.exchange(true)) {
        WaitFor(false);
        return;
    }
    stopping_ = true;
    StopLibrary();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        starting_ = false;
        started_ = false;
        stopping_ = false;
        startRequested_ = false;
    }
    condition_.notify_all();
}

void OpenSslSystemContext::StartLibrary() {
    // The library starts itself on first use; this makes the start explicit, with every error text.
    // No clean-up at process exit: I/O threads that are still winding down may hold the library's
    // locks then, and freeing them under those threads is a use after free.
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS | OPENSSL_INIT_NO_ATEXIT,
                     nullptr);
    RAND_poll();
}

void OpenSslSystemContext::StopLibrary() {
    // Nothing to undo: the library's memory goes with the process, and its FIPS mode is left as configured.
}

void OpenSslSystemContext::WaitFor(bool started) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!condition_.wait_for(lock, std::chrono::seconds(kTransitionWaitSeconds),
                             [this, started] { return started_.load() == started; })) {
        TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Error)
            << "Timed out after [" << kTransitionWaitSeconds << "s] waiting for the TLS library to "
            << (started ? "start" : "stop");
    }
}

}  // namespace crypto
}  // namespace tavrin
