#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Dtls/Parsing/IDtlsMessage.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// A record of a non-zero epoch: its protected bytes (to the end of the datagram) are kept, never
// decoded or printed.
class DtlsCiphertextMessage : public IDtlsMessage {
public:
    DtlsCiphertextMessage(const std::shared_ptr<DtlsMessageHeader>& header, memory::Buffer2&& ciphertext)
        : header_(header), ciphertext_(std::move(ciphertext)) {}

    uint64_t GetLength() const override { return uint64_t{header_->GetLength()} + DtlsMessageHeader::kSize; }
    DtlsContentType GetContentType() const override { return header_->GetContentType(); }
    bool TryGetHandshakeMessageType(DtlsHandshakeMessageType*) const override { return false; }
    bool IsFragment() const override { return false; }
    std::shared_ptr<DtlsMessageHeader> GetMessageHeader() const override { return header_; }
    const memory::Buffer2& GetCiphertext() const { return ciphertext_; }

    void Print(std::ostream* stream) const override { *stream << "DtlsCiphertextMessage[" << *header_ << "]"; }

private:
    const std::shared_ptr<DtlsMessageHeader> header_;
    const memory::Buffer2 ciphertext_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
