#pragma once

#include "Protocol/Dtls/Parsing/DtlsChangeCipherSpecType.h"
#include "Protocol/Dtls/Parsing/IDtlsContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// A change cipher spec message (RFC 5246, section 7.1): one byte.
class DtlsChangeCipherSpecContent : public IDtlsContent {
public:
    uint64_t GetLength() const override { return 1; }
    bool IsFragment() const override { return false; }

    void Print(std::ostream* stream) const override { *stream << "DtlsChangeCipherSpecContent[Type=" << type_ << "]"; }

private:
    const DtlsChangeCipherSpecType type_ = DtlsChangeCipherSpecType::kChangeCipherSpec;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
