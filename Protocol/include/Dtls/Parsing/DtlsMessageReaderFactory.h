#pragma once

#include "Protocol/Dtls/Parsing/DtlsMessageContentReaderFactory.h"
#include "Protocol/Dtls/Parsing/IDtlsMessageReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The two record readers: plaintext (epoch 0, content decoded) and protected (any other epoch). Immutable.
class DtlsMessageReaderFactory {
public:
    explicit DtlsMessageReaderFactory(
        const std::shared_ptr<const DtlsMessageContentReaderFactory>& contentReaderFactory);

    std::shared_ptr<const IDtlsMessageReader> GetPlaintextReader() const { return plaintextReader_; }
    std::shared_ptr<const IDtlsMessageReader> GetCiphertextReader() const { return ciphertextReader_; }

private:
    const std::shared_ptr<const DtlsMessageContentReaderFactory> contentReaderFactory_;
    const std::shared_ptr<const IDtlsMessageReader> plaintextReader_;
    const std::shared_ptr<const IDtlsMessageReader> ciphertextReader_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
