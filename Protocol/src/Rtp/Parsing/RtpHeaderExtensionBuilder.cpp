#include "Rtp/Parsing/RtpHeaderExtensionBuilder.h"

#include "Common/System/Checks.h"
#include "Rtp/Parsing/RtpHeaderExtensionWriter.h"

#include <limits>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace parsing {

RtpHeaderExtensionBuilder::RtpHeaderExtensionBuilder(std::shared_ptr<const RtpHeaderExtensionMap> extensionMap)
    : extensionMap_(std::move(extensionMap)) {}

RtpHeaderExtensionBuilder& RtpHeaderExtensionBuilder::WithHeaderExtension(RtpHeaderExtension&& extension) {
    extension_ = std::move(extension);
    return *this;
}

bool RtpHeaderExtensionBuilder::WithElement(sdp::HeaderExtensionElementDataType kind, uint64_t value) {
    uint8_t id = 0;
    const size_t length = RtpHeaderExtensionElement::GetKnownDataLength(kind);
    const auto form = extension_.GetForm();
    if (!extensionMap_->TryGetId(kind, &id) || length == 0 || form == RtpHeaderExtensionElementForm::kOpaque ||
        (form == RtpHeaderExtensionElementForm::kOneByte && id > 14)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add a header extension element of kind ["
                                       << kind << "] to a block of profile [" << extension_.definedByProfile << "]");
        return false;
    }
    RtpHeaderExtensionElement element = RtpHeaderExtensionElement::CreateWithValue(id, kind, value);
    RtpHeaderExtensionElement* existing = extension_.elements.Find(id);
    if (existing != nullptr) {
        element.paddingBefore = existing->paddingBefore;
        *existing = element;
    } else {
        extension_.elements.PushBack(std::move(element));
    }
    return true;
}

bool RtpHeaderExtensionBuilder::WithoutElement(sdp::HeaderExtensionElementDataType kind) {
    uint8_t id = 0;
    if (!extensionMap_->TryGetId(kind, &id)) {
        return false;
    }
    for (auto it = extension_.elements.begin(); it != extension_.elements.end(); ++it) {
        if (it->id == id) {
            extension_.elements.Erase(it);
            return true;
        }
    }
    return false;
}

bool RtpHeaderExtensionBuilder::TryBuildHeaderExtension(RtpHeaderExtension* extension) {
    size_t contentLength = 0;
    if (!RtpHeaderExtensionWriter::TryCalculateContentLength(extension_, &contentLength)) {
        return false;
    }
    const size_t words = (contentLength + 3) / 4;
    if (words > std::numeric_limits<uint16_t>::max()) {
        TAVRIN_DEBUG_ASSERT(false, "Header extension length in 4-byte-unit ["
                                       << words << "] is larger than the numeric limit of length field ["
                                       << std::numeric_limits<uint16_t>::max() << "]");
        return false;
    }
    extension_.length = static_cast<uint16_t>(words);
    *extension = std::move(extension_);
    extension_ = RtpHeaderExtension();
    return true;
}

}  // namespace parsing
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
