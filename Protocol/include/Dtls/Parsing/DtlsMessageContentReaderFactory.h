#pragma once

#include "Protocol/Dtls/Parsing/DtlsMessageHeader.h"
#include "Protocol/Dtls/Parsing/DtlsMessageHeaderReader.h"
#include "Protocol/Dtls/Parsing/IDtlsContentReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// One content reader per content type the parser decodes: change cipher spec, alert, and handshake
// twice (DTLS 1.2 records, and every other version). Immutable.
class DtlsMessageContentReaderFactory {
public:
    DtlsMessageContentReaderFactory();

    std::shared_ptr<const DtlsMessageHeaderReader> GetHeaderReader() const { return headerReader_; }
    // Empty for application data and heartbeat records.
    std::shared_ptr<const IDtlsContentReader> GetContentReader(const DtlsMessageHeader& header) const;

private:
    const std::shared_ptr<const DtlsMessageHeaderReader> headerReader_;
    const std::shared_ptr<const IDtlsContentReader> changeCipherSpecContentReader_;
    const std::shared_ptr<const IDtlsContentReader> alertContentReader_;
    const std::shared_ptr<const IDtlsContentReader> dtls10HandshakeContentReader_;
    const std::shared_ptr<const IDtlsContentReader> dtls12HandshakeContentReader_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
