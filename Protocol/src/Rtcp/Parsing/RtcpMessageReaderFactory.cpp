#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

RtcpMessageReaderFactory::RtcpMessageReaderFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : headerReader_(std::make_shared<RtcpHeaderReader>()),
      senderSsrcReader_(std::make_shared<RtcpSenderSsrcReader>()),
      indexReader_(std::make_shared<RtcpIndexReader>()),
      indexWriter_(std::make_shared<RtcpIndexWriter>()),
      compoundReader_(std::make_shared<RtcpDecryptedCompoundMessageReader>(
          headerReader_, senderSsrcReader_, std::make_shared<RtcpUnknownPacketReader>(senderSsrcReader_), indexReader_,
          bufferFactory)),
      encryptedReader_(
          std::make_shared<RtcpEncryptedMessageReader>(headerReader_, senderSsrcReader_, indexReader_, bufferFactory)),
      compoundWriter_(std::make_shared<RtcpDecryptedCompoundMessageWriter>(std::make_shared<RtcpUnknownPacketWriter>(),
                                                                           std::move(bufferFactory), indexWriter_)) {}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
