/*
 * Declares the writer that lays RTP messages out as packets in buffers. The work can be done in
 * stages, where the header part goes into the payload step and the packet into the footer step, or
 * in one call that reports success as a bool. The writing methods are const, so one writer can
 * serve several holders through a pointer to const.
 */
#pragma once

#include "Common/Memory/BufferFactory.h"
#include "Protocol/Rtp/Parsing/IRtpMessageWriter.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

class RtpMessageWriter final : public IRtpMessageWriter {
public:
    RtpMessageWriter(std::shared_ptr<const memory::BufferFactory> bufferFactory,
                     RtpHeaderExtensionWriter extensionWriter);

    memory::Buffer2 CreateBufferWithHeader(const RtpMessage& message) const override;
    memory::Buffer2 CreateBufferWithHeader(const RtpHeader& header,
                                           const RtpContributingSources& sources) const override;
    size_t WriteHeaderToBuffer(const memory::Buffer2View<uint8_t*>& view, const RtpHeader& header,
                               const RtpContributingSources& sources) const override;
    // Payload and header part are both taken as rvalues, so a caller should go on with the
    // returned buffer and no longer use either argument.
    memory::Buffer2 AddPayloadToBuffer(const RtpMessage& message, memory::Buffer2&& payload,
                                       memory::Buffer2&& headerPart) const override;
    memory::Buffer2 AddFooterToBuffer(const RtpMessage& message, memory::Buffer2&& packet) const override;
    bool TryWriteMessage(const RtpMessage& message, memory::Buffer2* packet) const override;

private:
    static void WriteFixedHeader(uint8_t* bytes, uint8_t firstByte, const RtpHeader& header,
                                 const RtpContributingSources& sources);
    // The first byte the message form writes.
    static uint8_t DeriveFirstByte(const RtpMessage& message);
    static bool IsPaddingValid(const RtpMessage& message);

    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    RtpHeaderExtensionWriter extensionWriter_;
};

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
