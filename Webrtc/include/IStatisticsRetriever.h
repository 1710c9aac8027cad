#pragma once

#include "Common/Observable/IObservable.h"
#include "Common/Statistics/ITimeSeries.h"
#include "Common/System/IPrintable.h"
#include "Webrtc/IRtcPeerConnection.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace webrtc {

// Gathers a connection's own time series and those of its streams.
class IStatisticsRetriever : public system::IPrintable {
public:
    using StatisticsList = std::vector<std::shared_ptr<statistics::ITimeSeries>>;
    using StatisticsObservable = observable::IObservable<StatisticsList, std::string>;

    // Cold: every subscription gathers afresh; one list then completion, or one error text.
    virtual std::shared_ptr<StatisticsObservable> TryHandleStatisticsListRequest(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection) const = 0;
};

}  // namespace webrtc
}  // namespace tavrin
