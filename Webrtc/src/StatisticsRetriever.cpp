#include "Webrtc/StatisticsRetriever.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/Checks.h"
#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Webrtc/IMediaStreamTrack.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamSubscription.h"

#include <chrono>
#include <sstream>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace webrtc {

namespace {

using StatisticsList = IStatisticsRetriever::StatisticsList;
using Subscriber = observable::ISubscriber<StatisticsList, std::string>;

std::string DestroyedText(const void* address) {
    std::ostringstream text;
    text << "StatisticsRetriever[this=" << address << "] has already been destroyed.";
    return text.str();
}

void Append(const IWebrtcStatisticsManager::TimeSeriesList& series, StatisticsList* statistics) {
    statistics->insert(statistics->end(), series.begin(), series.end());
}

// The track's RTP stream and its single media section; false when the description does not hold
// exactly one. A track without stream or description has nothing to contribute.
bool TryGetTrackMedia(const std::shared_ptr<IMediaStreamTrack>& track, std::shared_ptr<IStream>* stream,
                      std::shared_ptr<protocol::sdp::SdpMedia>* media) {
    *stream = track ? track->GetIStream() : nullptr;
    const std::shared_ptr<protocol::sdp::Sdp> sdp = *stream ? (*stream)->GetSdp() : nullptr;
    if (!sdp) {
        media->reset();
        return true;
    }
    if (sdp->GetSdpMedias().size() != 1) {
        TAVRIN_DEBUG_ASSERT(false, "Stream needs to have one media track");
        return false;
    }
    *media = sdp->GetSdpMedias().front();
    return true;
}

}  // namespace

StatisticsRetriever::StatisticsRetriever(const std::shared_ptr<IWebrtcStatisticsManager>& statisticsManager,
                                         const std::shared_ptr<observable::ObservableFactory>& observableFactory,
                                         const std::shared_ptr<disposable::DisposableFactory>& disposableFactory,
                                         const std::shared_ptr<logging::Logger>& logger)
    : statisticsManager_(statisticsManager),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      logger_(std::make_shared<logging::Logger>(logger->GetName(), logger->GetKey(), logger->IgnoresKeyReduction())) {}

void StatisticsRetriever::Print(std::ostream* stream) const {
    *stream << "StatisticsRetriever[this=" << static_cast<const void*>(this) << "]";
}

std::shared_ptr<IStatisticsRetriever::StatisticsObservable> StatisticsRetriever::TryHandleStatisticsListRequest(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection) const {
    const std::shared_ptr<const StatisticsRetriever> self = shared_from_this();
    const std::weak_ptr<const StatisticsRetriever> weak = self;
    const void* address = this;
    const std::shared_ptr<observable::ObservableFactory> observableFactory = observableFactory_;
    const std::shared_ptr<IRtcPeerConnection::StatsObservable> source = peerConnection->GetStats();
    return source->GetUtilities()->FlatMapLatest<StatisticsList>(
        source, [weak, address, peerConnection, observableFactory](const StatisticsList& connectionList) {
            if (weak.expired()) {
                const std::string error = DestroyedText(address);
                return observableFactory->CreateObservable<StatisticsList, std::string>(
                    [error](const std::shared_ptr<Subscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
                        subscriber->OnError(error);
                        return std::make_unique<disposable::NullDisposable>();
                    });
            }
            return observableFactory->CreateObservable<StatisticsList, std::string>(
                [weak, address, peerConnection, connectionList](
                    const std::shared_ptr<Subscriber>& subscriber) -> std::unique_ptr<disposable::IDisposable> {
                    const std::shared_ptr<const StatisticsRetriever> retriever = weak.lock();
                    if (!retriever) {
                        subscriber->OnError(DestroyedText(address));
                    } else {
                        retriever->Collect(peerConnection, connectionList, subscriber);
                    }
                    return std::make_unique<disposable::NullDisposable>();
                });
        });
}

void StatisticsRetriever::Collect(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                  const StatisticsList& connectionList,
                                  const std::shared_ptr<Subscriber>& subscriber) const {
    const auto fail = [this, &peerConnection, &subscriber](const char* what) {
        std::ostringstream text;
        text << "[";
        Print(&text);
        text << "]" << what;
        peerConnection->Print(&text);
        text << "]";
        subscriber->OnError(text.str());
    };
    StatisticsList statistics = connectionList;
    if (!TryRetrieveStatisticsOnLocalStream(peerConnection, peerConnection->GetDestinationPipelineHeadMediaStreams(),
                                            "Destination Pipeline Heads", &statistics)) {
        fail(
            " failed to retrieve statistics on local streams for description[Destination Pipeline Heads] and peer "
            "connection [");
        return;
    }
    if (!TryRetrieveStatisticsOnLocalStream(peerConnection, peerConnection->GetLocalStreams(), "Local Streams",
                                            &statistics)) {
        fail(" failed to retrieve statistics on local streams for description [Local Streams] and peer connection [");
        return;
    }
    if (!TryRetrieveStatisticsOnRemoteStreams(peerConnection, &statistics)) {
        fail(" failed to retrieve statistics on remote streams for peer connection [");
        return;
    }
    subscriber->OnNext(statistics);
    subscriber->OnCompleted();
}

bool StatisticsRetriever::TryRetrieveStatisticsOnRemoteStreams(
    const std::shared_ptr<IRtcPeerConnection>& peerConnection, StatisticsList* statistics) const {
    for (const std::shared_ptr<IMediaStream>& mediaStream : peerConnection->GetRemoteStreams()) {
        for (const std::shared_ptr<IMediaStreamTrack>& track : mediaStream->GetTracks()) {
            std::shared_ptr<IStream> stream;
            std::shared_ptr<protocol::sdp::SdpMedia> media;
            if (!TryGetTrackMedia(track, &stream, &media)) {
                return false;
            }
            protocol::sdp::SdpMediaSsrc ssrc = 0;
            if (!media || !protocol::sdp::SdpAccessHelper::TryGetSsrc(media, &ssrc)) {
                continue;
            }
            Append(statisticsManager_->GetTimeSeries(protocol::rtp::RtpOriginStatisticsLookupKey{
                       stream->GetStreamId(), protocol::rtp::parsing::RtpSsrc(ssrc)}),
                   statistics);
        }
    }
    return true;
}

bool StatisticsRetriever::TryRetrieveStatisticsOnLocalStream(const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                                             const std::vector<std::shared_ptr<IMediaStream>>& streams,
                                                             const char* description,
                                                             StatisticsList* statistics) const {
    std::unordered_map<protocol::sdp::SdpMediaSsrc, std::shared_ptr<IStream>> streamsBySsrc;
    for (const std::shared_ptr<IMediaStream>& mediaStream : streams) {
        for (const std::shared_ptr<IMediaStreamTrack>& track : mediaStream->GetTracks()) {
            std::shared_ptr<IStream> stream;
            std::shared_ptr<protocol::sdp::SdpMedia> media;
            if (!TryGetTrackMedia(track, &stream, &media)) {
                return false;
            }
            protocol::sdp::SdpMediaSsrc ssrc = 0;
            if (!media || !protocol::sdp::SdpAccessHelper::TryGetSsrc(media, &ssrc)) {
                continue;
            }
            streamsBySsrc[ssrc] = stream;
            const protocol::rtp::parsing::RtpSsrc rtpSsrc(ssrc);
            const auto subscription = std::dynamic_pointer_cast<IStreamSubscription>(stream);
            if (subscription) {
                Append(statisticsManager_->GetTimeSeries(protocol::rtp::RtpSubscriptionStatisticsLookupKey{
                           subscription->GetStreamSubscriptionId(), rtpSsrc}),
                       statistics);
            } else {
                Append(statisticsManager_->GetTimeSeries(
                           protocol::rtp::RtpOriginStatisticsLookupKey{stream->GetStreamId(), rtpSsrc}),
                       statistics);
            }
        }
    }
    if (!streamsBySsrc.empty()) {
        TAVRIN_LOG_THROTTLED(logger_, Debug, std::chrono::seconds(10)) << "PC[" << peerConnection->GetPeerConnectionId()
                                                                       << "] Retreiving [" << description
                                                                       << "] Time Series on [" <<
            [&streamsBySsrc] {
                std::ostringstream entries;
                bool first = true;
                for (const auto& entry : streamsBySsrc) {
                    entries << (first ? "" : ", ") << entry.first << "=";
                    entry.second->Print(&entries);
                    first = false;
                }
                return entries.str();
            }() << "]";
    }
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
