#include "Webrtc/SessionRequestHandler.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Environment/ITimeProvider.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/MappedObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Statistics/TimeSeriesBuilderFactory.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Webrtc/IArchiveRequestHandler.h"
#include "Webrtc/IRtcPeerConnectionBuilder.h"
#include "Webrtc/IRtcPeerConnectionBuilderFactory.h"
#include "Webrtc/SessionFactory.h"
#include "Webrtc/SessionManager.h"

#include <chrono>
#include <string>
#include <utility>

namespace tavrin {
namespace webrtc {

namespace {

using PeerConnectionPointer = std::shared_ptr<IRtcPeerConnection>;
using PeerConnectionObservable = ISessionRequestHandler::PeerConnectionObservable;
using CertificatePointer = std::shared_ptr<const crypto::ITlsCertificateAndRsaKey>;
using Producer = std::shared_ptr<observable::ISubscriber<PeerConnectionPointer, std::string>>;

std::shared_ptr<PeerConnectionObservable> Just(const observable::ObservableFactory& factory,
                                               const PeerConnectionPointer& connection) {
    return factory.CreateObservable<PeerConnectionPointer, std::string>(
        [connection](const Producer& subscriber) -> std::unique_ptr<disposable::IDisposable> {
            subscriber->OnNext(connection);
            subscriber->OnCompleted();
            return std::make_unique<disposable::NullDisposable>();
        });
}

std::shared_ptr<PeerConnectionObservable> Throw(const observable::ObservableFactory& factory,
                                                const std::string& error) {
    return factory.CreateObservable<PeerConnectionPointer, std::string>(
        [error](const Producer& subscriber) -> std::unique_ptr<disposable::IDisposable> {
            subscriber->OnError(error);
            return std::make_unique<disposable::NullDisposable>();
        });
}

}  // namespace

SessionRequestHandler::SessionRequestHandler(
    const std::shared_ptr<SessionFactory>& sessionFactory,
    const std::shared_ptr<const IRtcPeerConnectionBuilderFactory>& builderFactory,
    const std::shared_ptr<SessionManager>& sessionManager,
    const std::shared_ptr<CertificateObservable>& certificateObservable,
    const std::shared_ptr<IArchiveRequestHandler>& archiveRequestHandler,
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory>& timeSeriesBuilderFactory,
    const std::shared_ptr<statistics::TimeSeriesRegistry>& timeSeriesRegistry,
    const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : sessionFactory_(sessionFactory),
      builderFactory_(builderFactory),
      sessionManager_(sessionManager),
      certificateObservable_(certificateObservable),
      archiveRequestHandler_(archiveRequestHandler),
      timeSeriesBuilderFactory_(timeSeriesBuilderFactory),
      timeSeriesRegistry_(timeSeriesRegistry),
      timeProvider_(timeProvider),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      logger_(logger) {}

SessionRequestHandler::~SessionRequestHandler() = default;

bool SessionRequestHandler::TryGetSession(const uint64_t& sessionId, std::shared_ptr<Session>* session) const {
    std::shared_ptr<Session> found;
    if (!sessionManager_->TryGetSession(sessionId, &found)) {
        return false;
    }
    *session = std::move(found);
    return true;
}

bool SessionRequestHandler::TryGetPeerConnection(const std::shared_ptr<Session>& session,
                                                 const uint64_t& peerConnectionId,
                                                 std::shared_ptr<IRtcPeerConnection>* peerConnection) const {
    return session->TryGetPeerConnection(peerConnectionId, peerConnection);
}

bool SessionRequestHandler::TryHandleCreateSessionRequest(std::shared_ptr<Session>* session) {
    *session = sessionFactory_->CreateSession();
    sessionManager_->RegisterSession(*session);
    return true;
}

std::shared_ptr<ISessionRequestHandler::PeerConnectionObservable>
SessionRequestHandler::HandleCreatePeerConnectionRequest(const std::shared_ptr<Session>& session,
                                                         const std::shared_ptr<RtcSocketOptions>& socketOptions,
                                                         const std::shared_ptr<RtcConfiguration>& configuration) {
    const std::shared_ptr<const statistics::TimeSeriesBuilderFactory> sessionStatistics =
        timeSeriesBuilderFactory_->CreateDescendantNamespaceFactory(std::to_string(session->GetSessionId()),
                                                                    timeSeriesRegistry_);
    const std::shared_ptr<IRtcPeerConnectionBuilder> builder = builderFactory_->CreatePeerConnectionBuilder();
    builder->WithTimeSeriesBuilderFactory(sessionStatistics)
        .WithRtcSocketOptions(socketOptions)
        .WithRtcConfiguration(configuration);
    const environment::ITimeProvider::SteadyClockTimePoint start = timeProvider_->GetSteadyClockTimePoint();

    const auto passCertificate = [](const CertificatePointer& certificate) { return certificate; };
    const auto describeError = [](const std::exception& error) {
        std::string text = std::string("Error while waiting on Tls Certificate and Rsa Key [") + error.what() + " ]";
        TAVRIN_DEBUG_ASSERT(false, text);
        return text;
    };
    using TextErrorMapped =
        observable::MappedObservable<decltype(passCertificate), decltype(describeError), CertificatePointer,
                                     CertificatePointer, std::exception, std::string>;
    const std::shared_ptr<observable::IObservable<CertificatePointer, std::string>> certificates =
        std::make_shared<TextErrorMapped>(passCertificate, describeError, certificateObservable_, disposableFactory_,
                                          observableFactory_->GetUtilities());

    const auto build = [session, builder, timeProvider = timeProvider_, observableFactory = observableFactory_,
                        disposableFactory = disposableFactory_, logger = logger_,
                        start](const CertificatePointer& certificate) {
        const auto elapsed = timeProvider->GetSteadyClockTimePoint() - start;
        TAVRIN_LOG(logger, Debug) << "It took [" << static_cast<int64_t>(elapsed.count()) << "us"
                                  << "] for TLS Certificate and RSA Key observable to resolve for "
                                     "SessionRequestHandler::HandleCreatePeerConnectionRequest";
        builder->WithITlsCertificateAndRsaKey(certificate);
        PeerConnectionPointer connection;
        std::string error;
        if (!builder->TryBuildThreadSafeRtcPeerConnection(&connection, &error)) {
            return Throw(*observableFactory, error);
        }
        session->AddPeerConnection(connection);
        return Just(*observableFactory, connection);
    };
    return certificates->FlatMapLatest<PeerConnectionPointer>(build);
}

bool SessionRequestHandler::TryHandlePeerConnectionArchiveRequest(
    const std::shared_ptr<Session>& session, const std::shared_ptr<IRtcPeerConnection>& peerConnection,
    bool archiveAudio, bool archiveVideo, const std::string& directory, const std::string& fileName,
    std::vector<std::string>* filePaths) {
    if (!archiveRequestHandler_) {
        TAVRIN_DEBUG_ASSERT(false, "No archive request handler to handle archive request");
        return false;
    }
    ArchiveRequestParametersType parameters;
    parameters.sessionId = session->GetSessionId();
    parameters.peerConnectionId = peerConnection->GetPeerConnectionId();
    parameters.archiveAudio = archiveAudio;
    parameters.archiveVideo = archiveVideo;
    parameters.directory = directory;
    parameters.fileName = fileName;

    std::vector<std::string> paths;
    std::shared_ptr<IArchivePipeline> pipeline;
    try {
        paths = archiveRequestHandler_->HandleArchiveRequest(parameters, peerConnection, &pipeline);
    } catch (const system::TavrinException& exception) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to handle archive request with exception [" << exception.what() << "]");
        return false;
    }
    session->GetArchivePipelines().Insert(peerConnection->GetPeerConnectionId(), std::move(pipeline));
    *filePaths = std::move(paths);
    return true;
}

bool SessionRequestHandler::TryHandleDeleteSession(const std::shared_ptr<Session>& session,
                                                   const std::function<void()>& success,
                                                   const std::function<void(const std::string&)>& failure,
                                                   const std::function<void()>& completion) {
    sessionManager_->RemoveSession(session->GetSessionId(), success, failure, completion);
    return true;
}

bool SessionRequestHandler::TryHandleDeletePeerConnection(const std::shared_ptr<Session>& session,
                                                          const std::shared_ptr<IRtcPeerConnection>& peerConnection,
                                                          const std::function<void()>& success,
                                                          const std::function<void(const std::string&)>& failure,
                                                          const std::function<void()>& completion) {
    session->RemoveArchivePipelineAndPeerConnectionOnArchiveClose(peerConnection->GetPeerConnectionId(), success,
                                                                  failure, completion);
    return true;
}

bool SessionRequestHandler::TryHandleListSessions(const std::shared_ptr<Session>& /*session*/,
                                                  std::vector<uint64_t>* sessionIds) {
    *sessionIds = sessionManager_->GetSessionIds();
    return true;
}

}  // namespace webrtc
}  // namespace tavrin
