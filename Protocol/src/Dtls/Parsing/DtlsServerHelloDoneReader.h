#pragma once

#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// server_hello_done (RFC 5246, section 7.4.5): an empty body; nothing is read.
class DtlsServerHelloDoneReader : public IDtlsHandshakeTypeReader {
public:
    bool TryParse(const memory::Buffer2View<const uint8_t*>&) override { return true; }
    uint64_t GetLength() const override { return 0; }
    void Print(std::ostream* stream) const override { *stream << "DtlsServerHelloDoneReader[]"; }
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
