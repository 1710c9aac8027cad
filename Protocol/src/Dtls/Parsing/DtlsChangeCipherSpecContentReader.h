#pragma once

#include "Protocol/Dtls/Parsing/IDtlsContentReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Reads the one byte of a change cipher spec message. Stateless.
class DtlsChangeCipherSpecContentReader : public IDtlsContentReader {
public:
    bool TryParse(const std::shared_ptr<DtlsMessageHeader>& header, const memory::Buffer2View<const uint8_t*>& body,
                  std::shared_ptr<IDtlsContent>* content) const override;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
