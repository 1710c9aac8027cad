#pragma once

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"

#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {

// Cuts a byte stream arriving in payloads of any size into payloads of exactly outputPacketSize
// bytes (such as 188-byte MPEG-TS packets). Bytes that do not fill a packet wait for the next
// input; each packet carries the fields of the input that completed it and the next sequence
// number. Not for overlapping calls.
class FixedSizePacketReassemblingFilter final : public pipeline::ISharedPayloadFilter {
public:
    // An outputPacketSize of 0 fails with TavrinException.
    FixedSizePacketReassemblingFilter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                      const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                      uint64_t outputPacketSize, pipeline::MediaType outputMediaType,
                                      pipeline::MediaProtocol outputMediaProtocol);

    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;
    void Print(std::ostream* stream) const override;

private:
    void AddToReassemblyBuffer(const std::shared_ptr<const memory::DirectPointer>& piece);
    void SendAndEraseReassemblyBuffer(const pipeline::SharedPayloadSinkHandler& sink);
    std::shared_ptr<pipeline::Payload> BuildPayload(const std::shared_ptr<const memory::IBuffer>& buffer);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const uint64_t outputPacketSize_;
    const pipeline::MediaType outputMediaType_;
    const pipeline::MediaProtocol outputMediaProtocol_;
    std::shared_ptr<memory::Buffer> reassemblyBuffer_;
    std::shared_ptr<pipeline::Payload> lastInputPayload_;
    uint64_t sequenceNumber_ = 0;
    // Whether the packet being cut is the last one the current input completes.
    bool endsInput_ = false;
};

}  // namespace media
}  // namespace tavrin
