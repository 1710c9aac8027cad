#pragma once

#include "Sdk/Facade/TavrinStreamEndedReason.h"
#include "Sdk/Facade/TavrinString.h"

#include "Sdk/Kovra/PublisherEndedInfo.h"

#include <utility>

namespace tavrin {
namespace facade {
namespace kovra {

// How a publication ended, as a value object.
class TavrinPublisherEndedInfo {
public:
    TavrinPublisherEndedInfo() = default;
    // Throws TavrinException for a reason the public interface does not know.
    explicit TavrinPublisherEndedInfo(const tavrin::kovra::PublisherEndedInfo* publisherEndedInfo);

    bool hasEnded() const { return hasEnded_; }
    void setHasEnded(bool hasEnded) { hasEnded_ = hasEnded; }
    TavrinStreamEndedReason reason() const { return reason_; }
    void setReason(TavrinStreamEndedReason reason) { reason_ = reason; }
    const TavrinString& reasonDescription() const { return reasonDescription_; }
    void setReasonDescription(TavrinString reasonDescription) { reasonDescription_ = std::move(reasonDescription); }

    // The core's value; an absent description becomes "null". Throws TavrinException for an unknown reason.
    tavrin::kovra::PublisherEndedInfo nativePublisherEndedInfo() const;

private:
    bool hasEnded_ = false;
    TavrinStreamEndedReason reason_ = static_cast<TavrinStreamEndedReason>(0);
    TavrinString reasonDescription_;
};

}  // namespace kovra
}  // namespace facade
}  // namespace tavrin
