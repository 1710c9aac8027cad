#include "Webrtc/SdpRegistry.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/System/Checks.h"
#include "Common/Threading/WaitableDispatcher.h"
#include "Protocol/Sdp/SdpAccessHelper.h"
#include "Protocol/Sdp/SdpMediaLineValue.h"
#include "Protocol/Stun/StunConnectionManager.h"
#include "Protocol/Stun/StunPasswordManager.h"
#include "Webrtc/WebrtcManagersBySocketId.h"

#include <cstdio>
#include <unordered_set>
#include <utility>

namespace tavrin {
namespace webrtc {

namespace {

using protocol::sdp::SdpAccessHelper;
using protocol::sdp::SdpMedia;
using protocol::sdp::SdpMediaValueType;

SdpMediaValueType MediaType(const std::shared_ptr<SdpMedia>& media) {
    return media->GetMediaLineValue()->GetMediaType();
}

}  // namespace

SdpRegistry::SdpRegistry(
    const std::shared_ptr<threading::ThreadSafeDispatchingDisposableFactory>& threadSafeDispatchingDisposableFactory,
    const std::shared_ptr<const threading::IDispatcherFactory>& dispatcherFactory,
    const std::shared_ptr<threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const protocol::stun::TurnClientFactory>& turnClientFactory,
    const std::shared_ptr<const protocol::dtls::DtlsMessageHandlerManagerFactory>& dtlsFactory,
    DtlsAdapters dtlsAdapters, std::chrono::microseconds registrationTimeout)
    : threadSafeDispatchingDisposableFactory_(threadSafeDispatchingDisposableFactory),
      dispatcherFactory_(dispatcherFactory),
      futureFactory_(futureFactory),
      turnClientFactory_(turnClientFactory),
      dtlsMessageHandlerManagerFactory_(dtlsFactory),
      dtlsAdapters_(std::move(dtlsAdapters)),
      registrationTimeout_(registrationTimeout) {}

std::unique_ptr<disposable::IDisposable> SdpRegistry::CreateManagers(
    const std::unordered_map<network::SocketId, std::vector<std::shared_ptr<protocol::sdp::SdpMediaContainer>>>&
        socketIdToContainers,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
    const std::shared_ptr<protocol::stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<network::ITimerFactory>& timerFactory, const std::shared_ptr<logging::Logger>& logger) {
    // Destroyed with what it holds when a registration below throws.
    auto registrations = std::make_unique<disposable::DisposableList>();
    for (const auto& entry : socketIdToContainers) {
        const network::SocketId& socketId = entry.first;
        TAVRIN_CHECK(!entry.second.empty() && entry.second.front(),
                     "Socket [" << socketId << "] has no media section to create its managers for");
        const std::shared_ptr<SdpMedia>& media = entry.second.front()->media;
        registrations->AddDisposable(
            managers->stunConnectionManagersBySocketId->RegisterManager(socketId, stunConnectionCollection));
        std::shared_ptr<protocol::stun::StunConnectionManager> stunConnectionManager;
        managers->stunConnectionManagersBySocketId->TryGetManager(socketId, &stunConnectionManager);
        registrations->AddDisposable(managers->stunServerManagersBySocketId->RegisterManager(socketId, logger));
        if (turnClientFactory_) {
            registrations->AddDisposable(turnClientFactory_->RegisterTurnSocketManagers(
                *managers->turnAllocationManagersBySocketId, *managers->turnConnectionManagersBySocketId,
                *managers->turnPermissionManagersBySocketId, socketId));
            registrations->AddDisposable(
                turnClientFactory_->RegisterServerManager(*managers->turnServerManagersBySocketId, socketId));
        }
        const std::shared_ptr<const protocol::dtls::IDtlsMediaDescription> dtlsMedia =
            dtlsAdapters_.media ? dtlsAdapters_.media(media) : nullptr;
        const std::shared_ptr<const protocol::dtls::IDtlsIceConnections> iceConnections =
            dtlsAdapters_.iceConnections ? dtlsAdapters_.iceConnections(stunConnectionManager) : nullptr;
        registrations->AddDisposable(managers->dtlsMessageHandlerManagersBySocketId->RegisterManager(
            socketId, dtlsMedia, dtlsContextManager, iceConnections, timerFactory, logger));
    }
    return registrations;
}

bool SdpRegistry::TryRegisterLocalSdp(
    const std::shared_ptr<protocol::sdp::Sdp>& localSdp,
    const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const protocol::sdp::SdpMediaAndSocketsCollection& collection,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
    const std::shared_ptr<logging::Logger>& logger) {
    return TryRegisterSdp(protocol::stun::StunLocalRemoteType::kLocal, dtlsContextManager, localSdp, collection,
                          managersBySocketId, logger);
}

bool SdpRegistry::TryRegisterRemoteSdp(
    const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
    const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
    const protocol::sdp::SdpMediaAndSocketsCollection& collection,
    const std::shared_ptr<const WebrtcManagersBySocketId>& managersBySocketId,
    const std::shared_ptr<logging::Logger>& logger) {
    return TryRegisterSdp(protocol::stun::StunLocalRemoteType::kRemote, dtlsContextManager, remoteSdp, collection,
                          managersBySocketId, logger);
}

bool SdpRegistry::TryInitializeConnectionManagersWithUsernames(
    const std::shared_ptr<protocol::sdp::Sdp>& remoteSdp,
    const std::vector<protocol::sdp::SdpMediaAndIceCredentials>& localCredentials,
    const protocol::sdp::SdpMediaAndSocketsCollection& collection, const std::shared_ptr<IIceAgent>&) {
    if (localCredentials.empty()) {
        return true;
    }
    const std::vector<std::shared_ptr<SdpMedia>> active = SdpAccessHelper::GetActiveMedias(remoteSdp);
    if (active.size() != collection.mediaAndSockets.size() || active.size() != localCredentials.size()) {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "The number of active media sections in the SDP [%zu] has to match the number of sections in "
                      "the input media type to sockets [%zu] and the input local media to usernames [%zu], but it "
                      "didn't",
                      active.size(), collection.mediaAndSockets.size(), localCredentials.size());
        TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, text);
    }
    for (size_t i = 0; i < active.size(); ++i) {
        const SdpMediaValueType sectionType = MediaType(active[i]);
        const SdpMediaValueType socketType = MediaType(collection.mediaAndSockets[i].container->media);
        const SdpMediaValueType credentialsType = MediaType(localCredentials[i].media);
        TAVRIN_CHECK(sectionType == socketType && sectionType == credentialsType,
                     "Media type [" << sectionType << "] has to match media type in the socket array [" << socketType
                                    << "] and username array [" << credentialsType << "], but it didn't.");
    }
    return true;
}

std::unique_ptr<threading::IUniqueFuture<bool>> SdpRegistry::RegisterStunUsername(
    const std::shared_ptr<network::ISocketReaderWriter>& socket, const std::shared_ptr<SdpMedia>& media,
    const std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId>& passwordManagers,
    protocol::stun::StunLocalRemoteType side, const std::string& username, const std::string& password,
    const std::shared_ptr<RegistrationsByUsername>& registrationsByUsername) const {
    std::shared_ptr<protocol::stun::StunPasswordManager> passwordManager;
    TAVRIN_CHECK_AT_LEVEL(passwordManagers->TryGetPasswordManager(socket->GetSocketId(), side, &passwordManager),
                          logging::LogLevel::Warn, "There should be a local password manager, but there wasn't one");
    const std::shared_ptr<threading::IDispatcher> dispatcher = socket;
    const auto waitable = dispatcherFactory_->CreateWaitableDispatcher(dispatcher);
    return waitable->Dispatch<bool>(
        [passwordManager, username, password, media, dispatcher, disposables = threadSafeDispatchingDisposableFactory_,
         registrationsByUsername]() {
            std::string known;
            if (passwordManager->TryGetPassword(username, &known)) {
                if (known != password) {
                    return false;
                }
                // Registered by an earlier section of the same description: that section's
                // registration is shared, so the password lives as long as either section.
                const auto found = registrationsByUsername->find(username);
                if (found == registrationsByUsername->end() || !found->second) {
                    return false;
                }
                media->AddDisposableRegistration(found->second->Clone());
                return true;
            }
            std::unique_ptr<disposable::IDisposable> registration =
                disposables->CreateThreadSafeDisposable(passwordManager->AddPassword(username, password), dispatcher);
            media->AddDisposableRegistration(registration->Clone());
            (*registrationsByUsername)[username] = std::move(registration);
            return true;
        },
        "std::unique_ptr<threading::IUniqueFuture<bool>> tavrin::webrtc::SdpRegistry::RegisterStunUsername(const "
        "std::shared_ptr<network::ISocketReaderWriter> &, const std::shared_ptr<protocol::sdp::SdpMedia> &, const "
        "std::shared_ptr<protocol::stun::StunPasswordManagersBySocketId> &, protocol::stun::StunLocalRemoteType, "
        "const std::string &, const std::string &, const std::shared_ptr<RegistrationsByUsername> &) const");
}

bool SdpRegistry::TryRegisterSdp(protocol::stun::StunLocalRemoteType side,
                                 const std::shared_ptr<const protocol::dtls::IDtlsContextManager>& dtlsContextManager,
                                 const std::shared_ptr<protocol::sdp::Sdp>& sdp,
                                 const protocol::sdp::SdpMediaAndSocketsCollection& collection,
                                 const std::shared_ptr<const WebrtcManagersBySocketId>& managers,
                                 const std::shared_ptr<logging::Logger>& logger) {
    const std::vector<std::shared_ptr<SdpMedia>> active = SdpAccessHelper::GetActiveMedias(sdp);
    if (active.size() != collection.mediaAndSockets.size()) {
        char text[1024];
        std::snprintf(text, sizeof(text),
                      "The number of active media sections in the SDP [%zu] isn't equal to the number of sections in "
                      "the input media type to sockets [%zu]",
                      active.size(), collection.mediaAndSockets.size());
        TAVRIN_CHECK_AT_LEVEL(false, logging::LogLevel::Warn, text);
    }
    std::unordered_map<network::SocketId, std::shared_ptr<RegistrationsByUsername>> registrationsBySocketId;
    std::unordered_set<network::SocketId> dtlsInitializedSocketIds;
    std::vector<std::unique_ptr<threading::IUniqueFuture<bool>>> futures;
    const bool remote = side == protocol::stun::StunLocalRemoteType::kRemote;

    for (size_t i = 0; i < active.size(); ++i) {
        const std::shared_ptr<SdpMedia>& section = active[i];
        const protocol::sdp::SdpMediaAndSockets& entry = collection.mediaAndSockets[i];
        TAVRIN_CHECK(MediaType(section) == MediaType(entry.container->media),
                     "Media type [" << MediaType(section) << "] has to match media type in array ["
                                    << MediaType(entry.container->media) << "], but it didn't.");
        if (!SdpAccessHelper::EndsInSocket(section)) {
            continue;
        }
        std::string username;
        const bool hasUsername = SdpAccessHelper::TryGetUsername(section, &username);
        std::unordered_set<network::SocketId> seen;
        for (const auto& socket : entry.sockets) {
            const network::SocketId& socketId = socket->GetSocketId();
            if (!seen.insert(socketId).second) {
                continue;
            }
            if (hasUsername) {
                auto& registrations = registrationsBySocketId[socketId];
                if (!registrations) {
                    registrations = std::make_shared<RegistrationsByUsername>();
                }
                futures.push_back(RegisterStunUsername(socket, section, managers->stunPasswordManagersBySocketId, side,
                                                       username, SdpAccessHelper::GetPassword(section), registrations));
            }
            if (remote && dtlsInitializedSocketIds.count(socketId) == 0) {
                std::shared_ptr<protocol::dtls::IDtlsMessageHandlerManager> dtlsManager;
                TAVRIN_CHECK(managers->dtlsMessageHandlerManagersBySocketId->TryGetManager(socketId, &dtlsManager),
                             "We need to be able to get dtls message handler for [" << socketId << "]");
                std::shared_ptr<protocol::stun::StunConnectionManager> stunConnectionManager;
                TAVRIN_CHECK(
                    managers->stunConnectionManagersBySocketId->TryGetManager(socketId, &stunConnectionManager),
                    "Unable to find a StunConnectionManager for socket [" << socketId << "]");
                TAVRIN_CHECK(dtlsMessageHandlerManagerFactory_ && dtlsAdapters_.media && dtlsAdapters_.iceConnections,
                             "The DTLS role of socket [" << socketId << "] cannot be set up without its DTLS views");
                dtlsMessageHandlerManagerFactory_->InitializeBasedOnActiveStatus(
                    dtlsAdapters_.iceConnections(stunConnectionManager),
                    dtlsContextManager->GetTlsCertificateAndRsaKey(), dtlsManager,
                    dtlsAdapters_.media(entry.container->media), dtlsAdapters_.media(section), logger);
                dtlsInitializedSocketIds.insert(socketId);
            }
        }
    }

    // One budget for all registrations; those queued behind a busy socket still run later.
    const auto deadline = std::chrono::steady_clock::now() + registrationTimeout_;
    bool result = true;
    for (const auto& future : futures) {
        const auto remaining =
            std::chrono::duration_cast<std::chrono::microseconds>(deadline - std::chrono::steady_clock::now());
        if (future->WaitFor(std::max(remaining, std::chrono::microseconds(0))) != threading::FutureStatus::Ready) {
            return false;
        }
    }
    for (const auto& future : futures) {
        try {
            result = future->Get() && result;
        } catch (...) {
            // A registration step that failed registered nothing it could vouch for.
            result = false;
        }
    }
    return result;
}

}  // namespace webrtc
}  // namespace tavrin
