#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Memory/NamedPipeBase.h"

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace memory {
namespace posix {

// A FIFO through POSIX calls. Only a FIFO is opened, never through a symbolic link; reads and writes
// resume after signals, waits use poll in slices of at most 100 ms, and a reader that has gone
// makes a write fail instead of raising SIGPIPE. One thread at a time.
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
    Result IoOperation(Bytes buffer, size_t size, const NamedPipeType& pipeType,
                       const boost::optional<std::chrono::milliseconds>& timeout, SystemCall systemCall,
                       const char* callName);

    NamedPipeResultStatus WaitForIoReady(const NamedPipeType& type, const std::chrono::milliseconds& timeout) const;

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
    int fileDescriptor_ = -1;
};

}  // namespace posix
}  // namespace memory
}  // namespace tavrin
