/*
 * Holds what is needed to make time-shift managers and hands it to each manager made. The
 * collaborators arrive once, through the constructor, and stay fixed; what differs between streams
 * and renderers, such as token, playlist URL, options and decoding mode, comes with each
 * TryCreateTimeShiftManager call. That method is const and changes no member, so one factory can
 * serve many renderers. The getters expose the same collaborators to code that has the factory at
 * hand.
 */
#pragma once

#include "Api/Protocol/KovraInfo.h"
#include "DigestToken/ParsedToken.h"
#include "Sdk/Kovra/HardwareAcceleratedDecodingMode.h"
#include "Sdk/Kovra/TimeShiftOptions.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/Uri.h"
#include "Media/Video/IdealContentHeightCalculator.h"

#include <boost/optional.hpp>

#include <chrono>
#include <exception>
#include <memory>
#include <string>

namespace tavrin {
namespace disposable {
// Declarations are enough for the collaborators because they are held and passed by shared_ptr,
// which accepts an incomplete type. Code that calls into one of them must include its header, as
// the source file does for the HLS stream factory and the status notifier.
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace media {
class IMediaStreamRenderPipelineFactory;
class LatencyMonitorFactory;
class PayloadPipelineObserverFactory;
class RenderDeviceUtilities;
namespace dvr {
class ChunkServerFactory;
class DvrSegmentFactory;
namespace hls {
class HlsStreamFactory;
}  // namespace hls
}  // namespace dvr
}  // namespace media
namespace network {
class BackoffDelayCalculatorFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace os {
class IAppPermissions;
namespace event {
class IApplicationStatusChangeNotifier;
}  // namespace event
}  // namespace os
namespace protocol {
namespace telemetry {
class ITelemetryMetricObserver;
}  // namespace telemetry
}  // namespace protocol
namespace threading {
class IDispatcherFactory;
}  // namespace threading

namespace sdk {
namespace api {
namespace common {
class ObservablePropertyFactory;
}  // namespace common

namespace kovra {

// Incomplete here too: a caller can keep and pass on the returned pointer with this header alone,
// but needs TimeShiftManager.h to call the manager.
class TimeShiftManager;

// Makes the time-shift manager of each renderer of a stream that can be replayed, from the SDK's
// description and the media layer's collaborators. A stream gets one when its token grants replays or a
// playlist URL is set for it.
class TimeShiftManagerFactory {
public:
    using IdealContentHeightCalculatorFactory = generic::IFactory<
        media::video::IdealContentHeightCalculator,
        meta::TypeList<const std::shared_ptr<media::video::IdealContentHeightCalculator::DimensionsObservable>&,
                       const std::shared_ptr<media::video::IdealContentHeightCalculator::DimensionsObservable>&,
                       const std::shared_ptr<media::video::IdealContentHeightCalculator::AspectRatioModeObservable>&>>;

    // Each shared_ptr is copied into a member, so the collaborators live at least as long as the
    // factory. The parameters are in the order of the members, which is also the order in which
    // they are initialized; keep the two in step when adding one.
    TimeShiftManagerFactory(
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
        const std::shared_ptr<logging::Logger>& logger);

    // None unless the token grants replays or a playlist URL is set; the token wins over the URL.
    boost::optional<std::shared_ptr<TimeShiftManager>> TryCreateTimeShiftManager(
        const boost::optional<std::string>& playlistUrl,
        const boost::optional<digesttoken::ParsedToken>& parsedStreamToken, const std::string& streamToken,
        const std::string& originStreamId,
        const std::shared_ptr<observable::IObservable<std::chrono::milliseconds, std::exception>>& roundTripTime,
        const boost::optional<tavrin::kovra::TimeShiftOptions>& options,
        const tavrin::kovra::HardwareAcceleratedDecodingMode& decodingMode,
        const std::shared_ptr<const tavrin::protocol::telemetry::ITelemetryMetricObserver>& telemetryMetricObserver,
        const std::shared_ptr<observable::IObservable<std::string, std::exception>>& extraText,
        const system::Uri& uri) const;

    // This getter and those below return references to members, valid only while the factory
    // lives. Copy the value or the shared_ptr to keep it longer; copying the pointer shares the
    // collaborator and does not clone it.
    const api::protocol::KovraInfo& GetKovraInfo() const { return kovraInfo_; }
    const std::shared_ptr<const media::IMediaStreamRenderPipelineFactory>& GetRenderPipelineFactory() const {
        return renderPipelineFactory_;
    }
    const std::shared_ptr<const media::RenderDeviceUtilities>& GetRenderDeviceUtilities() const {
        return renderDeviceUtilities_;
    }
    const std::shared_ptr<const media::LatencyMonitorFactory>& GetLatencyMonitorFactory() const {
        return latencyMonitorFactory_;
    }
    const std::shared_ptr<const media::dvr::ChunkServerFactory>& GetChunkServerFactory() const {
        return chunkServerFactory_;
    }
    // Gives the plain segment factory, not the DvrTimeShiftSegmentFactory that is wrapped around
    // it for each manager.
    const std::shared_ptr<const media::dvr::DvrSegmentFactory>& GetDvrSegmentFactory() const {
        return dvrSegmentFactory_;
    }
    // Streams made through this factory directly skip the choice between token and playlist URL
    // that TryCreateTimeShiftManager makes.
    const std::shared_ptr<const media::dvr::hls::HlsStreamFactory>& GetHlsStreamFactory() const {
        return hlsStreamFactory_;
    }
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& GetObservablePropertyFactory() const {
        return observablePropertyFactory_;
    }
    const std::shared_ptr<const observable::ObservableFactory>& GetObservableFactory() const {
        return observableFactory_;
    }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<const IdealContentHeightCalculatorFactory>& GetIdealContentHeightCalculatorFactory() const {
        return idealContentHeightCalculatorFactory_;
    }
    const std::shared_ptr<const media::PayloadPipelineObserverFactory>& GetPayloadPipelineObserverFactory() const {
        return payloadPipelineObserverFactory_;
    }
    const std::shared_ptr<const threading::IDispatcherFactory>& GetDispatcherFactory() const {
        return dispatcherFactory_;
    }
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& GetBackoffDelayCalculatorFactory() const {
        return backoffDelayCalculatorFactory_;
    }
    const std::shared_ptr<const os::IAppPermissions>& GetAppPermissions() const { return appPermissions_; }
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& GetApplicationStatusChangeNotifier()
        const {
        return applicationStatusChangeNotifier_;
    }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    // Held by value, so later changes to the caller's object do not reach replays. Its API version
    // and build version are passed on when a replay stream is created from a token; a playlist URL
    // stream does not use them.
    const api::protocol::KovraInfo kovraInfo_;
    // Reaches the manager inside HlsTimeShiftManager::Rendering, grouped with the device
    // utilities, latency monitors, payload observers and ideal height calculators, and with the
    // telemetry observer given per call.
    const std::shared_ptr<const media::IMediaStreamRenderPipelineFactory> renderPipelineFactory_;
    const std::shared_ptr<const media::RenderDeviceUtilities> renderDeviceUtilities_;
    const std::shared_ptr<const media::LatencyMonitorFactory> latencyMonitorFactory_;
    // Handed to the manager as it is, next to the HLS stream from which the manager replays.
    const std::shared_ptr<const media::dvr::ChunkServerFactory> chunkServerFactory_;
    // Wrapped in a new DvrTimeShiftSegmentFactory for each manager; the wrappers all share this
    // one factory.
    const std::shared_ptr<const media::dvr::DvrSegmentFactory> dvrSegmentFactory_;
    // Makes the source of both kinds, from a token or from a URL. It is used only during
    // TryCreateTimeShiftManager and is not passed to the manager.
    const std::shared_ptr<const media::dvr::hls::HlsStreamFactory> hlsStreamFactory_;
    const std::shared_ptr<const api::common::ObservablePropertyFactory> observablePropertyFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    // Makes a calculator from three observables: two of dimensions, then one of the aspect ratio
    // mode. The two dimension parameters have the same type, so the compiler does not notice if
    // they are swapped.
    const std::shared_ptr<const IdealContentHeightCalculatorFactory> idealContentHeightCalculatorFactory_;
    const std::shared_ptr<const media::PayloadPipelineObserverFactory> payloadPipelineObserverFactory_;
    const std::shared_ptr<const threading::IDispatcherFactory> dispatcherFactory_;
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory_;
    const std::shared_ptr<const os::IAppPermissions> appPermissions_;
    // Used twice: its network connection type observable goes into a token's replay stream, and
    // the notifier itself goes to the manager.
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier> applicationStatusChangeNotifier_;
    // Unlike the collaborators above, the logger is shared as a non-const object. Both switchers
    // and the manager of each call write to this same one.
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
