/*
 * Carries the state, reason and description of an ended stream between the core struct and public
 * types. The constructor converts each field once and keeps the results, and
 * nativeMediaStreamEndedInfo converts them back into a new struct.
 */
#include "Sdk/Facade/Kovra/TavrinMediaStreamEndedInfo.h"

#include "Sdk/Facade/TavrinStreamEndedReasonConverter.h"
#include "Sdk/Facade/TavrinStreamEndedStateConverter.h"
#include "Sdk/Facade/TavrinStringHelper.h"

namespace tavrin {
namespace facade {
namespace kovra {

// The pointer is read without a check and must not be null; it is not kept, so the struct may go
// away afterwards.
TavrinMediaStreamEndedInfo::TavrinMediaStreamEndedInfo(const tavrin::kovra::MediaStreamEndedInfo* mediaStreamEndedInfo)
    : state_(TavrinStreamEndedStateConverter::fromCppEnum(mediaStreamEndedInfo->State)),
      reason_(TavrinStreamEndedReasonConverter::fromCppEnum(mediaStreamEndedInfo->Reason)),
      reasonDescription_(TavrinStringHelper::fromUtf8(mediaStreamEndedInfo->Description)) {}

tavrin::kovra::MediaStreamEndedInfo TavrinMediaStreamEndedInfo::nativeMediaStreamEndedInfo() const {
    tavrin::kovra::MediaStreamEndedInfo info;
    info.State = TavrinStreamEndedStateConverter::fromObjCEnum(state_);
    info.Reason = TavrinStreamEndedReasonConverter::fromObjCEnum(reason_);
    info.Description = TavrinStringHelper::toUtf8(reasonDescription_);
    return info;
}

}  // namespace kovra
}  // namespace facade
}  // namespace tavrin
