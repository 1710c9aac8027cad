#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/RecyclingBufferPool.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadContainer.h"

#include <cstddef>
#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {

// Opens the assembly line of an RTP or SRTP packet: allocates the one buffer in which the later
// send stages build the packet (header space + the packet's data + what those stages may add) and
// stores the packet under assembly as the container's assemblyLinePayload. Other payloads pass.
// Lines of up to a datagram's size come from two pools whose blocks return when the socket is done
// with them, on whichever thread, so that a running stream allocates no line.
class RtpAssemblyLineCreatingFilter final : public pipeline::IPayloadFilter2<pipeline::PayloadContainer&&> {
public:
    // Bytes of an RTP fixed header before the CSRC list.
    static constexpr size_t kFixedHeaderSize = 12;
    // Capacities of the pooled lines (an audio packet, a full datagram) and the bytes each pool keeps.
    static constexpr size_t kSmallLineCapacity = 256;
    static constexpr size_t kLargeLineCapacity = 2048;
    static constexpr size_t kKeptLineBytes = 64 * 1024;

    RtpAssemblyLineCreatingFilter(std::shared_ptr<const memory::BufferFactory> bufferFactory, bool reserveRtpHeader,
                                  size_t additionalBufferSize);

    void Print(std::ostream* stream) const override;
    void ApplyFilter(pipeline::PayloadContainer&& container,
                     const pipeline::MediaSinkHandler2<pipeline::PayloadContainer&&>& sink) override;

private:
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const bool reserveRtpHeader_;
    const size_t additionalBufferSize_;
    const memory::RecyclingBufferPool smallLines_;
    const memory::RecyclingBufferPool largeLines_;
};

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
