#pragma once

#include "Common/Memory/Buffer2.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// A fragment of a handshake message (RFC 6347, section 4.2.3): its header and bytes, not decoded further.
class DtlsHandshakeFragmentContent : public IDtlsHandshakeContent {
public:
    DtlsHandshakeFragmentContent(const DtlsHandshakeHeader& header, memory::Buffer2&& fragment)
        : handshakeHeader_(header), fragment_(std::move(fragment)) {}

    uint64_t GetLength() const override { return fragment_.GetTotalSize() + DtlsHandshakeHeader::kSize; }
    bool IsFragment() const override { return true; }
    const DtlsHandshakeHeader& GetHandshakeHeader() const override { return handshakeHeader_; }
    const memory::Buffer2& GetFragment() const { return fragment_; }

    void Print(std::ostream* stream) const override;

private:
    const DtlsHandshakeHeader handshakeHeader_;
    const memory::Buffer2 fragment_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
