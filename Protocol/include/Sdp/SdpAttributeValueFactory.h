/*
 * Turns a filled content struct into the matching attribute value, held by a shared_ptr. The class
 * has no fields and its methods are const, so one instance can serve many owners, such as
 * SdpAdjuster, which keeps it as a pointer to const. Content comes in by const reference, so a
 * caller can change its struct and pass it again for the next value.
 */
#pragma once

#include "Protocol/Sdp/SdpFingerprintAttributeValue.h"
#include "Protocol/Sdp/SdpMsidAttributeValue.h"
#include "Protocol/Sdp/SdpMsidSemanticAttributeValue.h"
#include "Protocol/Sdp/SdpRtcpFeedbackAttributeValue.h"
#include "Protocol/Sdp/SdpToolAttributeValue.h"
#include "Protocol/Sdp/SdpXOriginToolAttributeValue.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// Makes the values of six attributes from copies of their contents; checks nothing.
class SdpAttributeValueFactory {
public:
    std::shared_ptr<SdpRtcpFeedbackAttributeValue> CreateSdpRtcpFeedbackAttributeValue(
        const SdpRtcpFeedbackAttributeValueContent& content) const {
        // Each call allocates a new object, so equal contents still give distinct values; a failed
        // allocation throws, and the result is never null.
        return std::make_shared<SdpRtcpFeedbackAttributeValue>(content);
    }
    std::shared_ptr<SdpFingerprintAttributeValue> CreateSdpFingerprintAttributeValue(
        const SdpFingerprintAttributeValueContent& content) const {
        return std::make_shared<SdpFingerprintAttributeValue>(content);
    }
    std::shared_ptr<SdpMsidAttributeValue> CreateSdpMsidAttributeValue(
        const SdpMsidAttributeValueContent& content) const {
        return std::make_shared<SdpMsidAttributeValue>(content);
    }
    std::shared_ptr<SdpMsidSemanticAttributeValue> CreateSdpMsidSemanticAttributeValue(
        const SdpMsidSemanticAttributeValueContent& content) const {
        return std::make_shared<SdpMsidSemanticAttributeValue>(content);
    }
    std::shared_ptr<SdpToolAttributeValue> CreateSdpToolAttributeValue(
        const SdpToolAttributeValueContent& content) const {
        return std::make_shared<SdpToolAttributeValue>(content);
    }
    // Separate from the tool method because tool (18) and x-origin-tool (100) are different
    // attribute types, which SdpAccessHelper reads through GetTools and GetXOriginTools.
    std::shared_ptr<SdpXOriginToolAttributeValue> CreateSdpXOriginToolAttributeValue(
        const SdpXOriginToolAttributeValueContent& content) const {
        return std::make_shared<SdpXOriginToolAttributeValue>(content);
    }
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
