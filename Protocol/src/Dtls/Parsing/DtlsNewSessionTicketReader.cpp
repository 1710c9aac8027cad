#include "Dtls/Parsing/DtlsNewSessionTicketReader.h"

#include "Dtls/Parsing/DtlsFieldSequence.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsNewSessionTicketReader::TryParse(const memory::Buffer2View<const uint8_t*>& body) {
    DtlsFieldSequence fields(body, "DtlsNewSessionTicketReader");
    const bool read = fields.TryReadNumber(&ticketLifetimeHint_) && fields.TryRead(&ticket_, "ticket_");
    length_ += fields.GetTaken();
    return read && body.GetSize() >= length_;
}

void DtlsNewSessionTicketReader::Print(std::ostream* stream) const {
    *stream << "DtlsNewSessionTicketReader[Header[" << ticketLifetimeHint_ << "], Ticket[" << ticket_ << "]]";
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
