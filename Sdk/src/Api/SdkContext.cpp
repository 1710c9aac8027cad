/*
 * Builds and holds the objects the SDK runs on, from peer connections and media to telemetry and
 * room services, and starts and stops their shared timer loop by reference count.
 * CreateAndInitializeCommonObjectFactory comes first, because the constructor takes its result and
 * derives the rest from it, handing earlier products to later ones. Construction starts neither
 * the timer loop nor the telemetry producers: the first StartIfStopped does, and the matching last
 * stop ends them. The destructor releases media and connections ahead of the servers beneath them,
 * and detaches the log sinks at the end. Process-wide exception and signal hooks are installed
 * only if the options ask for them.
 */
#include "Api/SdkContext.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/ExpressChannelRoomServiceFactory.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Express/RoomModelExtensionsFactory.h"
#include "Api/Express/StreamSelectorStrategyFactory.h"
#include "Api/Express/StreamSelectorUtilities.h"
#include "Api/Kovra/BitRateOverridePublisherFactory.h"
#include "Api/Kovra/KovraEndpointGetterFactory.h"
#include "Api/Kovra/TimeShiftManagerFactory.h"
#include "Api/OverrideStrategyFactory.h"
#include "Api/Protocol/ProtocolFactory.h"
#include "Api/Protocol/ProtocolRegistry.h"
#include "Api/Protocol/TelemetryHelper.h"
#include "Api/StreamMonitorFactory.h"
#include "Api/Testing/SdkTestingOptionsProvider.h"
#include "Cli/SdkOptions.h"
#include "DigestToken/DigestTokenDecoder.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Crypto/Base64Codec.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Environment/IDeviceInfo.h"
#include "Common/Environment/IDeviceInfoProvider.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Exceptions/Posix/IExceptionCatcher.h"
#include "Common/Exceptions/Posix/ISignalCatcher.h"
#include "Common/Exceptions/Posix/SignalType.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Http/ISslContext.h"
#include "Common/Logging/CompositeLogEntryStoreStrategy.h"
#include "Common/Logging/InitialByLevelLogEntryStoreStrategy.h"
#include "Common/Logging/KeyBasedThrottle.h"
#include "Common/Logging/LogLevel.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggerSingleton.h"
#include "Common/Logging/Logging.h"
#include "Common/Logging/LoggingBuilder.h"
#include "Common/Logging/MemoryLogSink.h"
#include "Common/Logging/MostRecentByLevelLogEntryStoreStrategy.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Network/AncillaryDataOptions.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Network/EndpointFactory.h"
#include "Common/Network/IServer.h"
#include "Common/Network/IpAddress.h"
#include "Common/Network/IpAddressFactory.h"
#include "Common/Network/ServerFactory.h"
#include "Common/Network/ServerFactoryFactory.h"
#include "Common/Network/ServerProvider.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/Checks.h"
#include "Common/Threading/DispatcherFactory.h"
#include "Media/DeckLinkMediaSourceOptions.h"
#include "Media/MediaStreamRenderPipelineFactory.h"
#include "Media/MpegTs/MpegTsSocketMediaSourceAddressProvider.h"
#include "Media/RenderDeviceUtilities.h"
#include "Media/Stream/Transcoder/WebrtcFactory.h"
#include "Media/TranscodingDestinationPipelineHeadFactory.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/DtlsObjectFactory.h"
#include "Peer/MediaObjectFactory.h"
#include "Peer/NetworkConditioningOptionsConverter.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtcpObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Peer/SdpObjectFactory.h"
#include "Peer/StunObjectFactory.h"
#include "Peer/TelemetryObjectFactory.h"
#include "Peer/WebrtcObjectFactory.h"
#include "Protocol/Telemetry/ITelemetryProducer.h"
#include "Protocol/Telemetry/TelemetryEventNotifierRegistry.h"
#include "Protocol/Telemetry/TelemetryLogSink.h"
#include "Protocol/Telemetry/TelemetryMetricObserver.h"
#include "Webrtc/InstrumentedSocketOptionsToDropStrategies.h"
#include "Webrtc/ThroughputCalculatingSocketDecoratorFactoryFactory.h"

#include <boost/none.hpp>

#include <cstdlib>
#include <sstream>
#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace {

constexpr size_t kMaximumAssertionTextLength = 1023;
// The memory log sink keeps the first and the most recent records of each level.
constexpr size_t kMemoryLogInitialPerLevel = 100;
constexpr size_t kMemoryLogMostRecentPerLevel = 500;
// The most messages each telemetry producer queues, and how many it sends at once.
constexpr uint64_t kTelemetryQueueCapacity = 1024;
// Half of the queue capacity, so a full queue of 1024 messages takes two batches to send.
constexpr uint64_t kTelemetryBatchSize = 512;

// The minimum level of each channel unless the application's options say otherwise.
const std::pair<const char*, logging::LogLevel> kDefaultChannelLevels[] = {
    {"", logging::LogLevel::Debug},
    {"Acceptor", logging::LogLevel::Info},
    {"AdminApi", logging::LogLevel::Debug},
    {"AndroidEvents", logging::LogLevel::Debug},
    {"AndroidJavaAudio", logging::LogLevel::Info},
    {"ApiObjC", logging::LogLevel::Debug},
    {"App", logging::LogLevel::Info},
    {"Assert", logging::LogLevel::Info},
    {"Auth", logging::LogLevel::Info},
    {"AVFoundation", logging::LogLevel::Debug},
    {"BR", logging::LogLevel::Debug},
    {"ChkM", logging::LogLevel::Debug},
    {"CoreAudio", logging::LogLevel::Debug},
    {"Demuxer", logging::LogLevel::Info},
    {"Depackager", logging::LogLevel::Info},
    {"PrePostRollFlagger", logging::LogLevel::Info},
    {"PreRollDecoder", logging::LogLevel::Info},
    {"TimeStampSplicer", logging::LogLevel::Info},
    {"DTLS", logging::LogLevel::Debug},
    {"Express", logging::LogLevel::Debug},
    {"H264", logging::LogLevel::Debug},
    {"HTTP", logging::LogLevel::Info},
    {"Importer", logging::LogLevel::Info},
    {"iOSEvents", logging::LogLevel::Debug},
    {"Java", logging::LogLevel::Debug},
    {"JNI", logging::LogLevel::Debug},
    {"JVM", logging::LogLevel::Debug},
    {"Media", logging::LogLevel::Debug},
    {"MediaSynch", logging::LogLevel::Debug},
    {"OpenSL", logging::LogLevel::Debug},
    {"KovraApi", logging::LogLevel::Debug},
    {"RateRegulator", logging::LogLevel::Info},
    {"Resolver", logging::LogLevel::Debug},
    {"RR", logging::LogLevel::Debug},
    {"RTP", logging::LogLevel::Debug},
    {"RTCP", logging::LogLevel::Debug},
    {"SDP", logging::LogLevel::Debug},
    {"SR", logging::LogLevel::Debug},
    {"STUN", logging::LogLevel::Debug},
    {"Switching", logging::LogLevel::Info},
    {"Switching:ABR", logging::LogLevel::Info},
    {"Switching:Group", logging::LogLevel::Info},
    {"TCP", logging::LogLevel::Info},
    {"Timer", logging::LogLevel::Debug},
    {"TURN", logging::LogLevel::Debug},
    {"UDP", logging::LogLevel::Info},
    {"VP8", logging::LogLevel::Debug},
    {"WebM", logging::LogLevel::Debug},
    {"WebMPipe", logging::LogLevel::Debug},
};

// A switch counts as on only when it is present and true.
bool IsOn(const boost::optional<bool>& value) {
    return value.value_or(false);
}

}  // namespace

// commonObjectFactory must be non-null and already initialized, since its members are read from
// the initializer list on; sdkOptions may be null. The order of the body follows the dependencies:
// most blocks pass members set by earlier blocks into new objects, so moving one up can hand on a
// pointer that is still empty.
SdkContext::SdkContext(const std::shared_ptr<peer::CommonObjectFactory>& commonObjectFactory, const Options& options,
                       const std::shared_ptr<const cli::SdkOptions>& sdkOptions)
    : options_(options),
      logger_(commonObjectFactory->logger_),
      disposables_(std::make_unique<disposable::DisposableList>()),
      commonObjectFactory_(commonObjectFactory) {
    const peer::CommonObjectFactory& common = *commonObjectFactory_;
    const testing::SdkTestingOptionsProvider testingOptions;
    // Both testing switches are read up front because they are constructor arguments further down:
    // forceTurn for the WebRTC factory, the synthetic source switch for the media factory.
    const bool forceTurn = IsOn(testingOptions.GetSdpCreationOptions().forceTurn);
    const bool useSyntheticMediaSources = IsOn(testingOptions.GetMediaOptions().useSyntheticMediaSources);

    // This factory and the RTP and RTCP ones below receive their dependencies through Initialize,
    // while the SDP, STUN and DTLS factories receive theirs through the constructor. Either way a
    // factory is initialized before a later one is given it, as with STUN before DTLS.
    pipelineObjectFactory_ = std::make_shared<peer::PipelineObjectFactory>();
    pipelineObjectFactory_->Initialize(common);
    sdpObjectFactory_ = std::make_shared<peer::SdpObjectFactory>(commonObjectFactory_);
    sdpObjectFactory_->Initialize();
    stunObjectFactory_ = std::make_shared<peer::StunObjectFactory>(commonObjectFactory_);
    stunObjectFactory_->Initialize();
    dtlsObjectFactory_ = std::make_shared<peer::DtlsObjectFactory>(commonObjectFactory_, stunObjectFactory_);
    dtlsObjectFactory_->Initialize();

    // One loop thread for the SDK's timers; it runs only while the context is started.
    timerServer_ = common.serverFactoryFactory_
                       ->CreateServerFactory(1, std::make_shared<logging::Logger>("Timer", boost::none, false),
                                             options_.enableProcessTerminationSignalHandling)
                       ->CreateServer(boost::none);
    // The observable utilities belong to the common factory, which exists before there is a timer
    // server, so they get it here. The destructor takes it back by passing null.
    common.observableUtilities_->Initialize(timerServer_);
    // Kept apart from the timer server because the two live by different rules: the start count
    // governs the timer server, while this provider is stopped only in the destructor, whatever
    // the count.
    serverProvider_ = std::make_shared<network::ServerProvider>(
        common.serverFactoryFactory_->CreateServerFactory(1, logger_, options_.enableProcessTerminationSignalHandling),
        common.disposableFactory_);

    rtpObjectFactory_ = std::make_shared<peer::RtpObjectFactory>();
    rtpObjectFactory_->Initialize(common, *pipelineObjectFactory_);
    rtcpObjectFactory_ = std::make_shared<peer::RtcpObjectFactory>();
    rtcpObjectFactory_->Initialize(common, *pipelineObjectFactory_, *rtpObjectFactory_);
    webrtcObjectFactory_ = std::make_shared<peer::WebrtcObjectFactory>(
        commonObjectFactory_, pipelineObjectFactory_, sdpObjectFactory_, stunObjectFactory_, dtlsObjectFactory_,
        rtpObjectFactory_, rtcpObjectFactory_, serverProvider_, common.endpointFactory_, common.ipAddressFactory_,
        options_.ipAddress, forceTurn);
    // The WebRTC and media factories need each other, so this one is set up in two halves. This
    // call is the first; the media factory is then built with the half-ready WebRTC factory, and
    // RtcPeerConnectionFactoryInitialize below completes the second half.
    webrtcObjectFactory_->PreRtcPeerConnectionFactoryInitialize();

    // Without parsed options (a context built directly) the groups' defaults apply.
    const cli::SdkSpecificCommandLineOptions::Options defaultSdkOptions;
    const logging::TelemetryLoggingCommandLineOptions::Options defaultTelemetryOptions;
    const media::AncillaryDataCommandLineOptions::Options defaultAncillaryOptions;
    const media::DeckLinkMediaSourceCommandLineOptions::Options defaultDeckLinkOptions;
    // These four references point either into the parsed options or at the local defaults above,
    // so they hold only until the constructor returns; whatever must last longer has to be copied.
    // When sdkOptions is given, each of the four groups must be present, because it is
    // dereferenced here.
    const auto& sdk = sdkOptions ? *sdkOptions->sdkSpecificOptions : defaultSdkOptions;
    const auto& telemetry = sdkOptions ? *sdkOptions->telemetryLoggingOptions : defaultTelemetryOptions;
    const auto& ancillary = sdkOptions ? *sdkOptions->ancillaryDataOptions : defaultAncillaryOptions;
    const auto& deckLink = sdkOptions ? *sdkOptions->deckLinkMediaSourceOptions : defaultDeckLinkOptions;

    const auto mpegTsAddressProvider =
        std::make_shared<media::mpegts::MpegTsSocketMediaSourceAddressProvider>(sdk.sourceMpegTsSocketAddress);
    // Copied field by field from the command-line type to the media type, so an option added to
    // one has to be added to the other and to this list. The copy also lets the media factory hold
    // the values after the local references have ended.
    const auto deckLinkOptions = std::make_shared<media::DeckLinkMediaSourceOptions>();
    deckLinkOptions->device = deckLink.device;
    deckLinkOptions->doubleDeinterlaceRate = deckLink.doubleDeinterlaceRate;
    deckLinkOptions->frameSkipRatio = deckLink.frameSkipRatio;
    deckLinkOptions->noSignalBehavior = deckLink.noSignalBehavior;
    deckLinkOptions->noSignalImageFileName = deckLink.noSignalImageFileName;
    if (useSyntheticMediaSources) {
        TAVRIN_LOG(logger_, Info) << "Enabling sythentic media sources";
    }
    // The timer server fills two separate parameters here, so whatever is scheduled through either
    // of them shares its one loop thread.
    mediaObjectFactory_ = std::make_shared<peer::MediaObjectFactory>(
        commonObjectFactory_, pipelineObjectFactory_, sdpObjectFactory_, rtpObjectFactory_, rtcpObjectFactory_,
        webrtcObjectFactory_, timerServer_, timerServer_, mpegTsAddressProvider,
        std::make_shared<const network::AncillaryDataOptions>(ancillary.pipeName, ancillary.pipeBufferSize,
                                                              ancillary.nielsenInfoTags, boost::none, boost::none),
        deckLinkOptions, useSyntheticMediaSources);
    // Closes the cycle between the two factories: the pipeline head factory and the transcoder
    // factory come out of the media factory, and both are handed over before the second half of
    // the WebRTC initialization runs.
    webrtcObjectFactory_->SetDestinationPipelineHeadFactory(
        mediaObjectFactory_->transcodingDestinationPipelineHeadFactory_);
    webrtcObjectFactory_->SetStreamTranscoderFactory(mediaObjectFactory_->webrtcTranscoderFactory_);
    webrtcObjectFactory_->RtcPeerConnectionFactoryInitialize();

    observablePropertyFactory_ =
        std::make_shared<const api::common::ObservablePropertyFactory>(common.observableFactory_);

    // The first type list names the five constructor arguments in order, so the list and the
    // arguments must change together. The timer server is converted to its ITimerFactory interface
    // explicitly so that it matches the first entry.
    httpRequestBuilderFactory_ = std::make_shared<const generic::TrivialFactory<
        http::HttpRequestBuilder, http::HttpRequestBuilder,
        meta::TypeList<std::shared_ptr<network::ITimerFactory>, std::shared_ptr<const http::HttpSessionBuilderFactory>,
                       std::shared_ptr<const http::ISslContext>, std::shared_ptr<const http::DecoderFactory>,
                       std::shared_ptr<const http::EncoderFactory>>,
        meta::TypeList<>>>(std::shared_ptr<network::ITimerFactory>(timerServer_), common.httpSessionBuilderFactory_,
                           common.sslContext_, common.decoderFactory_, common.encoderFactory_);

    // The endpoint and the environment name are both derived from kovraUri, so changing that one
    // option redirects telemetry as well.
    const system::Uri telemetryEndpoint(api::protocol::TelemetryHelper::GenerateTelemetryUrlFromKovraUri(sdk.kovraUri));
    const std::string environmentName = api::protocol::TelemetryHelper::GetEnvironmentName(sdk.kovraUri);
    TAVRIN_LOG(logger_, Info) << "Setting up telemetry object factory. Is enabled [" << telemetry.isEnabled
                              << "], base URI [" << sdk.kovraUri << "], endpoint URI [" << telemetryEndpoint
                              << "], app name [" << sdk.appName << "]";
    // Built even when telemetry is disabled. The flag is only passed in, because later code,
    // StartIfStopped and StopIfNoMoreStartsOutstanding among it, asks this factory for its
    // producers without looking at the option.
    telemetryObjectFactory_ = std::make_shared<peer::TelemetryObjectFactory>(
        commonObjectFactory_, pipelineObjectFactory_, httpRequestBuilderFactory_, telemetry.isEnabled,
        telemetryEndpoint, environmentName, sdk.appName, kTelemetryQueueCapacity, kTelemetryBatchSize);
    // Has to come before the log data producer, the event notifier registry and the metric
    // observer are fetched from the factory below.
    telemetryObjectFactory_->Initialize();

    memoryLogSink_ = std::make_shared<logging::MemoryLogSink>(std::make_shared<logging::CompositeLogEntryStoreStrategy>(
        std::make_shared<logging::InitialByLevelLogEntryStoreStrategy>(kMemoryLogInitialPerLevel),
        std::make_shared<logging::MostRecentByLevelLogEntryStoreStrategy>(kMemoryLogMostRecentPerLevel)));
    // memoryLogSink_ is set in either case, but it is registered only if this context was asked to
    // configure logging and the common factory has a logging core. The registration goes into
    // disposables_, so that the destructor can undo it.
    if (options_.configureLogging && common.logging_ != nullptr) {
        disposables_->AddDisposable(common.logging_->RegisterSynchronousSink(memoryLogSink_, boost::none));
    }
    // Like the memory sink, this one is created whether or not it gets registered. It takes the
    // same environment and application names as the telemetry factory, so log records and the
    // factory's own telemetry are labelled alike.
    telemetryLogSink_ = std::make_shared<tavrin::protocol::telemetry::TelemetryLogSink>(
        telemetryObjectFactory_->GetTelemetryLogDataProducer(), telemetry.minimumLogLevel,
        api::protocol::TelemetryHelper::GetEnvironmentName(sdk.kovraUri), sdk.appName,
        common.deviceInfoProvider_->GetDeviceInfo(), *buildinfo::BuildInfo::GetBuildInfo(),
        common.runTimeInformationProvider_);
    const bool loggingConfigured = options_.configureLogging && common.logging_ != nullptr;
    // One condition more than for the memory sink: with logging configured and telemetry disabled,
    // records reach the memory sink but not this one.
    if (loggingConfigured && telemetry.isEnabled) {
        TAVRIN_LOG(logger_, Info) << "Enabling telemetry log sink";
        disposables_->AddDisposable(common.logging_->RegisterSynchronousSink(telemetryLogSink_, boost::none));
    } else {
        TAVRIN_LOG(logger_, Info) << "Telemetry log sink is disabled. Logging initialized [" << loggingConfigured
                                  << "], telemetry enabled [" << telemetry.isEnabled << "]";
    }

    telemetryEventNotifierRegistry_ = telemetryObjectFactory_->GetTelemetryEventNotifierRegistry();
    telemetryMetricObserver_ = telemetryObjectFactory_->GetTelemetryMetricObserver();
    streamMonitorFactory_ = std::make_shared<const StreamMonitorFactory>();
    overrideStrategyFactory_ =
        std::make_shared<const OverrideStrategyFactory>(common.observableFactory_, common.disposableFactory_);
    // Start of a chain: this adapter factory goes into the room model extensions factory, both go
    // into the stream selector utilities, and those go into the strategy factory. The channel room
    // service factory then takes the first two again, so the whole group works over the same
    // instances.
    sdkToCommonObservableAdapterFactory_ = std::make_shared<const api::common::SdkToCommonObservableAdapterFactory>(
        common.disposableFactory_, common.observableUtilities_);
    roomModelExtensionsFactory_ = std::make_shared<const api::express::RoomModelExtensionsFactory>(
        common.disposableFactory_, common.observableFactory_, sdkToCommonObservableAdapterFactory_, logger_);
    streamSelectorUtilities_ = std::make_shared<const api::express::StreamSelectorUtilities>(
        common.observableFactory_, roomModelExtensionsFactory_, sdkToCommonObservableAdapterFactory_);
    streamSelectorStrategyFactory_ =
        std::make_shared<const api::express::StreamSelectorStrategyFactory>(streamSelectorUtilities_, logger_);
    channelRoomServiceFactory_ = std::make_shared<const api::express::ExpressChannelRoomServiceFactory>(
        common.disposableFactory_, common.timeProvider_, common.eventHandlerFactory_, common.observableFactory_,
        sdkToCommonObservableAdapterFactory_, roomModelExtensionsFactory_, common.dispatcherFactory_,
        common.appPermissions_, common.applicationStatusChangeNotifier_, timerServer_);
    bitRateOverridePublisherFactory_ =
        std::make_shared<const api::kovra::BitRateOverridePublisherFactory>(timerServer_);

    backoffDelayCalculatorFactory_ = common.backoffDelayCalculatorFactory_;
    // One calculator, limited to the default maximum delay, is handed to the protocol factory. The
    // time shift manager factory below gets the calculator factory instead, and so can create
    // calculators of its own.
    backoffPolicy_ = backoffDelayCalculatorFactory_->CreateBackoffDelayCalculator(
        network::BackoffDelayCalculatorFactory::kDefaultMaximumDelay);
    protocolFactory_ = std::make_shared<const api::protocol::ProtocolFactory>(
        backoffPolicy_, common.timeProvider_, common.eventHandlerFactory_, common.disposableFactory_,
        common.dispatcherFactory_, common.applicationStatusChangeNotifier_, common.observableFactory_, timerServer_,
        logger_);
    protocolRegistry_ = std::make_shared<api::protocol::ProtocolRegistry>();
    kovraEndpointGetterFactory_ = std::make_shared<const api::kovra::KovraEndpointGetterFactory>(
        common.timeProvider_, common.disposableFactory_, common.observableFactory_, common.httpSessionBuilderFactory_,
        httpRequestBuilderFactory_, buildinfo::BuildInfo::GetBuildInfo(), logger_);
    const peer::MediaObjectFactory& media = *mediaObjectFactory_;
    // CreateKovraInfo is called on an object still under construction. That works because it reads
    // only commonObjectFactory_, which the initializer list has set; if it came to use a member
    // assigned further down, it would find it empty here. The many parts taken from the media
    // factory are why the destructor resets this factory before that one.
    timeShiftManagerFactory_ = std::make_shared<const api::kovra::TimeShiftManagerFactory>(
        CreateKovraInfo(), media.mediaStreamRenderPipelineFactory_, media.renderDeviceUtilities_,
        media.latencyMonitorFactory_, media.chunkServerFactory_, media.dvrSegmentFactory_, media.hlsStreamFactory_,
        observablePropertyFactory_, common.observableFactory_, common.disposableFactory_,
        media.idealContentHeightCalculatorFactory_, media.payloadPipelineObserverFactory_, common.dispatcherFactory_,
        common.backoffDelayCalculatorFactory_, common.appPermissions_, common.applicationStatusChangeNotifier_,
        logger_);
    monitoredExpressSubscriberFactory_ = std::make_shared<const api::express::MonitoredExpressSubscriberFactory>(
        timerServer_, common.disposableFactory_, common.observableFactory_, logger_);
    // The RTP services keep no codec of their own: one over the common buffers.
    digestTokenDecoder_ = std::make_shared<const digesttoken::DigestTokenDecoder>(
        std::make_shared<const tavrin::crypto::Base64Codec>(common.bufferFactory_), logger_);

    // Nothing new is created here: these five members repeat what the common and media factories
    // already hold, for direct access.
    disposableFactory_ = common.disposableFactory_;
    eventHandlerFactory_ = common.eventHandlerFactory_;
    dispatcherFactory_ = common.dispatcherFactory_;
    observableFactory_ = common.observableFactory_;
    renderDeviceUtilities_ = mediaObjectFactory_->renderDeviceUtilities_;

    // The same option was passed to both server factories above, so their signal handling and the
    // process-wide hooks are switched together.
    if (options_.enableProcessTerminationSignalHandling) {
        InitializeExceptionAndSignalHandling();
    }
}

SdkContext::~SdkContext() {
    // Logged first, while the sinks registered by the constructor are still attached.
    TAVRIN_LOG(logger_, Info) << "SDK context has been destroyed";
    // The members built after the media object factory, newest first, so that what they hold of it goes
    // with it below.
    adminApi_.Store(boost::none);
    timeShiftManagerFactory_.reset();
    // Connections and their media go before the servers they run on, so nothing they release is queued
    // on a loop that no longer runs.
    mediaObjectFactory_.reset();
    // The media factory was built from this one, so it lets go first. A reset drops only the
    // reference held here: an instance that something else still shares lives on.
    webrtcObjectFactory_.reset();
    serverProvider_->Stop();
    // The common factory's observables hold the timer server, which holds back to them: let go of it.
    commonObjectFactory_->observableUtilities_->Initialize(nullptr);
    // A holder that never balanced its start: the timer loop would otherwise outlive the context.
    if (timerServer_->IsRunning()) {
        // Reached when starts outnumber stops. After two starts and one stop, for example,
        // startCount_ is 1 and the loop is still running.
        timerServer_->Stop();
        timerServer_->WaitOnExit();
    }
    // The log sinks leave the logging core while the common factory, which holds it, still lives.
    disposables_->Dispose();
}

// Makes the factory that the constructor expects. With configureLogging false, Initialize receives
// an empty builder and the logging groups of sdkOptions are ignored, while the network
// conditioning options still apply. A null sdkOptions leaves the builder's own settings, the
// channel table below and the testing variables.
std::shared_ptr<peer::CommonObjectFactory> SdkContext::CreateAndInitializeCommonObjectFactory(
    bool configureLogging, const std::shared_ptr<const cli::SdkOptions>& sdkOptions) {
    auto factory = std::make_shared<peer::CommonObjectFactory>();
    std::optional<logging::LoggingBuilder> loggingBuilder;
    if (configureLogging) {
        loggingBuilder.emplace();
        if (sdkOptions != nullptr) {
            // When options are given and logging is configured, the common, console and system log
            // groups must be present, as they are dereferenced. Only the network conditioning
            // group may be null.
            const auto& common = *sdkOptions->commonLoggingOptions;
            // The mask is a static member, so it takes effect for the whole process and not just
            // for the factory being built. Without parsed options it keeps its current value.
            logging::KeyBasedThrottle::logReductionMask_ =
                logging::KeyBasedThrottle::GetLogReductionMaskFromFactor(common.keyLogReductionFactor);
            auto& configuration = loggingBuilder->GetConfiguration();
            if (common.logContext) {
                // An absent context leaves the builder's own value in place rather than clearing
                // it.
                configuration.logContext = common.logContext;
            }
            configuration.forceSynchronousLogSinks = common.forceSynchronousLogSinks;
            configuration.consoleLogLevel = sdkOptions->consoleLoggingOptions->logLevel;
            loggingBuilder->WithFileLoggingOptions(sdkOptions->fileLoggingOptions);
            configuration.sysLogLevel = sdkOptions->sysLoggingOptions->logLevel;
            configuration.sysLogServer = sdkOptions->sysLoggingOptions->server;
        }
        auto& levels = loggingBuilder->GetConfiguration().channelLogLevels;
        for (const auto& entry : kDefaultChannelLevels) {
            // emplace leaves an existing key alone, so a channel that already has a level keeps
            // it: "RTP" set earlier to Info stays at Info although the table says Debug. An
            // assignment through the index operator would overwrite it.
            levels.emplace(entry.first, entry.second);
        }
    }
    // The testing variables, and the parsed "Network Conditioning Options" for what they leave unset.
    auto socketOptions = testing::SdkTestingOptionsProvider().GetInstrumentedSocketOptions();
    if (sdkOptions != nullptr && sdkOptions->networkConditioningOptions != nullptr) {
        socketOptions =
            peer::NetworkConditioningOptionsConverter::Complete(socketOptions, *sdkOptions->networkConditioningOptions);
    }
    factory->Initialize(std::move(loggingBuilder), std::nullopt, socketOptions,
                        std::make_shared<const webrtc::InstrumentedSocketOptionsToDropStrategies>(),
                        std::make_shared<const webrtc::ThroughputCalculatingSocketDecoratorFactoryFactory>());
    return factory;
}

// Only the step from 0 to 1 does any work; later calls just raise the count. With three starts and
// two stops the count runs 1, 2, 3, 2, 1, and the loop keeps going until a third stop. The mutex
// is held to the end, so a second caller returns only after the first start has finished.
void SdkContext::StartIfStopped() {
    std::lock_guard<std::mutex> lock(startMutex_);
    if (startCount_++ != 0) {
        return;
    }
    std::ostringstream buildInfo;
    buildinfo::BuildInfo::GetBuildInfo()->Print(&buildInfo);
    TAVRIN_LOG(logger_, Info) << "SDK context is starting [" << buildInfo.str() << "]";
    // After a stop from the timer thread itself, this waits for that run's thread to end first.
    timerServer_->Start();
    // The request builders given to the telemetry factory take their timers from timerServer_, so
    // the loop is started before the producers and, in StopIfNoMoreStartsOutstanding, stopped
    // after them.
    telemetryObjectFactory_->GetTelemetryLogDataProducer()->Start();
    telemetryObjectFactory_->GetTelemetryMetricDataProducer()->Start();
    TAVRIN_LOG(logger_, Info) << "SDK context has started";
}

void SdkContext::StopIfNoMoreStartsOutstanding() {
    std::lock_guard<std::mutex> lock(startMutex_);
    // Tested before the decrement, so an unmatched stop leaves the count at 0 and the next start
    // still does its work.
    if (startCount_ == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Programming error: Calling Stop more times than Start");
        return;
    }
    // Mirror of the test in StartIfStopped: only the step from 1 to 0 goes on to stop anything.
    if (--startCount_ != 0) {
        return;
    }
    TAVRIN_LOG(logger_, Info) << "SDK context is stopping";
    telemetryObjectFactory_->GetTelemetryLogDataProducer()->Stop();
    telemetryObjectFactory_->GetTelemetryMetricDataProducer()->Stop();
    // startMutex_ stays held through the stop and the wait, so a start made meanwhile on another
    // thread begins only after both have returned.
    timerServer_->Stop();
    // Returns at once on the timer thread: a thread cannot wait for itself to end.
    timerServer_->WaitOnExit();
    TAVRIN_LOG(logger_, Info) << "SDK context has stopped";
}

// Waits for a start or stop in progress to finish before reading. The count can change again as
// soon as the lock is released, so the result is a snapshot and no basis for deciding whether to
// start or stop.
uint64_t SdkContext::GetStartCount() const {
    std::lock_guard<std::mutex> lock(startMutex_);
    return startCount_;
}

// Asserts nothing despite its name: it logs the text, flushes and returns, leaving it to the
// calling hook whether the process ends. It has no context to work with, since the hooks capture
// none, and therefore logs through the singleton logger.
void SdkContext::AssertOnExceptionOrSignal(const std::shared_ptr<exceptions::ISignalCatcher>& /*signalCatcher*/,
                                           const std::shared_ptr<exceptions::IExceptionCatcher>& /*exceptionCatcher*/,
                                           const std::string& text) {
    // The limit covers the whole message. The prefix takes 37 characters, which leaves 986 for
    // text; anything longer loses its tail, and a shorter message is kept whole.
    const std::string message = ("An exception or signal has occurred: " + text).substr(0, kMaximumAssertionTextLength);
    TAVRIN_LOG(logging::LoggerSingleton::singletonLogger_, Error) << message;
    // The exception hook aborts right after this returns, and an abort runs no destructors or exit
    // handlers that could still write out pending records.
    logging::Logger::Flush();
}

// Creates an admin client and makes it the current one. If creation fails, the result is none and
// the client already in adminApi_ stays in use; on success the caller and adminApi_ share the new
// client.
boost::optional<std::shared_ptr<const api::authentication::AdminApi>> SdkContext::TrySetupAdminApi(
    const system::Uri& kovraUri, const boost::optional<system::Uri>& backendUri,
    const boost::optional<std::chrono::seconds>& requestTimeout, const boost::optional<std::string>& authenticationData,
    const AdminApiHeaders& authenticationHeaders, const boost::optional<std::string>& authenticationRouteOverride,
    const boost::optional<std::string>& streamRouteOverride, bool hasAuthenticationToken) {
    // Requires that a shared pointer already owns this context, so this method cannot be called
    // from the constructor.
    const std::shared_ptr<const SdkContext> self = shared_from_this();
    const auto logger = std::make_shared<logging::Logger>("AdminApi", boost::none, false);
    std::shared_ptr<api::authentication::AdminApi> client;
    if (!api::authentication::AdminApi::TryCreate(kovraUri, backendUri, authenticationData, authenticationHeaders,
                                                  authenticationRouteOverride, streamRouteOverride, requestTimeout,
                                                  hasAuthenticationToken, self, logger, &client)) {
        return boost::none;
    }
    std::shared_ptr<const api::authentication::AdminApi> created = std::move(client);
    // The replaced client goes here, outside the slot's mutex.
    adminApi_.Exchange(created);
    return created;
}

// Assembled anew on each call from the build and device information; no result is cached.
api::protocol::KovraInfo SdkContext::CreateKovraInfo() const {
    return api::protocol::KovraInfo::Create(*buildinfo::BuildInfo::GetBuildInfo(),
                                            commonObjectFactory_->deviceInfoProvider_->GetDeviceInfo());
}

int32_t SdkContext::GetLiveContextCount() {
    return system::EnsureSingleLiveInstance<SdkContext>::GetLiveInstanceCount();
}

// The server itself serves as the timer factory, so timers taken from it depend on a loop that
// runs only while starts are outstanding.
std::shared_ptr<network::ITimerFactory> SdkContext::GetTimerFactory() const {
    return timerServer_;
}

// Both catchers are initialized with the stack trace provider, the exception printer and the
// logger before any hook is set. The hooks capture the catchers by value and not this context, so
// one that fires after the context is destroyed touches none of its members.
void SdkContext::InitializeExceptionAndSignalHandling() {
    const peer::CommonObjectFactory& common = *commonObjectFactory_;
    const auto signalCatcher = common.signalCatcher_;
    const auto exceptionCatcher = common.exceptionCatcher_;
    signalCatcher->Initialize(common.stackTraceProvider_, common.exceptionPrinter_, logger_);
    exceptionCatcher->Initialize(common.stackTraceProvider_, common.exceptionPrinter_, logger_);
    exceptionCatcher->SetFunctionToBeCalledAfterExceptionIsHandled(
        [signalCatcher, exceptionCatcher](const std::string& text) {
            AssertOnExceptionOrSignal(signalCatcher, exceptionCatcher, text);
            // The process ends here, logged and flushed: an exit from this thread would run the static
            // destructors under the threads that still use them.
            std::abort();
        });
    signalCatcher->SetFunctionToBeCalledAfterSignalIsHandled(
        [signalCatcher, exceptionCatcher](const exceptions::SignalType& type, const std::string& text) {
            // A stack dump is a request, not a failure.
            if (type != exceptions::SignalType::kStackDump) {
                // Unlike the exception hook, this one returns after logging and leaves what
                // happens next to the signal catcher.
                AssertOnExceptionOrSignal(signalCatcher, exceptionCatcher, text);
            }
        });
}

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
