#include "Protocol/Dtls/Parsing/DtlsMessageReaderFactory.h"

#include "Dtls/Parsing/DtlsCiphertextReader.h"
#include "Dtls/Parsing/DtlsPlaintextReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

DtlsMessageReaderFactory::DtlsMessageReaderFactory(
    const std::shared_ptr<const DtlsMessageContentReaderFactory>& contentReaderFactory)
    : contentReaderFactory_(contentReaderFactory),
      plaintextReader_(std::make_shared<const DtlsPlaintextReader>(contentReaderFactory)),
      ciphertextReader_(std::make_shared<const DtlsCiphertextReader>(contentReaderFactory)) {}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
