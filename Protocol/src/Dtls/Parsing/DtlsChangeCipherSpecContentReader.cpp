#include "Dtls/Parsing/DtlsChangeCipherSpecContentReader.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Dtls/Parsing/DtlsChangeCipherSpecContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

bool DtlsChangeCipherSpecContentReader::TryParse(const std::shared_ptr<DtlsMessageHeader>& /*header*/,
                                                 const memory::Buffer2View<const uint8_t*>& body,
                                                 std::shared_ptr<IDtlsContent>* content) const {
    if (body.GetSize() < 1) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << body.GetSize()
                             << "] isn't big enough for a change cipher spec [" << 1 << "]";
        return false;
    }
    uint8_t type = 0;
    memory::BufferUtilities::GetUnsignedValue(body, 0, 1, &type);
    if (type != static_cast<uint8_t>(DtlsChangeCipherSpecType::kChangeCipherSpec)) {
        TAVRIN_DROP_DETAIL() << "Unable to cast value [" << static_cast<uint32_t>(type)
                             << "] to DtlsChangeCipherSpecType";
        return false;
    }
    *content = std::make_shared<DtlsChangeCipherSpecContent>();
    return true;
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
