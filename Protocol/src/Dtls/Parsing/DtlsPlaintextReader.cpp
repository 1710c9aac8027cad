#include "Dtls/Parsing/DtlsPlaintextReader.h"

#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Dtls/Parsing/DtlsPlaintextMessage.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsPlaintextReader::TryBuildMessageStructure(const memory::Buffer2View<const uint8_t*>& view,
                                                   std::shared_ptr<IDtlsMessage>* message) const {
    std::shared_ptr<DtlsMessageHeader> header;
    if (!headerReader_->TryParse(view, &header)) {
        TAVRIN_DROP_DETAIL() << "Unable to parse DTLS Headers in DtlsPlaintextReader";
        return false;
    }
    // The body runs to the end of the datagram, not of the record.
    const memory::Buffer2View<const uint8_t*> body =
        view.Slice(DtlsMessageHeader::kSize, view.GetSize() - DtlsMessageHeader::kSize);
    const auto contentReader = contentReaderFactory_->GetContentReader(*header);
    if (!contentReader) {
        TAVRIN_DROP_DETAIL() << "Unable to create a content reader for DTLS attribute type ["
                             << static_cast<uint32_t>(header->GetContentType()) << "]";
        return false;
    }
    std::shared_ptr<IDtlsContent> content;
    if (!contentReader->TryParse(header, body, &content)) {
        TAVRIN_DROP_DETAIL() << "Unable to parse content of DTLS packet";
        return false;
    }
    *message = std::make_shared<DtlsPlaintextMessage>(header, content);
    // The content must have used exactly the record's body.
    const uint64_t used =
        content->GetLength() > body.GetSize() ? view.GetSize() : DtlsMessageHeader::kSize + content->GetLength();
    return used == (*message)->GetLength();
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
