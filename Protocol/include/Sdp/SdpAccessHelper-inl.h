#pragma once

#include "Common/System/Checks.h"
#include "Protocol/Sdp/ISdpGenericSingleAttributeValue.h"
#include "Protocol/Sdp/SdpAttributeLineValue.h"

#include <typeinfo>

namespace tavrin {
namespace protocol {
namespace sdp {

namespace access_helper_detail {

// Tags that give each lookup template its own report sites (one instance per tag and value class).
struct MediaSites {};
struct SdpSites {};

}  // namespace access_helper_detail

template <typename T, typename TReportSite>
bool SdpAccessHelper::TryConvertSingleLine(const ISdpHasLineValue::AttributeLineValues& lines,
                                           const SdpAttributeValueType& type, std::shared_ptr<T>* value) {
    if (lines.size() >= 2) {
        TAVRIN_DEBUG_ASSERT(false, "Cannot have more than 1 attribute line value of type [" << type << "].");
        return false;
    }
    const auto& line = lines.front();
    const auto& attributeValue = line->GetAttributeValue();
    *value = std::dynamic_pointer_cast<T>(attributeValue);
    if (*value) {
        return true;
    }
    TAVRIN_DEBUG_ASSERT(false, "Attribute line value for type ["
                                   << (attributeValue ? attributeValue->GetAttributeType() : line->GetAttributeType())
                                   << "] needs to be able to be converted to [" << typeid(T).name() << "]");
    return false;
}

template <typename T>
bool SdpAccessHelper::TryGetAttributeValueFromSdp(const std::shared_ptr<ISdpHasLineValue>& holder,
                                                  const SdpAttributeValueType& type, std::shared_ptr<T>* value) {
    const auto* lines = holder->FindAttributeLines(type);
    if (lines == nullptr) {
        return false;
    }
    return TryConvertSingleLine<T, access_helper_detail::SdpSites>(*lines, type, value);
}

template <typename T>
bool SdpAccessHelper::TryGetAttributeValueFromMediaOrParent(const std::shared_ptr<SdpMedia>& media,
                                                            const SdpAttributeValueType& type,
                                                            std::shared_ptr<T>* value) {
    if (const auto* lines = media->FindAttributeLines(type)) {
        return TryConvertSingleLine<T, access_helper_detail::MediaSites>(*lines, type, value);
    }
    if (const std::shared_ptr<ISdpHasLineValue> sdp = media->GetParentSdp().lock()) {
        return TryGetAttributeValueFromSdp<T>(sdp, type, value);
    }
    TAVRIN_DEBUG_ASSERT(false, "Failed to get parent Sdp.");
    return false;
}

template <typename T>
boost::optional<std::shared_ptr<T>> SdpAccessHelper::TryGetMediaFormatParameters(const std::shared_ptr<SdpMedia>& media,
                                                                                 const SdpRtpPayloadType& payloadType) {
    for (const auto& parameters : GetMediaFormatParameters(media, payloadType)) {
        if (auto typed = std::dynamic_pointer_cast<T>(parameters)) {
            return typed;
        }
    }
    return boost::none;
}

template <typename T>
bool SdpAccessHelper::TryGetGenericSingle(const std::shared_ptr<ISdpHasLineValue>& holder,
                                          const SdpAttributeValueType& type, T* value) {
    const auto* lines = holder->FindAttributeLines(type);
    if (lines == nullptr) {
        return false;
    }
    const auto* single =
        dynamic_cast<const ISdpGenericSingleAttributeValue<T>*>(lines->front()->GetAttributeValue().get());
    if (single == nullptr) {
        return false;
    }
    *value = single->GetContent();
    return true;
}

template <typename T>
bool SdpAccessHelper::TryGetGenericSingleFromMediaOrParent(const std::shared_ptr<SdpMedia>& media,
                                                           const SdpAttributeValueType& type, T* value) {
    if (TryGetGenericSingle<T>(media, type, value)) {
        return true;
    }
    if (const std::shared_ptr<ISdpHasLineValue> sdp = media->GetParentSdp().lock()) {
        return TryGetGenericSingle<T>(sdp, type, value);
    }
    TAVRIN_DEBUG_ASSERT(false, "Failed to get parent Sdp.");
    return false;
}

template <typename T>
void SdpAccessHelper::VisitAttributeValues(const std::shared_ptr<ISdpHasLineValue>& holder, SdpAttributeValueType type,
                                           const Visitor<T>& visitor) {
    const auto* lines = holder->FindAttributeLines(type);
    if (lines == nullptr) {
        return;
    }
    for (const auto& line : *lines) {
        auto typed = std::dynamic_pointer_cast<T>(line->GetAttributeValue());
        TAVRIN_CHECK(typed, "Attribute line value for type [" << line->GetAttributeType()
                                                              << "] needs to be able to be converted to ["
                                                              << typeid(T).name() << "]");
        visitor(typed);
    }
}

template <typename T>
void SdpAccessHelper::VisitValues(const std::shared_ptr<ISdpHasLineValue>& holder, SdpLineValueType type,
                                  const Visitor<T>& visitor) {
    const auto* lines = holder->FindLines(type);
    if (lines == nullptr) {
        return;
    }
    for (const auto& line : *lines) {
        auto typed = std::dynamic_pointer_cast<T>(line);
        TAVRIN_CHECK(typed, "Line value for type [" << line->GetType() << "] needs to be able to be converted to ["
                                                    << typeid(T).name() << "]");
        visitor(typed);
    }
}

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
