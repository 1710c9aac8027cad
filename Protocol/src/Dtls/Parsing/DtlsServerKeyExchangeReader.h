#pragma once

#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// server_key_exchange (RFC 5246, section 7.4.3): accepted without being read.
class DtlsServerKeyExchangeReader : public IDtlsHandshakeTypeReader {
public:
    bool TryParse(const memory::Buffer2View<const uint8_t*>&) override { return true; }
    uint64_t GetLength() const override { return 0; }
    void Print(std::ostream* stream) const override { *stream << "DtlsServerKeyExchangeReader[]"; }
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
