#pragma once

#include "Common/System/IPrintable.h"
#include "Protocol/Sdp/Interval.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {

// What an interval attribute value hands out: its interval, shared, not copied.
class SdpGenericIntervalAttributeValueContent : public system::IPrintable {
public:
    explicit SdpGenericIntervalAttributeValueContent(std::shared_ptr<const Interval> interval)
        : interval_(std::move(interval)) {}

    const std::shared_ptr<const Interval>& GetInterval() const { return interval_; }

    // "SdpGenericIntervalAttributeValueContent[Interval=230ms, StdDevMultiple=N/A, MaxInterval=N/A]"
    void Print(std::ostream* stream) const override;

private:
    std::shared_ptr<const Interval> interval_;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
