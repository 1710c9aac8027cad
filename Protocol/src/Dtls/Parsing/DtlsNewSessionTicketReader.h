#pragma once

#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReader.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"

#include <cstdint>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The body of a NewSessionTicket (RFC 5077, section 3.3): a 32-bit lifetime hint and an opaque ticket with
// a 16-bit length.
class DtlsNewSessionTicketReader : public IDtlsHandshakeTypeReader {
public:
    bool TryParse(const memory::Buffer2View<const uint8_t*>& body) override;
    uint64_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override;

private:
    uint32_t ticketLifetimeHint_ = 0;
    DtlsVariableLengthFieldReader<unsigned short, unsigned char> ticket_;
    uint64_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
