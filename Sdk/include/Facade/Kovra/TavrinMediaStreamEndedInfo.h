#pragma once

#include "Sdk/Facade/TavrinStreamEndedReason.h"
#include "Sdk/Facade/TavrinStreamEndedState.h"
#include "Sdk/Facade/TavrinString.h"

#include "Sdk/Kovra/MediaStreamEndedInfo.h"

#include <utility>

namespace tavrin {
namespace facade {
namespace kovra {

// How a media stream ended, as a value object.
class TavrinMediaStreamEndedInfo {
public:
    TavrinMediaStreamEndedInfo() = default;
    // Throws TavrinException for a state or reason the public interface does not know.
    explicit TavrinMediaStreamEndedInfo(const tavrin::kovra::MediaStreamEndedInfo* mediaStreamEndedInfo);

    TavrinStreamEndedState state() const { return state_; }
    void setState(TavrinStreamEndedState state) { state_ = state; }
    TavrinStreamEndedReason reason() const { return reason_; }
    void setReason(TavrinStreamEndedReason reason) { reason_ = reason; }
    const TavrinString& reasonDescription() const { return reasonDescription_; }
    void setReasonDescription(TavrinString reasonDescription) { reasonDescription_ = std::move(reasonDescription); }

    // The core's value; an absent description becomes "null". Throws TavrinException for an unknown
    // state or reason.
    tavrin::kovra::MediaStreamEndedInfo nativeMediaStreamEndedInfo() const;

private:
    TavrinStreamEndedState state_ = static_cast<TavrinStreamEndedState>(0);
    TavrinStreamEndedReason reason_ = static_cast<TavrinStreamEndedReason>(0);
    TavrinString reasonDescription_;
};

}  // namespace kovra
}  // namespace facade
}  // namespace tavrin
