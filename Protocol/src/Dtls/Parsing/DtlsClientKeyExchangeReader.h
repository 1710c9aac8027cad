#pragma once

#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"
#include "Protocol/Dtls/Parsing/IDtlsVariableLengthFieldReader.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// client_key_exchange (RFC 5246, section 7.4.7): one field with a two-byte prefix (an encrypted
// pre-master secret or a Diffie-Hellman value) or a one-byte prefix (an elliptic-curve point, RFC 4492);
// when both read the body, the one-byte form is taken.
class DtlsClientKeyExchangeReader : public IDtlsHandshakeTypeReader {
public:
    DtlsClientKeyExchangeReader();

    bool TryParse(const memory::Buffer2View<const uint8_t*>& body) override;
    uint64_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override;

private:
    std::vector<std::shared_ptr<IDtlsVariableLengthFieldReader>> preMasterSecretReaders_;
    int preMasterSecretReaderIndex_ = -1;
    uint64_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
