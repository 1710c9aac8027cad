#pragma once

#include "Pipeline/MediaProtocol.h"
#include "Pipeline/PayloadFlows.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace memory {
class Buffer;
class BufferFactory;
class IBuffer;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace video {

// Turns H.264 NAL units (one per payload, header byte first, no start code) into RTP payloads:
// a NAL unit of up to 1050 bytes goes on whole as a single NAL unit packet, a larger one as FU-A
// fragments of at most 1050 bytes. Never aggregates. The NAL unit's bytes are never copied.
class H264PayloadFragmentizer final : public pipeline::ISharedPayloadFilter {
public:
    static constexpr pipeline::MediaProtocol kMediaProtocol = pipeline::MediaProtocol::kH264;
    static constexpr size_t kMaximumPacketSize = 1050;

    H264PayloadFragmentizer(const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                            const std::shared_ptr<const memory::BufferFactory>& bufferFactory);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

    // The two-byte FU indicator and FU header for a fragment of the NAL unit with header nalHeader.
    std::shared_ptr<memory::Buffer> GetPayloadHeader(uint8_t nalHeader, bool isStart, bool isEnd) const;

private:
    // Shared by every fragment that needs it; never written after it is made.
    const std::shared_ptr<const memory::IBuffer>& GetSharedPayloadHeader(uint8_t nalHeader, bool isStart, bool isEnd);

    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    uint64_t nextSequenceNumber_ = 0;
    std::array<std::shared_ptr<const memory::IBuffer>, 512> payloadHeaders_;
};

}  // namespace video
}  // namespace media
}  // namespace tavrin
