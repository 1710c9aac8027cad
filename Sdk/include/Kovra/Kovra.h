#pragma once

#include "Sdk/Common/Observable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"
#include "Sdk/Kovra/MediaType.h"
#include "Sdk/Kovra/SourceDeviceInfo.h"
#include "Sdk/Kovra/SubscribeOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace kovra {

class MediaStream;
class Publisher;
class UserMediaStream;

// The streaming session an application creates (KovraFactory::CreateKovra). Every callback receives the
// session first. Its decorators are transparent decorators of Kovra.
//
// In order: Initialize, then Start (with an authentication token, or with the application's id and secret
// through KovraAdmin), then, once online, GetUserMedia and Publish, or Subscribe. Publish and Subscribe
// each need a stream token, which the backend issues to the application (KovraAdmin::IssueStreamToken).
// Part of the SDK's work runs on the process's main queue (threading::apple::MainQueue, the stand-in of
// the platform's main thread): the application's main thread runs it (Run, or RunFor in its own loop),
// else capture and video rendering stall.
class Kovra {
public:
    using AuthenticationCallback = std::function<void(const std::shared_ptr<Kovra>& kovra, common::RequestStatus status,
                                                      const std::string& sessionId)>;
    using OnlineCallback = std::function<void(const std::shared_ptr<Kovra>& kovra)>;
    using OfflineCallback = std::function<void(const std::shared_ptr<Kovra>& kovra)>;
    using EnumerateSourceDevicesCallback =
        std::function<void(const std::shared_ptr<Kovra>& kovra, const std::vector<SourceDeviceInfo>& devices)>;
    using UserMediaCallback = std::function<void(const std::shared_ptr<Kovra>& kovra, common::RequestStatus status,
                                                 const std::shared_ptr<UserMediaStream>& userMediaStream)>;
    using PublishCallback = std::function<void(const std::shared_ptr<Kovra>& kovra, common::RequestStatus status,
                                               const std::shared_ptr<Publisher>& publisher)>;
    using SubscribeCallback = std::function<void(const std::shared_ptr<Kovra>& kovra, common::RequestStatus status,
                                                 const std::shared_ptr<MediaStream>& mediaStream)>;
    using LogMessageCollectionCallback = std::function<void(const std::shared_ptr<Kovra>& kovra,
                                                            common::RequestStatus status, const std::string& messages)>;

    virtual ~Kovra() = default;

    virtual std::string GetSessionId() const = 0;
    virtual std::shared_ptr<common::Observable<std::string>> GetObservableSessionId() const = 0;
    // Once, before any other call; Shutdown ends what it set up.
    virtual void Initialize(const KovraInitializeOptions& options) = 0;
    virtual void Shutdown() = 0;
    // Authenticates with a token the backend issued (KovraAdmin::IssueAuthenticationToken); the callback
    // answers with the session id, and the session is usable once `onlineCallback` ran.
    virtual void Start(const std::string& authenticationToken, const AuthenticationCallback& authenticationCallback,
                       const OnlineCallback& onlineCallback, const OfflineCallback& offlineCallback) = 0;
    virtual void Stop() = 0;
    virtual void EnumerateSourceDevices(const EnumerateSourceDevicesCallback& callback, const MediaType& mediaType) = 0;
    // The camera and microphone chosen by the options (a device id from EnumerateSourceDevices, as an Exact
    // DeviceId constraint); its GetMediaStream is what Publish sends.
    virtual void GetUserMedia(const UserMediaOptions& options, const UserMediaCallback& callback) = 0;
    // Needs an online session and a stream token issued for publishing (no origin stream).
    virtual void Publish(const std::string& streamToken, const std::shared_ptr<MediaStream>& mediaStreamToPublish,
                         const PublishCallback& callback, const std::vector<std::string>& tags) = 0;
    virtual void Publish(const std::string& streamToken, const std::string& connectUri, const PublishCallback& callback,
                         const std::vector<std::string>& connectOptions) = 0;
    virtual void PublishDetached(const std::string& streamToken, const std::string& connectUri,
                                 const PublishCallback& callback, const std::vector<std::string>& connectOptions) = 0;
    // Needs an online session and a stream token issued for the stream subscribed to (its id as the origin
    // stream); the stream's media plays once a renderer of it started (MediaStream::CreateRenderer).
    virtual void Subscribe(const std::string& streamToken, const SubscribeCallback& callback,
                           const SubscribeOptions& options) = 0;
    virtual void CollectLogMessages(const LogMessageCollectionCallback& callback) = 0;
    virtual std::shared_ptr<common::Observable<bool>> GetObservableIsIdleStatus() const = 0;
};

}  // namespace kovra
}  // namespace tavrin
