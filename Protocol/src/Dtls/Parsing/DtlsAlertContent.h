/*
 * Holds one parsed alert as an unchanging value, filled once by the constructor and then read
 * through the getters or written as text by Print.
 */
#pragma once

#include "Protocol/Dtls/Parsing/DtlsAlertDescriptionType.h"
#include "Protocol/Dtls/Parsing/DtlsAlertLevelType.h"
#include "Protocol/Dtls/Parsing/IDtlsContent.h"

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {

// An alert (RFC 5246, section 7.2): level and description; its length is the record's.
class DtlsAlertContent : public IDtlsContent {
public:
    DtlsAlertContent(DtlsAlertLevelType level, DtlsAlertDescriptionType description, uint64_t totalAlertLength)
        : alertLevel_(level), alertDescription_(description), totalAlertLength_(totalAlertLength) {}

    // The length given to the constructor, not one worked out from the two fields;
    // DtlsAlertContentReader passes the length from the message header.
    uint64_t GetLength() const override { return totalAlertLength_; }
    bool IsFragment() const override { return false; }
    DtlsAlertLevelType GetAlertLevel() const { return alertLevel_; }
    DtlsAlertDescriptionType GetAlertDescription() const { return alertDescription_; }

    void Print(std::ostream* stream) const override {
        *stream << "DtlsAlertContent[AlertLevel=" << alertLevel_ << ", AlertDescription=" << alertDescription_
                << ", TotalAlertLength=" << totalAlertLength_ << "]";
    }

private:
    // The const fields let one object be shared through several pointers without changing under a
    // reader. They also rule out assigning one alert to another.
    const DtlsAlertLevelType alertLevel_;
    const DtlsAlertDescriptionType alertDescription_;
    const uint64_t totalAlertLength_;
};

}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
