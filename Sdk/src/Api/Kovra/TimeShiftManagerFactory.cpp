/*
 * Chooses where a stream's recording comes from and builds the manager that replays it. The
 * constructor only stores its collaborators. TryCreateTimeShiftManager does the work on each call:
 * it picks an HLS source from the token or the playlist URL, then wires a new manager to that
 * source with two switchers and a segment factory of its own. Managers share the stored
 * collaborators, but no made manager is remembered here, so its lifetime rests with whoever holds
 * the returned pointer.
 */
#include "Api/Kovra/TimeShiftManagerFactory.h"

#include "Api/Kovra/KnownStreamCapability.h"
#include "Api/Kovra/StreamCapabilitiesHelper.h"

#include "Api/Kovra/DvrTimeShiftSegmentFactory.h"
#include "Api/Kovra/HlsTimeShiftManager.h"

#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Media/DVR/HLS/HlsStreamFactory.h"
#include "Pipeline/Switcher.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

// Copies the description and shares ownership of the collaborators; no stream or manager exists
// yet. hlsStreamFactory and applicationStatusChangeNotifier must not be null, because
// TryCreateTimeShiftManager calls them directly.
TimeShiftManagerFactory::TimeShiftManagerFactory(
    const api::protocol::KovraInfo& kovraInfo,
    const std::shared_ptr<const media::IMediaStreamRenderPipelineFactory>& renderPipelineFactory,
    const std::shared_ptr<const media::RenderDeviceUtilities>& renderDeviceUtilities,
    const std::shared_ptr<const media::LatencyMonitorFactory>& latencyMonitorFactory,
    const std::shared_ptr<const media::dvr::ChunkServerFactory>& chunkServerFactory,
    const std::shared_ptr<const media::dvr::DvrSegmentFactory>& dvrSegmentFactory,
    const std::shared_ptr<const media::dvr::hls::HlsStreamFactory>& hlsStreamFactory,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const IdealContentHeightCalculatorFactory>& idealContentHeightCalculatorFactory,
    const std::shared_ptr<const media::PayloadPipelineObserverFactory>& payloadPipelineObserverFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
    const std::shared_ptr<const os::IAppPermissions>& appPermissions,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<logging::Logger>& logger)
    : kovraInfo_(kovraInfo),
      renderPipelineFactory_(renderPipelineFactory),
      renderDeviceUtilities_(renderDeviceUtilities),
      latencyMonitorFactory_(latencyMonitorFactory),
      chunkServerFactory_(chunkServerFactory),
      dvrSegmentFactory_(dvrSegmentFactory),
      hlsStreamFactory_(hlsStreamFactory),
      observablePropertyFactory_(observablePropertyFactory),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      idealContentHeightCalculatorFactory_(idealContentHeightCalculatorFactory),
      payloadPipelineObserverFactory_(payloadPipelineObserverFactory),
      dispatcherFactory_(dispatcherFactory),
      backoffDelayCalculatorFactory_(backoffDelayCalculatorFactory),
      appPermissions_(appPermissions),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
      logger_(logger) {}

// With a token that grants Replay and a playlist URL, the replay stream is used and the URL is
// ignored. With a token that lacks Replay and a URL, the URL stream is used. With such a token and
// no URL, the answer is none.
boost::optional<std::shared_ptr<TimeShiftManager>> TimeShiftManagerFactory::TryCreateTimeShiftManager(
    const boost::optional<std::string>& playlistUrl, const boost::optional<digesttoken::ParsedToken>& parsedStreamToken,
    const std::string& streamToken, const std::string& originStreamId,
    const std::shared_ptr<observable::IObservable<std::chrono::milliseconds, std::exception>>& roundTripTime,
    const boost::optional<tavrin::kovra::TimeShiftOptions>& options,
    const tavrin::kovra::HardwareAcceleratedDecodingMode& decodingMode,
    const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
    const std::shared_ptr<observable::IObservable<std::string, std::exception>>& extraText,
    const system::Uri& uri) const {
    // The order of these tests matters: both the token and its capabilities are optional, and each
    // is dereferenced only after the test before it has found it present. A missing token or
    // capability list counts as no grant.
    const bool replayByToken =
        parsedStreamToken && parsedStreamToken->capabilities &&
        StreamCapabilitiesHelper::ContainsCapability(*parsedStreamToken->capabilities, KnownStreamCapability::Replay);
    std::shared_ptr<const media::dvr::hls::IHlsStream> hlsStream;
    if (replayByToken) {
        // Dereferencing the token here relies on replayByToken, which is true only if a token was
        // parsed. Round-trip time, network type and extra text go in as observables, so the stream
        // can follow their changes.
        hlsStream = hlsStreamFactory_->CreateHlsReplayStream(
            uri, parsedStreamToken->applicationId, static_cast<uint64_t>(kovraInfo_.apiVersion),
            kovraInfo_.buildInfo.GetVersion(), streamToken, std::vector<std::string>(), roundTripTime,
            applicationStatusChangeNotifier_->GetObservableNetworkConnectionType(), extraText);
    } else if (playlistUrl) {
        // The URL alone describes this source; the stream token, uri, round-trip time and extra
        // text play no part in it.
        hlsStream = hlsStreamFactory_->CreateHlsUrlStream(*playlistUrl);
    } else {
        // Leaves before the switchers are made, so a stream without a source costs nothing.
        return boost::none;
    }
    // Audio and video get separate switchers, new for each manager, so replays of one manager do
    // not switch the media of another.
    const auto audioSwitcher = std::make_shared<pipeline::Switcher>(logger_);
    const auto videoSwitcher = std::make_shared<pipeline::Switcher>(logger_);
    // The explicit shared_ptr to the base class is what the optional return type converts from.
    // Absent options become default-constructed TimeShiftOptions, so the manager gets a full set
    // of options in either case.
    return std::shared_ptr<TimeShiftManager>(std::make_shared<HlsTimeShiftManager>(
        originStreamId, options ? *options : tavrin::kovra::TimeShiftOptions(), decodingMode, audioSwitcher,
        videoSwitcher, hlsStream, chunkServerFactory_, std::make_shared<DvrTimeShiftSegmentFactory>(dvrSegmentFactory_),
        observablePropertyFactory_, observableFactory_, disposableFactory_, dispatcherFactory_,
        backoffDelayCalculatorFactory_, appPermissions_, applicationStatusChangeNotifier_,
        HlsTimeShiftManager::Rendering{renderPipelineFactory_, renderDeviceUtilities_, latencyMonitorFactory_,
                                       payloadPipelineObserverFactory_, telemetryMetricObserver,
                                       idealContentHeightCalculatorFactory_},
        logger_));
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
