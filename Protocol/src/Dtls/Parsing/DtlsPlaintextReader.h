#pragma once

#include "Protocol/Dtls/Parsing/DtlsMessageContentReaderFactory.h"
#include "Protocol/Dtls/Parsing/IDtlsMessageReader.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Builds a record of epoch 0 with its content, which must use exactly the header's length.
class DtlsPlaintextReader : public IDtlsMessageReader {
public:
    explicit DtlsPlaintextReader(const std::shared_ptr<const DtlsMessageContentReaderFactory>& contentReaderFactory)
        : contentReaderFactory_(contentReaderFactory), headerReader_(contentReaderFactory->GetHeaderReader()) {}

    bool TryBuildMessageStructure(const memory::Buffer2View<const uint8_t*>& view,
                                  std::shared_ptr<IDtlsMessage>* message) const override;
    bool IsEncrypted() const override { return false; }

private:
    const std::shared_ptr<const DtlsMessageContentReaderFactory> contentReaderFactory_;
    const std::shared_ptr<const DtlsMessageHeaderReader> headerReader_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
