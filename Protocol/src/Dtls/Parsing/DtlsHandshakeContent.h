#pragma once

#include "Protocol/Dtls/Parsing/IDtlsHandshakeContent.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeTypeReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// One whole handshake message: its header and the body reader that decoded it.
class DtlsHandshakeContent : public IDtlsHandshakeContent {
public:
    DtlsHandshakeContent(const DtlsHandshakeHeader& header,
                         const std::shared_ptr<IDtlsHandshakeTypeReader>& handshakeTypeReader)
        : handshakeHeader_(header), handshakeTypeReader_(handshakeTypeReader) {}

    // The length the header declares, whatever the body reader consumed.
    uint64_t GetLength() const override { return uint64_t{handshakeHeader_.length} + DtlsHandshakeHeader::kSize; }
    bool IsFragment() const override { return false; }
    const DtlsHandshakeHeader& GetHandshakeHeader() const override { return handshakeHeader_; }
    const std::shared_ptr<IDtlsHandshakeTypeReader>& GetHandshakeTypeReader() const { return handshakeTypeReader_; }

    void Print(std::ostream* stream) const override;

private:
    const DtlsHandshakeHeader handshakeHeader_;
    const std::shared_ptr<IDtlsHandshakeTypeReader> handshakeTypeReader_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
