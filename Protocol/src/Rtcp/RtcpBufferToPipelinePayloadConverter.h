#pragma once

#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/IPrintable.h"
#include "Protocol/Crypto/IDtlsContextRetriever.h"
#include "Rtcp/Parsing/RtcpDecryptedCompoundMessageReader.h"
#include "Rtcp/Parsing/RtcpEncryptedMessageReader.h"
#include "Rtcp/RtcpMessageToPipelinePayloadConverter.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace rtcp {

// A received datagram as a payload: SRTCP framed by the verified remote profile when the
// retriever is enabled, else plain RTCP (RFC 3550, no footer) read whole and written anew.
class RtcpBufferToPipelinePayloadConverter {
public:
    RtcpBufferToPipelinePayloadConverter(
        std::shared_ptr<const parsing::RtcpEncryptedMessageReader> encryptedReader,
        std::shared_ptr<const parsing::RtcpDecryptedCompoundMessageReader> compoundReader,
        std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> converter,
        std::shared_ptr<const memory::BufferFactory> bufferFactory);

    bool TryBuildMessage(const memory::Buffer2View<const uint8_t*>& buffer,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                         const std::shared_ptr<const system::IPrintable>& source,
                         std::shared_ptr<pipeline::Payload>* payload) const;
    // The same over an IBuffer; the payload shares its storage.
    bool TryBuildMessage(const std::shared_ptr<const memory::IBuffer>& buffer,
                         const std::shared_ptr<const protocol::crypto::IDtlsContextRetriever>& retriever,
                         const std::shared_ptr<const system::IPrintable>& source,
                         std::shared_ptr<pipeline::Payload>* payload) const;

private:
    const std::shared_ptr<const parsing::RtcpEncryptedMessageReader> encryptedReader_;
    const std::shared_ptr<const parsing::RtcpDecryptedCompoundMessageReader> compoundReader_;
    const std::shared_ptr<const RtcpMessageToPipelinePayloadConverter> converter_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
};

}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
