/*
 * Copies a publisher's ended flag, reason and description out of the core struct into public
 * types, and can fill a new core struct from them.
 */
#include "Sdk/Facade/Kovra/TavrinPublisherEndedInfo.h"

#include "Sdk/Facade/TavrinStreamEndedReasonConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {
namespace kovra {

// The reason is converted even when hasEnded is false, so it must be a value the converter accepts
// in both cases. The pointer must not be null.
TavrinPublisherEndedInfo::TavrinPublisherEndedInfo(const tavrin::kovra::PublisherEndedInfo* publisherEndedInfo)
    : hasEnded_(publisherEndedInfo->hasEnded),
      reason_(TavrinStreamEndedReasonConverter::fromCppEnum(publisherEndedInfo->reason)),
      reasonDescription_(TavrinStringHelper::fromUtf8(publisherEndedInfo->reasonDescription)) {}

tavrin::kovra::PublisherEndedInfo TavrinPublisherEndedInfo::nativePublisherEndedInfo() const {
    tavrin::kovra::PublisherEndedInfo info;
    info.hasEnded = hasEnded_;
    info.reason = TavrinStreamEndedReasonConverter::fromObjCEnum(reason_);
    info.reasonDescription = TavrinStringHelper::toUtf8(reasonDescription_);
    return info;
}

}  // namespace kovra
}  // namespace facade
}  // namespace tavrin
