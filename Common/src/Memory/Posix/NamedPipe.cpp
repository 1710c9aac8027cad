/*
 * Creates, opens, reads and writes a FIFO with time-outs, and lets a Close from another thread
 * interrupt a call that is waiting. Read and Write go through GuardedIoOperation, which checks the
 * state under mutex_ and then runs IoOperation without the lock. IoOperation alternates between
 * WaitForIoReady and the system call until the whole size has moved. A Close in the meantime only
 * sets closeRequested_ and signals wakeDescriptor_; the call in progress closes the descriptor as
 * it returns. TryOpen must succeed before a transfer, while Create is needed only where the FIFO
 * does not exist yet.
 */
#include "Common/Memory/Posix/NamedPipe.h"

#include "Common/Logging/LogStatement.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <ctime>

namespace tavrin {
namespace memory {
namespace posix {
namespace {

constexpr mode_t kOwnerOnly = 0600;

// write() with SIGPIPE held back in this thread: a reader that has gone gives EPIPE, and the
// signal that the write raised is taken off the thread unless one was pending before.
ssize_t WriteWithoutSigpipe(int fileDescriptor, const void* data, size_t size) {
    sigset_t sigpipe;
    sigset_t previous;
    sigemptyset(&sigpipe);
    sigaddset(&sigpipe, SIGPIPE);
    // A SIGPIPE raised by write goes to the calling thread, so blocking it here is enough to leave
    // it pending instead of ending the process.
    pthread_sigmask(SIG_BLOCK, &sigpipe, &previous);
    sigset_t pending;
    sigpending(&pending);
    // Must be read before the write: pending SIGPIPEs merge into one, so afterwards an earlier
    // signal could not be told from the one raised here.
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;

    const ssize_t written = ::write(fileDescriptor, data, size);
    // The calls below may overwrite errno, and IoOperation decides by it what to do next.
    const int error = errno;
    if (written < 0 && error == EPIPE && !wasPending) {
        const timespec noWait{0, 0};
        // The zero time-out takes the pending signal without waiting. This has to happen before
        // the old mask returns, or the signal would be delivered at that moment.
        while (sigtimedwait(&sigpipe, nullptr, &noWait) == -1 && errno == EINTR) {
        }
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = error;
    return written;
}

}  // namespace

// Touches nothing at the path. The wake descriptor is non-blocking so that emptying it in
// CloseDescriptorLocked cannot hang.
NamedPipe::NamedPipe(const std::string& pipePath, const std::shared_ptr<const BufferFactory>& bufferFactory,
                     const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                     const std::shared_ptr<logging::Logger>& logger)
    : pipePath_(pipePath),
      bufferFactory_(bufferFactory),
      timeProvider_(timeProvider),
      logger_(logger),
      wakeDescriptor_(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

// The wake descriptor goes last because Close, reached through Destroy, may write to it. No other
// thread may still be inside a call on this object.
NamedPipe::~NamedPipe() {
    Destroy();
    if (wakeDescriptor_ != -1) {
        close(wakeDescriptor_);
    }
}

void NamedPipe::Print(std::ostream* stream) const {
    *stream << "NamedPipe["
            << "pipePath=" << pipePath_ << ", "
            << "created=" << created_ << "]";
}

bool NamedPipe::Create() {
    struct stat status {};
    // lstat: a dangling symbolic link counts as something at the path too.
    if (lstat(pipePath_.c_str(), &status) == 0) {
        TAVRIN_LOG(logger_, Warn) << "Pipe is already created: [" << pipePath_ << "]";
        return false;
    }
    TAVRIN_LOG(logger_, Info) << "Creating pipe: [" << pipePath_ << "]";
    // mkfifo also fails if something has appeared at the path since the check, so created_ is set
    // only for a FIFO that this object made.
    if (mkfifo(pipePath_.c_str(), kOwnerOnly) == -1) {
        LogFunctionError(logging::LogLevel::Warn, "mkfifo()");
        return false;
    }
    created_ = true;
    return true;
}

// Removes the path only if this object created it; one that merely opened the FIFO leaves it in
// place. Clearing created_ makes a second call harmless to a new file at the same path.
void NamedPipe::Destroy() {
    Close();
    if (created_) {
        TAVRIN_LOG(logger_, Info) << "Unlinking pipe: [" << pipePath_ << "]";
        unlink(pipePath_.c_str());
        created_ = false;
    }
}

bool NamedPipe::Exists() const {
    struct stat status {};
    // stat follows symbolic links, unlike the lstat in Create: a dangling link is missing here and
    // yet makes Create refuse.
    return stat(pipePath_.c_str(), &status) == 0;
}

std::string NamedPipe::GetPath() const {
    return pipePath_;
}

bool NamedPipe::TryOpen(const NamedPipeType& type) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileDescriptor_ != -1) {
        TAVRIN_LOG(logger_, Warn) << "Pipe is already opened: [" << pipePath_ << "]";
        return false;
    }
    TAVRIN_LOG(logger_, Info) << "Opening pipe: [" << pipePath_ << "]";
    // Only a FIFO is opened: opening a device or a file planted at the path could have effects of
    // its own. The path is checked before the open and the descriptor after it.
    struct stat status {};
    if (lstat(pipePath_.c_str(), &status) == 0 && !S_ISFIFO(status.st_mode)) {
        TAVRIN_LOG(logger_, Warn) << "Path is not a FIFO: [" << pipePath_ << "]";
        return false;
    }
    const int access = type == NamedPipeType::kRead ? O_RDONLY : O_WRONLY;
    // With O_NONBLOCK, opening for reading succeeds at once without a writer, while opening for
    // writing fails until some process has the FIFO open for reading. O_NOFOLLOW refuses a
    // symbolic link as the last part of the path.
    const int descriptor = open(pipePath_.c_str(), access | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    if (descriptor == -1) {
        LogFunctionError(logging::LogLevel::Warn, "open()");
        return false;
    }
    if (fstat(descriptor, &status) != 0 || !S_ISFIFO(status.st_mode)) {
        TAVRIN_LOG(logger_, Warn) << "Path is not a FIFO: [" << pipePath_ << "]";
        close(descriptor);
        return false;
    }
    // The descriptor stays non-blocking: every read and write waits in poll first, where a Close
    // from another thread can end the wait.
    fileDescriptor_ = descriptor;
    return true;
}

// Does not wait for a call in progress, so the descriptor may still be open for a moment after
// this returns.
void NamedPipe::Close() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (fileDescriptor_ == -1 || closeRequested_) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "Closing pipe: [" << pipePath_ << "]";
    if (ioInProgress_) {
        // The call in progress wakes up, returns, and closes the descriptor on its way out.
        closeRequested_ = true;
        // An eventfd takes exactly eight bytes and adds them to its counter, which makes it
        // readable and ends the ppoll in WaitForIoReady.
        const uint64_t one = 1;
        if (write(wakeDescriptor_, &one, sizeof(one)) < 0) {
            LogFunctionError(logging::LogLevel::Warn, "write(eventfd)");
        }
        return;
    }
    CloseDescriptorLocked();
}

// The caller holds mutex_ and has made sure that no read or write is using the descriptor.
void NamedPipe::CloseDescriptorLocked() {
    close(fileDescriptor_);
    fileDescriptor_ = -1;
    if (closeRequested_) {
        uint64_t count = 0;
        // Reading resets the eventfd counter to zero. A signal left behind would make the first
        // wait after the next TryOpen report the end of the file.
        while (read(wakeDescriptor_, &count, sizeof(count)) < 0 && errno == EINTR) {
        }
        closeRequested_ = false;
    }
}

bool NamedPipe::IsOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    // A pipe whose close is still pending counts as closed here, although TryOpen refuses it until
    // the descriptor is really gone.
    return fileDescriptor_ != -1 && !closeRequested_;
}

INamedPipe::Result NamedPipe::Read(void* buffer, size_t size,
                                   const boost::optional<std::chrono::milliseconds>& timeout) {
    return GuardedIoOperation(static_cast<uint8_t*>(buffer), size, NamedPipeType::kRead, timeout, ::read, "read()");
}

INamedPipe::Result NamedPipe::Write(const void* buffer, size_t size,
                                    const boost::optional<std::chrono::milliseconds>& timeout) {
    return GuardedIoOperation(static_cast<const uint8_t*>(buffer), size, NamedPipeType::kWrite, timeout,
                              WriteWithoutSigpipe, "write()");
}

// Marks the call as in progress under the lock, then transfers without it so that Close can get
// in. ioInProgress_ is a single flag and not a count, so reads and writes on one object must not
// overlap.
template <typename Bytes, typename SystemCall>
INamedPipe::Result NamedPipe::GuardedIoOperation(Bytes buffer, size_t size, const NamedPipeType& pipeType,
                                                 const boost::optional<std::chrono::milliseconds>& timeout,
                                                 SystemCall systemCall, const char* callName) {
    int descriptor = -1;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (fileDescriptor_ == -1 || closeRequested_) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kNotOpenedLogInterval)
                << "Pipe is not opened: [" << pipePath_ << "]";
            return {NamedPipeResultStatus::kFailed, 0};
        }
        // The copy stays valid during the transfer, because Close leaves the descriptor open while
        // ioInProgress_ is set.
        descriptor = fileDescriptor_;
        ioInProgress_ = true;
    }
    const Result result = IoOperation(descriptor, buffer, size, pipeType, timeout, systemCall, callName);
    std::lock_guard<std::mutex> lock(mutex_);
    ioInProgress_ = false;
    if (closeRequested_) {
        CloseDescriptorLocked();
    }
    return result;
}

// Repeats wait and system call until size bytes have moved, sharing one time-out among all rounds.
// If 4 of 10 bytes move first, the next round asks for 6 at buffer + 4. On an early end, the
// result carries the bytes moved so far.
template <typename Bytes, typename SystemCall>
INamedPipe::Result NamedPipe::IoOperation(int descriptor, Bytes buffer, size_t size, const NamedPipeType& pipeType,
                                          const boost::optional<std::chrono::milliseconds>& timeout,
                                          SystemCall systemCall, const char* callName) {
    const SteadyTime start = timeProvider_->GetSteadyClockTimePoint();
    if (size == 0) {
        return {NamedPipeResultStatus::kOk, 0};
    }
    size_t moved = 0;
    while (moved < size) {
        boost::optional<std::chrono::milliseconds> remaining;
        if (timeout) {
            const SteadyTime current = timeProvider_->GetSteadyClockTimePoint();
            // The cast to milliseconds cuts toward zero. With a time-out of 100 ms, 100.4 ms
            // elapsed gives 0 and one more try, while 101.2 ms gives -1 and a time-out. A time-out
            // of zero can thus still move bytes that are ready.
            remaining = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::microseconds(*timeout) -
                                                                              (current - start));
            if (remaining->count() < 0) {
                LogTimeout(logging::LogLevel::Info, callName, *timeout, *remaining, start, current);
                return {NamedPipeResultStatus::kTimeout, moved};
            }
        }
        const NamedPipeResultStatus status = WaitForIoReady(descriptor, pipeType, remaining);
        if (status != NamedPipeResultStatus::kOk) {
            return {status, moved};
        }
        const ssize_t count = systemCall(descriptor, buffer + moved, size - moved);
        // At least one byte was asked for, so a read of zero means that no writer has the pipe
        // open any more.
        if (count == 0) {
            LogMessage(logging::LogLevel::Debug, std::string(callName) + " EOF");
            return {NamedPipeResultStatus::kEndOfFile, moved};
        }
        if (count < 0) {
            if (errno == EINTR) {
                // A signal handler ran before any byte moved: the call is simply made again.
                continue;
            }
            if (errno == EAGAIN || errno == EWOULDBLOCK) {
                // Not ready after all: the next round waits again.
                continue;
            }
            LogFunctionError(logging::LogLevel::Info, callName);
            return {NamedPipeResultStatus::kFailed, moved};
        }
        moved += static_cast<size_t>(count);
    }
    return {NamedPipeResultStatus::kOk, size};
}

// Waits in slices of at most kMaximumWaitSlice and starts over until the pipe is ready, a Close
// arrives or the time-out has passed. Without a time-out it goes on for as long as needed.
NamedPipeResultStatus NamedPipe::WaitForIoReady(int descriptor, const NamedPipeType& type,
                                                const boost::optional<std::chrono::milliseconds>& timeout) const {
    // Measured on the system's steady clock, whereas the budget passed in was worked out from
    // timeProvider_.
    const auto start = std::chrono::steady_clock::now();
    for (;;) {
        auto slice = std::chrono::microseconds(kMaximumWaitSlice);
        if (timeout) {
            const auto left =
                std::chrono::duration_cast<std::chrono::microseconds>(*timeout) -
                std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start);
            // Held at zero or above, because ppoll rejects a negative time.
            slice = std::max(std::chrono::microseconds(0), std::min(left, slice));
        }
        pollfd descriptors[2] = {
            {descriptor, static_cast<short>(type == NamedPipeType::kRead ? POLLIN : POLLOUT), 0},
            {wakeDescriptor_, POLLIN, 0},
        };
        // Splits microseconds into seconds and nanoseconds: 1500000 becomes 1 s and 500000000 ns.
        const timespec wait{static_cast<time_t>(slice.count() / 1000000),
                            static_cast<long>(slice.count() % 1000000) * 1000};
        const int ready = ppoll(descriptors, 2, &wait, nullptr);
        // Tested before the pipe itself, so a Close wins even when data is ready.
        if (ready > 0 && descriptors[1].revents != 0) {
            // Closed from another thread.
            return NamedPipeResultStatus::kEndOfFile;
        }
        if (ready > 0) {
            // Hang-up and error are ready too: the read or write that follows reports them.
            return (descriptors[0].revents & POLLNVAL) != 0 ? NamedPipeResultStatus::kFailed
                                                            : NamedPipeResultStatus::kOk;
        }
        if (ready < 0 && errno != EINTR) {
            return NamedPipeResultStatus::kFailed;
        }
        // Tested after the poll, so a zero time-out still looks at the pipe once. An interrupted
        // poll also comes through here before it is repeated.
        if (timeout && std::chrono::steady_clock::now() >= start + *timeout) {
            return NamedPipeResultStatus::kTimeout;
        }
    }
}

void NamedPipe::LogMessage(const logging::LogLevel& level, const std::string& message) const {
    if (level < logging::LogLevel::Debug || level > logging::LogLevel::Fatal) {
        return;
    }
    TAVRIN_LOG_AT(logger_, level) << message << ", pipePath: [" << pipePath_ << "]";
}

void NamedPipe::LogFunctionError(const logging::LogLevel& level, const std::string& callName) const {
    // Read before anything else can change it; callers must therefore call this directly after the
    // system call that failed.
    const int error = errno;
    if (level < logging::LogLevel::Debug || level > logging::LogLevel::Fatal) {
        return;
    }
    TAVRIN_LOG_AT(logger_, level) << "[" << callName << "] failed: [" << error << "], pipePath: [" << pipePath_ << "]";
}

// The two times count from the steady clock's own epoch, so only their difference means anything.
// The remaining time is negative when IoOperation calls this, for example -1ms.
void NamedPipe::LogTimeout(const logging::LogLevel& level, const std::string& callName,
                           const std::chrono::milliseconds& timeout, const std::chrono::milliseconds& remaining,
                           const SteadyTime& start, const SteadyTime& current) const {
    if (level < logging::LogLevel::Debug || level > logging::LogLevel::Fatal) {
        return;
    }
    TAVRIN_LOG_AT(logger_, level) << "[" << callName << "] timeout, start time: ["
                                  << "@" << start.time_since_epoch().count() << "us"
                                  << "], current time: ["
                                  << "@" << current.time_since_epoch().count() << "us"
                                  << "], timeout: [" << timeout.count() << "ms"
                                  << "], timeout remaining: [" << remaining.count() << "ms"
                                  << "]";
}

}  // namespace posix
}  // namespace memory
}  // namespace tavrin
