#pragma once

#include "Protocol/Dtls/Parsing/DtlsMessageContentReaderFactory.h"
#include "Protocol/Dtls/Parsing/IDtlsMessageReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Builds a protected record: its header, and its bytes undecoded.
class DtlsCiphertextReader : public IDtlsMessageReader {
public:
    explicit DtlsCiphertextReader(const std::shared_ptr<const DtlsMessageContentReaderFactory>& contentReaderFactory)
        : contentReaderFactory_(contentReaderFactory), headerReader_(contentReaderFactory->GetHeaderReader()) {}

    bool TryBuildMessageStructure(const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IDtlsMessage>* message) const override;
    bool IsEncrypted() const override { return true; }

private:
    const std::shared_ptr<const DtlsMessageContentReaderFactory> contentReaderFactory_;
    const std::shared_ptr<const DtlsMessageHeaderReader> headerReader_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
