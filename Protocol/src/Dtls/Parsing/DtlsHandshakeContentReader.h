#pragma once

#include "Protocol/Dtls/Parsing/IDtlsContentReader.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReaderFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Reads the handshake header of a record, and the message body when the record holds the whole
// message; a fragment is kept as it is. Reassembles nothing. Immutable.
class DtlsHandshakeContentReader : public IDtlsContentReader {
public:
    explicit DtlsHandshakeContentReader(
        const std::shared_ptr<const IDtlsHandshakeTypeReaderFactory>& handshakeTypeReaderFactory)
        : handshakeTypeReaderFactory_(handshakeTypeReaderFactory) {}

    bool TryParse(const std::shared_ptr<DtlsMessageHeader>& header, const memory::Buffer2View<const uint8_t*>& body,
                  std::shared_ptr<IDtlsContent>* content) const override;

private:
    const std::shared_ptr<const IDtlsHandshakeTypeReaderFactory> handshakeTypeReaderFactory_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
