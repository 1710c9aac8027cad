/*
 * Turns the body of an alert record into a DtlsAlertContent. The lengths are checked first, then
 * the two leading bytes are matched against the known levels and descriptions, and the content is
 * built with the header's length.
 */
#include "Dtls/Parsing/DtlsAlertContentReader.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Dtls/Parsing/DtlsAlertContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace {

// The value is compared before the cast, so no level outside the two named ones can arise. On
// false *level is left unchanged.
bool TryCastLevel(uint8_t value, DtlsAlertLevelType* level) {
    if (value != static_cast<uint8_t>(DtlsAlertLevelType::kWarning) &&
        value != static_cast<uint8_t>(DtlsAlertLevelType::kFatal)) {
        return false;
    }
    *level = static_cast<DtlsAlertLevelType>(value);
    return true;
}

}  // namespace

bool DtlsAlertContentReader::TryParse(const std::shared_ptr<DtlsMessageHeader>& header,
                                      const memory::Buffer2View<const uint8_t*>& body,
                                      std::shared_ptr<IDtlsContent>* content) const {
    if (header->GetLength() < kAlertSize) {
        TAVRIN_DROP_DETAIL() << "Header length [" << header->GetLength()
                             << "] needs to be greater than or equal to size of alert message [" << kAlertSize << "]";
        return false;
    }
    // The header's length is only a claim; this tests the bytes really at hand before offsets 0
    // and 1 are read.
    if (body.GetSize() < kAlertSize) {
        TAVRIN_DROP_DETAIL() << "Incoming buffer size [" << body.GetSize() << "] isn't big enough for an alert ["
                             << kAlertSize << "]";
        return false;
    }
    uint8_t first = 0;
    uint8_t second = 0;
    memory::BufferUtilities::GetUnsignedValue(body, 0, 1, &first);
    memory::BufferUtilities::GetUnsignedValue(body, 1, 1, &second);
    DtlsAlertLevelType level = DtlsAlertLevelType::kWarning;
    DtlsAlertDescriptionType description = DtlsAlertDescriptionType::kCloseNotify;
    // The usual order is tried first, and a first byte that is a level settles it: an unknown
    // description after it fails without trying the swap. With the RFC 5246 values, 2 then 40 is a
    // fatal handshake_failure, and 40 then 2 gives the same through the other branch.
    if (TryCastLevel(first, &level)) {
        if (!TryCastDtlsAlertDescriptionType(second, &description)) {
            TAVRIN_DEBUG_ASSERT(
                false, "Unable to cast value [" << static_cast<uint32_t>(second) << "] to DtlsAlertDescriptionType");
            return false;
        }
    } else {
        // The two bytes are accepted in either order.
        if (!TryCastDtlsAlertDescriptionType(first, &description)) {
            TAVRIN_DROP_DETAIL() << "Unable to cast value [" << static_cast<uint32_t>(first)
                                 << "] to DtlsAlertLevelType nor DtlsAlertDescriptionType";
            return false;
        }
        if (!TryCastLevel(second, &level)) {
            TAVRIN_DROP_DETAIL() << "Unable to cast value [" << static_cast<uint32_t>(second)
                                 << "] to DtlsAlertLevelType";
            return false;
        }
    }
    *content = std::make_shared<DtlsAlertContent>(level, description, header->GetLength());
    // *content is already set when this last check runs. A header length of 10 with a body of 2
    // bytes gives false with a content in place, so callers must go by the return value.
    return (*content)->GetLength() <= body.GetSize();
}

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
