#pragma once

#include "Webrtc/IMediaStream.h"
#include "Webrtc/IStatisticsRetriever.h"
#include "Webrtc/IWebrtcStatisticsManager.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}
namespace logging {
class Logger;
}
namespace observable {
class ObservableFactory;
}
namespace webrtc {

class StatisticsRetriever : public IStatisticsRetriever, public std::enable_shared_from_this<StatisticsRetriever> {
public:
    StatisticsRetriever(const std::shared_ptr<IWebrtcStatisticsManager>& statisticsManager,
                        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                        const std::shared_ptr<disposable::DisposableFactory>& disposableFactory,
                        const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    std::shared_ptr<StatisticsObservable> TryHandleStatisticsListRequest(
        const std::shared_ptr<IRtcPeerConnection>& peerConnection) const override;

private:
    // Appends the series of every track of the streams; false when a track's description does not
    // hold exactly one media section.
    bool TryRetrieveStatisticsOnLocalStream(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                            const std::vector<std::shared_ptr<IMediaStream>>& streams,
                                            const char* description, StatisticsList* statistics) const;
    bool TryRetrieveStatisticsOnRemoteStreams(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                              StatisticsList* statistics) const;
    void Collect(const std::shared_ptr<IRtcPeerConnection>& peerConnection, const StatisticsList& connectionList,
                 const std::shared_ptr<observable::ISubscriber<StatisticsList, std::string>>& subscriber) const;

    const std::shared_ptr<IWebrtcStatisticsManager> statisticsManager_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace webrtc
}  // namespace tavrin
