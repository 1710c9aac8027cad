#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/NamedPipeBase.h"

#include <chrono>
#include <memory>
#include <mutex>
#include <string>

namespace tavrin {
namespace memory {
namespace posix {

// A FIFO through POSIX calls. Only a FIFO is opened, never through a symbolic link; reads and writes
// resume after signals, every read and write waits in poll (slices of at most 100 ms) before it moves
// bytes, and a reader that has gone makes a write fail instead of raising SIGPIPE. One thread reads or
// writes at a time; Close may come from any thread, and ends a read or write blocked on the pipe with
// "End of File" (the descriptor is closed once that call has returned).
class NamedPipe : public NamedPipeBase {
public:
    static constexpr std::chrono::microseconds kMaximumWaitSlice{100000};
    static constexpr std::chrono::seconds kNotOpenedLogInterval{2};

    NamedPipe(const std::string& pipePath, const std::shared_ptr<const BufferFactory>& bufferFactory,
              const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
              const std::shared_ptr<logging::Logger>& logger);
    ~NamedPipe() override;

    NamedPipe(const NamedPipe&) = delete;
    NamedPipe& operator=(const NamedPipe&) = delete;

    void Print(std::ostream* stream) const override;

    bool Create() override;
    void Destroy() override;
    bool Exists() const override;
    std::string GetPath() const override;
    bool TryOpen(const NamedPipeType& type) override;
    void Close() override;
    bool IsOpen() const override;
    Result Read(void* buffer, size_t size, const boost::optional<std::chrono::milliseconds>& timeout) override;
    Result Write(const void* buffer, size_t size, const boost::optional<std::chrono::milliseconds>& timeout) override;

private:
    using SteadyTime = environment::ITimeProvider::SteadyClockTimePoint;

    template <typename Bytes, typename SystemCall>
    Result GuardedIoOperation(Bytes buffer, size_t size, const NamedPipeType& pipeType,
                              const boost::optional<std::chrono::milliseconds>& timeout, SystemCall systemCall,
                              const char* callName);
    template <typename Bytes, typename SystemCall>
    Result IoOperation(int descriptor, Bytes buffer, size_t size, const NamedPipeType& pipeType,
                       const boost::optional<std::chrono::milliseconds>& timeout, SystemCall systemCall,
                       const char* callName);

    // Without a time-out, waits until the pipe is ready or closed.
    NamedPipeResultStatus WaitForIoReady(int descriptor, const NamedPipeType& type,
                                         const boost::optional<std::chrono::milliseconds>& timeout) const;
    void CloseDescriptorLocked();

    void LogMessage(const logging::LogLevel& level, const std::string& message) const;
    void LogFunctionError(const logging::LogLevel& level, const std::string& callName) const;
    void LogTimeout(const logging::LogLevel& level, const std::string& callName,
                    const std::chrono::milliseconds& timeout, const std::chrono::milliseconds& remaining,
                    const SteadyTime& start, const SteadyTime& current) const;

    const std::string pipePath_;
    const std::shared_ptr<const BufferFactory> bufferFactory_;
    const std::shared_ptr<const environment::ITimeProvider> timeProvider_;
    const std::shared_ptr<logging::Logger> logger_;
    bool created_ = false;
    // Guards the descriptor and the hand-over of a Close that comes while a call is moving bytes.
    mutable std::mutex mutex_;
    int fileDescriptor_ = -1;
    bool ioInProgress_ = false;
    bool closeRequested_ = false;
    // Readable once a Close is waiting for the call in progress.
    int wakeDescriptor_ = -1;
};

}  // namespace posix
}  // namespace memory
}  // namespace tavrin
