#pragma once

#include "Common/System/IPrintable.h"

#include <cstdint>
#include <optional>

namespace tavrin {
namespace network {

// Kernel buffer sizes asked for a UDP socket; an absent size means the default below. The
// environment overrides of UdpSocketOptionsOverrides replace either size, given or not.
struct UdpSocketOptions : public system::IPrintable {
    // 1096 KiB: large enough to ride out a burst of video packets while a reader thread is busy.
    static constexpr uint64_t kDefaultReceiveBufferSize = 1122304;
    static constexpr uint64_t kDefaultSendBufferSize = 32768;

    std::optional<uint64_t> ReceiveBufferSizeInBytes;
    std::optional<uint64_t> SendBufferSizeInBytes;

    void Print(std::ostream* stream) const override;
};

}  // namespace network
}  // namespace tavrin
