/*
 * Wires the message readers and writers together in the constructor, giving them the same header,
 * sender SSRC and index helpers.
 */
#include "Rtcp/Parsing/RtcpMessageReaderFactory.h"

#include "Rtcp/Parsing/RtcpPacketReaderFactory.h"
#include "Rtcp/Parsing/RtcpPacketWriterFactory.h"

namespace tavrin {
namespace protocol {
namespace rtcp {
namespace parsing {

// Members are initialized in the order of their declaration, not of this list. The header reader
// factory is declared first because the readers take their helpers from it. The buffer factory is
// copied into both readers and moved into the compound writer, which must therefore stay last; a
// member initialized after it would receive a null pointer.
RtcpMessageReaderFactory::RtcpMessageReaderFactory(std::shared_ptr<const memory::BufferFactory> bufferFactory)
    : indexReader_(std::make_shared<RtcpIndexReader>()),
      indexWriter_(std::make_shared<RtcpIndexWriter>()),
      compoundReader_(std::make_shared<RtcpDecryptedCompoundMessageReader>(
          headerReaderFactory_.GetRtcpHeaderReader(), headerReaderFactory_.GetRtcpSenderSsrcReader(),
          std::make_shared<RtcpPacketReaderFactory>(std::make_shared<const RtcpPacketFactory>(),
                                                    headerReaderFactory_.GetRtcpSenderSsrcReader()),
          indexReader_, bufferFactory)),
      encryptedReader_(std::make_shared<RtcpEncryptedMessageReader>(headerReaderFactory_.GetRtcpHeaderReader(),
                                                                    headerReaderFactory_.GetRtcpSenderSsrcReader(),
                                                                    indexReader_, bufferFactory)),
      compoundWriter_(std::make_shared<RtcpDecryptedCompoundMessageWriter>(std::make_shared<RtcpPacketWriterFactory>(),
                                                                           std::move(bufferFactory), indexWriter_)) {}

}  // namespace parsing
}  // namespace rtcp
}  // namespace protocol
}  // namespace tavrin
