#pragma once

#include "Common/Memory/NamedPipeResultStatus.h"
#include "Common/Memory/NamedPipeType.h"
#include "Common/System/IPrintable.h"

#include <chrono>
#include <cstddef>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace memory {

// A FIFO in the file system carrying a byte stream between this process and another. A time-out is
// the budget of the whole call; without one each system call blocks until it moves data or fails.
class INamedPipe : public system::IPrintable {
public:
    struct Result {
        NamedPipeResultStatus status;
        size_t processed;  // bytes this call moved before it returned
    };

    ~INamedPipe() override = default;

    // Makes the FIFO unless something exists at the path; true when this call made it.
    virtual bool Create() = 0;
    // Closes the pipe and removes the FIFO when this object made it.
    virtual void Destroy() = 0;
    virtual bool Exists() const = 0;
    virtual std::string GetPath() const = 0;
    // Opens one end without waiting for the other end.
    virtual bool TryOpen(const NamedPipeType& type) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;
    // Moves exactly size bytes unless the end of the stream, an error or the time-out comes first.
    virtual Result Read(void* buffer, size_t size, const boost::optional<std::chrono::milliseconds>& timeout) = 0;
    virtual Result Write(const void* buffer, size_t size,
                         const boost::optional<std::chrono::milliseconds>& timeout) = 0;
    // Reads and discards size bytes.
    virtual Result Skip(size_t size, const boost::optional<std::chrono::milliseconds>& timeout) = 0;
};

}  // namespace memory
}  // namespace tavrin
