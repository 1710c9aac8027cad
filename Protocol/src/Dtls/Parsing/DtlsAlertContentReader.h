#pragma once

#include "Protocol/Dtls/Parsing/IDtlsContentReader.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// Reads an alert's two bytes, level and description in either order. Stateless.
class DtlsAlertContentReader : public IDtlsContentReader {
public:
    static constexpr size_t kAlertSize = 2;

    bool TryParse(const std::shared_ptr<DtlsMessageHeader>& header, const memory::Buffer2View<const uint8_t*>& body,
                  std::shared_ptr<IDtlsContent>* content) const override;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
