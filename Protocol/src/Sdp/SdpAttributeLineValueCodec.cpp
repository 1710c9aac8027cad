#include "Sdp/SdpAttributeLineValueCodec.h"

#include "Common/Logging/LogStatement.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"
#include "Sdp/SdpParseUtilities.h"
#include "Sdp/SdpValueArena.h"

#include <utility>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace {

constexpr std::string_view kUnknownAttributeName = "unknown attribute";

}  // namespace

SdpAttributeLineValueCodec::SdpAttributeLineValueCodec(
    std::shared_ptr<const SdpAttributeValueCodecFactory> codecFactory, std::shared_ptr<logging::Logger> logger)
    : codecFactory_(std::move(codecFactory)), logger_(std::move(logger)) {}

bool SdpAttributeLineValueCodec::TryRead(SdpLineValueType /*type*/, std::string_view value,
                                         std::shared_ptr<ISdpLineValue>* result) const {
    std::string_view name = value;
    std::string_view attributeValue;
    SdpParseUtilities::TrySplit(value, ':', &name, &attributeValue);
    SdpAttributeLineValueContent content;
    if (!codecFactory_->TryGetType(name, &content.AttributeType)) {
        content.AttributeType = SdpAttributeValueType::kUnknownAttribute;
        content.UnknownAttributeDescription = SdpParseUtilities::ToText(name);
        if (name != kUnknownAttributeName) {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, SdpParseUtilities::kReportInterval)
                << "Unknown attribute [" << name << "] was encountered in line [" << value << "].";
        }
    }
    if (!codecFactory_->GetReader(content.AttributeType)
             ->TryRead(content.AttributeType, attributeValue, &content.AttributeValue)) {
        return false;
    }
    // Made here rather than returned from another function: the line would come back through a
    // temporary whose two halves are read back at once before their stores land.
    *result = MakeSdpValue<SdpAttributeLineValue>(std::move(content));
    return true;
}

bool SdpAttributeLineValueCodec::TryWrite(const ISdpLineValue& value, std::string* text) const {
    const auto* line = dynamic_cast<const SdpAttributeLineValue*>(&value);
    if (line == nullptr || line->GetAttributeValue() == nullptr) {
        return false;
    }
    const auto type = line->GetAttributeType();
    if (const auto& name = line->GetUnknownAttributeDescription()) {
        // A name the table knows would read back as that attribute; a colon would split it.
        SdpAttributeValueType known = type;
        if (name->find(':') != std::string::npos || codecFactory_->TryGetType(*name, &known)) {
            return false;
        }
        text->append(*name);
    } else if (const char* tableName = GetSdpAttributeName(type)) {
        text->append(tableName);
    } else if (type == SdpAttributeValueType::kUnknownAttribute) {
        text->append(kUnknownAttributeName);
    } else {
        return false;
    }
    if (!line->GetAttributeValue()->HasValue()) {
        return codecFactory_->GetWriter(type)->TryWrite(*line->GetAttributeValue(), text);
    }
    text->push_back(':');
    const std::size_t valueStart = text->size();
    return codecFactory_->GetWriter(type)->TryWrite(*line->GetAttributeValue(), text) && text->size() > valueStart;
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
