#include "Protocol/Dtls/Parsing/DtlsMessageContentReaderFactory.h"

#include "Dtls/Parsing/DtlsAlertContentReader.h"
#include "Dtls/Parsing/DtlsChangeCipherSpecContentReader.h"
#include "Dtls/Parsing/DtlsHandshakeContentReader.h"
#include "Dtls/Parsing/DtlsHandshakeTypeReaderFactory.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace {

constexpr DtlsProtocolVersion kDtls10{254, 255};
constexpr DtlsProtocolVersion kDtls12{254, 253};

}  // namespace

DtlsMessageContentReaderFactory::DtlsMessageContentReaderFactory()
    : headerReader_(std::make_shared<const DtlsMessageHeaderReader>()),
      changeCipherSpecContentReader_(std::make_shared<const DtlsChangeCipherSpecContentReader>()),
      alertContentReader_(std::make_shared<const DtlsAlertContentReader>()),
      dtls10HandshakeContentReader_(std::make_shared<const DtlsHandshakeContentReader>(
          std::make_shared<const DtlsHandshakeTypeReaderFactory>(kDtls10))),
      dtls12HandshakeContentReader_(std::make_shared<const DtlsHandshakeContentReader>(
          std::make_shared<const DtlsHandshakeTypeReaderFactory>(kDtls12))) {}

std::shared_ptr<const IDtlsContentReader> DtlsMessageContentReaderFactory::GetContentReader(
    const DtlsMessageHeader& header) const {
    switch (header.GetContentType()) {
        case DtlsContentType::kChangeCipherSpec:
            return changeCipherSpecContentReader_;
        case DtlsContentType::kAlert:
            return alertContentReader_;
        case DtlsContentType::kHandshake: {
            const DtlsProtocolVersion version = header.GetVersion();
            return version.major == kDtls12.major && version.minor == kDtls12.minor ? dtls12HandshakeContentReader_
                                                                                    : dtls10HandshakeContentReader_;
        }
        case DtlsContentType::kApplicationData:
        case DtlsContentType::kHeartbeat:
            break;
    }
    return nullptr;
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
