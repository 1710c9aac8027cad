#pragma once

#include "Sdk/Facade/TavrinMediaType.h"
#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Kovra/Kovra.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace facade {

class TavrinKovraInitializeOptions;
class TavrinMediaStreamWrapper;
class TavrinPublisherWrapper;
class TavrinSourceDeviceInfo;
class TavrinUserMediaOptions;
class TavrinUserMediaStreamWrapper;

// A streaming session. Every function receives a new wrapper over the session first; it runs on the
// session's callback thread, or at once on the caller's thread when an argument is missing (with this
// wrapper itself).
class TavrinKovraWrapper : public std::enable_shared_from_this<TavrinKovraWrapper> {
public:
    using Text = TavrinString;
    using Texts = TavrinStringArray;
    using Self = std::shared_ptr<TavrinKovraWrapper>;
    using AuthenticationCallback =
        std::function<void(const Self& kovra, TavrinRequestStatus status, const Text& sessionId)>;
    using OnlineCallback = std::function<void(const Self& kovra)>;
    using OfflineCallback = std::function<void(const Self& kovra)>;
    using SourceDevicesCallback =
        std::function<void(const Self& kovra, const std::vector<std::shared_ptr<TavrinSourceDeviceInfo>>& devices)>;
    using UserMediaCallback = std::function<void(const Self& kovra, TavrinRequestStatus status,
                                                 const std::shared_ptr<TavrinUserMediaStreamWrapper>& userMedia)>;
    using PublishCallback = std::function<void(const Self& kovra, TavrinRequestStatus status,
                                               const std::shared_ptr<TavrinPublisherWrapper>& publisher)>;
    using SubscribeCallback = std::function<void(const Self& kovra, TavrinRequestStatus status,
                                                 const std::shared_ptr<TavrinMediaStreamWrapper>& mediaStream)>;
    using LogMessagesCallback =
        std::function<void(const Self& kovra, TavrinRequestStatus status, const Text& messages)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinKovraWrapper(const std::shared_ptr<tavrin::kovra::Kovra>& kovra);

    // Absent options keep the process-termination signal handling and map no streaming source.
    void initialize(const std::shared_ptr<TavrinKovraInitializeOptions>& options);
    void initialize();
    void shutdown();
    // The online and offline functions may be empty.
    void start(const Text& authenticationToken, const AuthenticationCallback& authenticationCallback,
               const OnlineCallback& onlineCallback, const OfflineCallback& offlineCallback);
    void stop();
    void enumerateSourceDevices(const SourceDevicesCallback& callback, TavrinMediaType mediaType);
    void getUserMedia(const std::shared_ptr<TavrinUserMediaOptions>& options, const UserMediaCallback& callback);
    void publish(const Text& streamToken, const std::shared_ptr<TavrinMediaStreamWrapper>& mediaStreamToPublish,
                 const PublishCallback& callback, const Texts& tags);
    void publish(const Text& streamToken, const std::shared_ptr<TavrinMediaStreamWrapper>& mediaStreamToPublish,
                 const PublishCallback& callback);
    void publishFromUri(const Text& streamToken, const Text& connectUri, const PublishCallback& callback,
                        const Texts& connectOptions);
    void subscribe(const Text& streamToken, const SubscribeCallback& callback);
    Text getSessionId() const;
    void collectLogMessages(const LogMessagesCallback& callback);

    // An absent list gives none; absent elements are left out, with a warning each.
    static std::vector<std::string> convertToStringVector(const Texts& texts);

    const std::shared_ptr<tavrin::kovra::Kovra>* kovra() const { return &wrappedKovra_; }

private:
    // This wrapper when it is shared, else a new one over the same session.
    Self Itself();

    const std::shared_ptr<tavrin::kovra::Kovra> wrappedKovra_;
};

}  // namespace facade
}  // namespace tavrin
