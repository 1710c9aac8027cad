#pragma once

#include "Protocol/Dtls/Parsing/DtlsHelloExtensionType.h"
#include "Protocol/Dtls/Parsing/DtlsVariableLengthFieldReader.h"
#include "Protocol/Dtls/Parsing/IDtlsHelloExtensionReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Any extension without a reader of its own: its type and raw data, not interpreted.
class DtlsDefaultHelloExtensionReader : public IDtlsHelloExtensionReader {
public:
    explicit DtlsDefaultHelloExtensionReader(DtlsHelloExtensionType type) : extensionType_(type) {}

    int Parse(const memory::Buffer2View<const uint8_t*>& view) override;
    uint32_t GetLength() const override { return length_; }
    void Print(std::ostream* stream) const override;

private:
    const DtlsHelloExtensionType extensionType_;
    DtlsVariableLengthFieldReader<unsigned short, unsigned char> extension_;
    uint32_t length_ = 0;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
