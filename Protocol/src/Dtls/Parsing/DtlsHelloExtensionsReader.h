#pragma once

#include "Dtls/Parsing/DtlsHelloExtensionReaderFactory.h"
#include "Protocol/Dtls/Parsing/IDtlsHelloExtensionReader.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// The extension block of a hello message (RFC 5246, section 7.4.1.4):
//
//   uint16 block length | { uint16 type | uint16 length | data } ...
//
// Each extension must end inside the declared block; bytes after the block are left to the caller.
class DtlsHelloExtensionsReader : public IDtlsHelloExtensionsReader {
public:
    static constexpr size_t kBlockLengthSize = 2;
    static constexpr size_t kExtensionTypeSize = 2;

    explicit DtlsHelloExtensionsReader(const std::shared_ptr<const DtlsHelloExtensionReaderFactory>& factory)
        : helloExtensionReaderFactory_(factory) {}

    int Parse(const memory::Buffer2View<const uint8_t*>& view) override;
    uint32_t GetLength() const override { return length_; }
    const std::vector<std::shared_ptr<IDtlsHelloExtensionReader>>& GetExtensions() const { return extensions_; }
    void Print(std::ostream* stream) const override;

private:
    uint16_t extensionsLength_ = 0;
    std::vector<std::shared_ptr<IDtlsHelloExtensionReader>> extensions_;
    uint32_t length_ = 0;
    const std::shared_ptr<const DtlsHelloExtensionReaderFactory> helloExtensionReaderFactory_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
