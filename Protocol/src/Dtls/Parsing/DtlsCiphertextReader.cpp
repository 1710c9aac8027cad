#include "Dtls/Parsing/DtlsCiphertextReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Dtls/Parsing/DtlsCiphertextMessage.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsCiphertextReader::TryBuildMessageStructure(const memory::Buffer2View<const uint8_t*>& view,
                                                    std::shared_ptr<IDtlsMessage>* message) const {
    std::shared_ptr<DtlsMessageHeader> header;
    if (!headerReader_->TryParse(view, &header)) {
        TAVRIN_DROP_DETAIL() << "Unable to parse DTLS Headers in DtlsCiphertextReader";
        return false;
    }
    *message = std::make_shared<DtlsCiphertextMessage>(
        header, memory::Buffer2(view.Slice(DtlsMessageHeader::kSize, view.GetSize() - DtlsMessageHeader::kSize)));
    return true;
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
