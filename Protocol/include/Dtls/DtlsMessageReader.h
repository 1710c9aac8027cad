#pragma once

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Protocol/Dtls/Parsing/DtlsMessageHeader.h"
#include "Protocol/Dtls/Parsing/DtlsMessageHeaderReader.h"
#include "Protocol/Dtls/Parsing/DtlsMessageReaderFactory.h"
#include "Protocol/Dtls/Parsing/IDtlsMessage.h"
#include "Protocol/Dtls/Parsing/IDtlsMessageReader.h"

#include <boost/optional.hpp>

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {

// Cuts a DTLS datagram (RFC 6347) into its records and decodes what it can of each, for log lines only:
// the datagram is never changed, copied or held back. Immutable: both directions share one reader.
class DtlsMessageReader {
public:
    // One record: its bytes (sharing the datagram's storage), its header and, when it could be decoded,
    // its message. An entry without a header is always the last one.
    struct BufferAndMessage {
        memory::Buffer2 buffer;
        boost::optional<std::shared_ptr<parsing::DtlsMessageHeader>> header;
        boost::optional<std::shared_ptr<parsing::IDtlsMessage>> message;
    };

    DtlsMessageReader(const std::shared_ptr<const parsing::DtlsMessageHeaderReader>& headerReader,
                      const std::shared_ptr<const parsing::DtlsMessageReaderFactory>& messageReaderFactory);

    // A reader over new factories, built in their order.
    static std::shared_ptr<const DtlsMessageReader> Create();

    // The entries in datagram order; *remainder receives the bytes after the last record split off
    // (empty when the records used the datagram up). Never throws and never reads past the datagram.
    std::vector<BufferAndMessage> ParseMessages(const memory::Buffer2View<const uint8_t*>& datagram,
                                                memory::Buffer2View<const uint8_t*>* remainder) const;

private:
    const std::shared_ptr<const parsing::DtlsMessageHeaderReader> headerReader_;
    const std::shared_ptr<const parsing::DtlsMessageReaderFactory> messageReaderFactory_;
    const std::shared_ptr<const parsing::IDtlsMessageReader> plaintextReader_;
    const std::shared_ptr<const parsing::IDtlsMessageReader> ciphertextReader_;
};

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
