#pragma once

#include "Protocol/Dtls/Parsing/IDtlsContent.h"
#include "Protocol/Dtls/Parsing/IDtlsMessage.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// A record of epoch 0 with its decoded content.
class DtlsPlaintextMessage : public IDtlsMessage {
public:
    DtlsPlaintextMessage(const std::shared_ptr<DtlsMessageHeader>& header, const std::shared_ptr<IDtlsContent>& content)
        : header_(header), content_(content) {}

    uint64_t GetLength() const override { return uint64_t{header_->GetLength()} + DtlsMessageHeader::kSize; }
    DtlsContentType GetContentType() const override { return header_->GetContentType(); }
    bool TryGetHandshakeMessageType(DtlsHandshakeMessageType* type) const override;
    bool IsFragment() const override { return content_->IsFragment(); }
    std::shared_ptr<DtlsMessageHeader> GetMessageHeader() const override { return header_; }
    const std::shared_ptr<IDtlsContent>& GetContent() const { return content_; }

    void Print(std::ostream* stream) const override;

private:
    const std::shared_ptr<DtlsMessageHeader> header_;
    const std::shared_ptr<IDtlsContent> content_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
