#pragma once

#include "Common/Environment/ITimeProvider.h"

#include <cstdint>
#include <memory>
#include <string>

namespace tavrin {
namespace memory {
template <typename T>
class Buffer2View;
}  // namespace memory

namespace logging {

// Dumps packets byte for byte, one file per packet, named
// <directory>/<creation time HHMMSSmmm>_<stem><packet number><extension> after the template path.
// A disabled logger only counts the packets it is given. Not thread-safe: one owner thread.
class BinaryLogger {
public:
    BinaryLogger(const char* fullFilePath, const std::shared_ptr<environment::ITimeProvider>& timeProvider,
                 bool enabled);

    // Writes the packet when enabled; counts it in every case. Never throws for an I/O problem.
    void Log(const memory::Buffer2View<const uint8_t*>& view);

    uint64_t GetPacketCounter() const { return packetCounter_; }

private:
    std::shared_ptr<environment::ITimeProvider> timeProvider_;
    bool enabled_;
    uint64_t packetCounter_ = 0;
    std::string directory_;
    // "<creation time>_<stem>": the part of every file name before the packet number.
    std::string namePrefix_;
    std::string extension_;
};

}  // namespace logging
}  // namespace tavrin
