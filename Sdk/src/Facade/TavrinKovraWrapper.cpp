/*
 * Presents a core Kovra session through public facade types. Requests check the callback, then the
 * other required arguments, convert them to core types and pass the core a lambda that converts
 * the answer back. A missing argument is answered at once through the callback with a bad-request
 * status, and the core is not called. Answers from the core carry a new session wrapper, while
 * refusals carry this wrapper where it can be shared. All wrappers of one session refer to the
 * same core object, so state lives there and not in the wrapper.
 */
#include "Sdk/Facade/TavrinKovraWrapper.h"

#include "Sdk/Facade/TavrinKovraInitializeOptions.h"
#include "Sdk/Facade/TavrinMediaStreamWrapper.h"
#include "Sdk/Facade/TavrinMediaTrackOptionsConverter.h"
#include "Sdk/Facade/TavrinMediaTypeConverter.h"
#include "Sdk/Facade/TavrinPublisherWrapper.h"
#include "Sdk/Facade/TavrinSourceDeviceInfo.h"
#include "Sdk/Facade/TavrinStringHelper.h"
#include "Sdk/Facade/TavrinUserMediaOptions.h"
#include "Sdk/Facade/TavrinUserMediaStreamWrapper.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"
#include "Sdk/Kovra/SubscribeOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include "Facade/FacadeDelivery.h"
#include "Facade/TavrinArgumentCheck.h"

namespace tavrin {
namespace facade {

namespace {

// Passed to the FacadeDelivery helpers to name the entry point concerned. The refusal and the
// delivery of one method use the same constant.
constexpr const char* kKovraWrapperStart = "TavrinKovraWrapper::start:";
constexpr const char* kKovraWrapperEnumerate = "TavrinKovraWrapper::enumerateSourceDevices:";
constexpr const char* kKovraWrapperGetUserMedia = "TavrinKovraWrapper::getUserMedia:";
constexpr const char* kKovraWrapperPublish = "TavrinKovraWrapper::publish:";
constexpr const char* kKovraWrapperPublishFromUri = "TavrinKovraWrapper::publishFromUri:";
constexpr const char* kKovraWrapperSubscribe = "TavrinKovraWrapper::subscribe:";
constexpr const char* kKovraWrapperCollectLogMessages = "TavrinKovraWrapper::collectLogMessages:";

// Builds the core callback shared by publish and publishFromUri, which differ only in the name
// given as where. That pointer is kept, not the text, so it must outlive the request; the
// constants above do.
tavrin::kovra::Kovra::PublishCallback KovraWrapperPublishing(const char* where,
                                                             const TavrinKovraWrapper::PublishCallback& callback) {
    return [where, callback](const std::shared_ptr<tavrin::kovra::Kovra>& session, common::RequestStatus status,
                             const std::shared_ptr<tavrin::kovra::Publisher>& publisher) {
        FacadeDelivery::Deliver(where, [&] {
            // The session is wrapped with make_shared, which rejects null through the constructor,
            // while the publisher goes through WrapOrNull because a request can end without one.
            auto sessionWrapper = std::make_shared<TavrinKovraWrapper>(session);
            const auto publicStatus = FacadeDelivery::Status(status);
            auto publisherWrapper = FacadeDelivery::WrapOrNull<TavrinPublisherWrapper>(publisher);
            // The three converted values are copied because they are locals of the lambda that
            // returns this closure. The callback is a reference into the core's lambda, so the
            // closure must run before that lambda ends.
            return [&callback, sessionWrapper, publicStatus, publisherWrapper] {
                callback(sessionWrapper, publicStatus, publisherWrapper);
            };
        });
    };
}

}  // namespace

TavrinKovraWrapper::TavrinKovraWrapper(const std::shared_ptr<tavrin::kovra::Kovra>& kovra) : wrappedKovra_(kovra) {
    // Every method uses the pointer unchecked, and so does the copy made in Itself, so null must
    // be refused here.
    TAVRIN_FACADE_CHECK_NOT_NULL(wrappedKovra_, "kovra", Error);
}

// Null options are allowed and leave the defaults set below. When options are given, only the
// signal handling flag and the source mapping are read from them; logging configuration and the
// connection timeout keep the values set here.
void TavrinKovraWrapper::initialize(const std::shared_ptr<TavrinKovraInitializeOptions>& options) {
    tavrin::kovra::KovraInitializeOptions coreOptions;
    coreOptions.EnableProcessTerminationSignalHandling = true;
    coreOptions.ConfigureLogging = true;
    coreOptions.ConnectionTimeout = std::chrono::seconds(0);
    if (options) {
        coreOptions.EnableProcessTerminationSignalHandling = options->enableProcessTerminationSignalHandling();
        // The mapping is applied only if the mapping object, its pattern and its replacement are
        // all present. A pattern without a replacement, for example, leaves both core fields as
        // they were constructed.
        const auto& mapping = options->streamingSourceMapping();
        // A mapping with one half missing is dropped.
        if (mapping && mapping->patternToReplace() && mapping->replacement()) {
            coreOptions.StreamingSourceMapping.PatternToReplace =
                TavrinStringHelper::toUtf8(mapping->patternToReplace());
            coreOptions.StreamingSourceMapping.Replacement = TavrinStringHelper::toUtf8(mapping->replacement());
        }
    }
    wrappedKovra_->Initialize(coreOptions);
}

void TavrinKovraWrapper::initialize() {
    // A null argument selects the overload with options, so both forms share one set of defaults.
    initialize(nullptr);
}

void TavrinKovraWrapper::shutdown() {
    wrappedKovra_->Shutdown();
}

// Needs an authentication callback and a token; the online and offline callbacks may be empty.
// With the token missing, the core's Start is never reached, so neither of those two is registered
// and the authentication callback gets no session id.
void TavrinKovraWrapper::start(const Text& authenticationToken, const AuthenticationCallback& authenticationCallback,
                               const OnlineCallback& onlineCallback, const OfflineCallback& offlineCallback) {
    if (!authenticationCallback) {
        FacadeDelivery::RefuseNull(kKovraWrapperStart, "authenticationCallback", "callback");
    }
    if (!authenticationToken) {
        FacadeDelivery::ReportNullArgument(kKovraWrapperStart, "authenticationToken");
        // Runs before start returns, on the caller's thread. It passes std::nullopt as the id,
        // which differs from the text delivered after a real attempt.
        authenticationCallback(Itself(), FacadeDelivery::BadRequest(), std::nullopt);
        return;
    }
    // All three callbacks are copied into their lambdas, since the parameters are references that
    // may not live until the core calls back.
    wrappedKovra_->Start(
        TavrinStringHelper::toUtf8(authenticationToken),
        [authenticationCallback](const std::shared_ptr<tavrin::kovra::Kovra>& session, common::RequestStatus status,
                                 const std::string& sessionId) {
            // Session, status and id are converted first, and the returned closure then calls the
            // client with finished values.
            FacadeDelivery::Deliver(kKovraWrapperStart, [&] {
                auto sessionWrapper = std::make_shared<TavrinKovraWrapper>(session);
                const auto publicStatus = FacadeDelivery::Status(status);
                auto id = TavrinStringHelper::fromUtf8(sessionId);
                return [&authenticationCallback, sessionWrapper, publicStatus, id] {
                    authenticationCallback(sessionWrapper, publicStatus, id);
                };
            });
        },
        [onlineCallback](const std::shared_ptr<tavrin::kovra::Kovra>& session) {
            // The core always receives a callable lambda, so an empty client callback has to be
            // tested here at the time of the event. Unlike the authentication answer, this call
            // does not go through Deliver.
            if (onlineCallback) {
                onlineCallback(std::make_shared<TavrinKovraWrapper>(session));
            }
        },
        [offlineCallback](const std::shared_ptr<tavrin::kovra::Kovra>& session) {
            if (offlineCallback) {
                offlineCallback(std::make_shared<TavrinKovraWrapper>(session));
            }
        });
}

void TavrinKovraWrapper::stop() {
    wrappedKovra_->Stop();
}

// The callback takes a session and a list but no status, so a failure cannot be told from this
// signature. The media type is converted before the core is called, so an unconvertible value
// never starts an enumeration.
void TavrinKovraWrapper::enumerateSourceDevices(const SourceDevicesCallback& callback, TavrinMediaType mediaType) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraWrapperEnumerate, "callback");
    }
    const tavrin::kovra::MediaType coreMediaType = TavrinMediaTypeConverter::fromObjCEnum(mediaType);
    wrappedKovra_->EnumerateSourceDevices(
        [callback](const std::shared_ptr<tavrin::kovra::Kovra>& session,
                   const std::vector<tavrin::kovra::SourceDeviceInfo>& devices) {
            FacadeDelivery::Deliver(kKovraWrapperEnumerate, [&] {
                auto sessionWrapper = std::make_shared<TavrinKovraWrapper>(session);
                // The list keeps the core's order, with one entry per device. With no devices the
                // callback still runs and gets an empty vector.
                std::vector<std::shared_ptr<TavrinSourceDeviceInfo>> infos;
                infos.reserve(devices.size());
                for (const auto& device : devices) {
                    infos.push_back(std::make_shared<TavrinSourceDeviceInfo>(&device));
                }
                // The vector is moved into the closure, which spares a copy and keeps the entries
                // alive while the client's callback runs.
                return [&callback, sessionWrapper, infos = std::move(infos)] { callback(sessionWrapper, infos); };
            });
        },
        coreMediaType);
}

void TavrinKovraWrapper::getUserMedia(const std::shared_ptr<TavrinUserMediaOptions>& options,
                                      const UserMediaCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraWrapperGetUserMedia, "callback");
    }
    if (!options) {
        FacadeDelivery::ReportNullArgument(kKovraWrapperGetUserMedia, "options");
        // Passes this wrapper as the session, because the core has not been asked and has supplied
        // none.
        callback(Itself(), FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    tavrin::kovra::UserMediaOptions coreOptions;
    coreOptions.audio = TavrinMediaTrackOptionsConverter::fromObjC(options->audio());
    coreOptions.video = TavrinMediaTrackOptionsConverter::fromObjC(options->video());
    wrappedKovra_->GetUserMedia(
        coreOptions, [callback](const std::shared_ptr<tavrin::kovra::Kovra>& session, common::RequestStatus status,
                                const std::shared_ptr<tavrin::kovra::UserMediaStream>& userMedia) {
            FacadeDelivery::Deliver(kKovraWrapperGetUserMedia, [&] {
                auto sessionWrapper = std::make_shared<TavrinKovraWrapper>(session);
                const auto publicStatus = FacadeDelivery::Status(status);
                // The user media may be null, for instance beside a failed status, so clients
                // should look at the status before using it.
                auto userMediaWrapper = FacadeDelivery::WrapOrNull<TavrinUserMediaStreamWrapper>(userMedia);
                return [&callback, sessionWrapper, publicStatus, userMediaWrapper] {
                    callback(sessionWrapper, publicStatus, userMediaWrapper);
                };
            });
        });
}

// Checks the callback, the token and the stream in that order and reports only the first one
// missing. If both token and stream are absent, the client gets a single answer, and the report
// names streamToken. Tags are optional and are not checked.
void TavrinKovraWrapper::publish(const Text& streamToken,
                                 const std::shared_ptr<TavrinMediaStreamWrapper>& mediaStreamToPublish,
                                 const PublishCallback& callback, const Texts& tags) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraWrapperPublish, "callback");
    }
    if (!streamToken) {
        FacadeDelivery::ReportNullArgument(kKovraWrapperPublish, "streamToken");
        callback(Itself(), FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    if (!mediaStreamToPublish) {
        FacadeDelivery::ReportNullArgument(kKovraWrapperPublish, "mediaStreamToPublish");
        callback(Itself(), FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    // The stream is dereferenced here without a check of its own, relying on the
    // TavrinMediaStreamWrapper constructor having refused null.
    wrappedKovra_->Publish(TavrinStringHelper::toUtf8(streamToken), *mediaStreamToPublish->mediaStream(),
                           KovraWrapperPublishing(kKovraWrapperPublish, callback), convertToStringVector(tags));
}

void TavrinKovraWrapper::publish(const Text& streamToken,
                                 const std::shared_ptr<TavrinMediaStreamWrapper>& mediaStreamToPublish,
                                 const PublishCallback& callback) {
    // std::nullopt stands for no tags, and all checks are left to the longer overload.
    publish(streamToken, mediaStreamToPublish, callback, std::nullopt);
}

// Follows the same steps as publish, but the source is a URI that the core connects to instead of
// a local stream. Both texts are required, while connectOptions may be absent.
void TavrinKovraWrapper::publishFromUri(const Text& streamToken, const Text& connectUri,
                                        const PublishCallback& callback, const Texts& connectOptions) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraWrapperPublishFromUri, "callback");
    }
    if (!streamToken) {
        FacadeDelivery::ReportNullArgument(kKovraWrapperPublishFromUri, "streamToken");
        callback(Itself(), FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    if (!connectUri) {
        FacadeDelivery::ReportNullArgument(kKovraWrapperPublishFromUri, "connectUri");
        callback(Itself(), FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    // Selects the core's Publish overload by the string in second place, where publish passes a
    // media stream.
    wrappedKovra_->Publish(TavrinStringHelper::toUtf8(streamToken), TavrinStringHelper::toUtf8(connectUri),
                           KovraWrapperPublishing(kKovraWrapperPublishFromUri, callback),
                           convertToStringVector(connectOptions));
}

// Only the token can be chosen here; the core gets default-constructed SubscribeOptions.
void TavrinKovraWrapper::subscribe(const Text& streamToken, const SubscribeCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraWrapperSubscribe, "callback");
    }
    if (!streamToken) {
        FacadeDelivery::ReportNullArgument(kKovraWrapperSubscribe, "streamToken");
        callback(Itself(), FacadeDelivery::BadRequest(), nullptr);
        return;
    }
    wrappedKovra_->Subscribe(
        TavrinStringHelper::toUtf8(streamToken),
        [callback](const std::shared_ptr<tavrin::kovra::Kovra>& session, common::RequestStatus status,
                   const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream) {
            FacadeDelivery::Deliver(kKovraWrapperSubscribe, [&] {
                auto sessionWrapper = std::make_shared<TavrinKovraWrapper>(session);
                const auto publicStatus = FacadeDelivery::Status(status);
                // A null stream reaches the client as null, whereas giving it straight to the
                // wrapper's constructor would be rejected.
                auto streamWrapper = FacadeDelivery::WrapOrNull<TavrinMediaStreamWrapper>(mediaStream);
                return [&callback, sessionWrapper, publicStatus, streamWrapper] {
                    callback(sessionWrapper, publicStatus, streamWrapper);
                };
            });
        },
        tavrin::kovra::SubscribeOptions());
}

TavrinKovraWrapper::Text TavrinKovraWrapper::getSessionId() const {
    // The core call is passed as a lambda, so TakeUtf8 makes the call itself and turns the UTF-8
    // result into the public text type.
    return FacadeDelivery::TakeUtf8([this] { return wrappedKovra_->GetSessionId(); });
}

void TavrinKovraWrapper::collectLogMessages(const LogMessagesCallback& callback) {
    if (!callback) {
        FacadeDelivery::RefuseNull(kKovraWrapperCollectLogMessages, "callback");
    }
    // The log text comes back only through the callback, converted from UTF-8 in the same two
    // steps as other answers.
    wrappedKovra_->CollectLogMessages([callback](const std::shared_ptr<tavrin::kovra::Kovra>& session,
                                                 common::RequestStatus status, const std::string& messages) {
        FacadeDelivery::Deliver(kKovraWrapperCollectLogMessages, [&] {
            auto sessionWrapper = std::make_shared<TavrinKovraWrapper>(session);
            const auto publicStatus = FacadeDelivery::Status(status);
            auto text = TavrinStringHelper::fromUtf8(messages);
            return [&callback, sessionWrapper, publicStatus, text] { callback(sessionWrapper, publicStatus, text); };
        });
    });
}

std::vector<std::string> TavrinKovraWrapper::convertToStringVector(const Texts& texts) {
    return TavrinStringHelper::fromObjCArray(texts);
}

// Gives refusals a session to pass to the client, as the core supplies one only in its own
// answers.
TavrinKovraWrapper::Self TavrinKovraWrapper::Itself() {
    // lock yields an empty pointer when no shared_ptr owns this object, for example when it is on
    // the stack. shared_from_this would throw std::bad_weak_ptr in that case.
    if (auto self = weak_from_this().lock()) {
        return self;
    }
    // The substitute shares the same core session, so calls made on it act on the same state.
    return std::make_shared<TavrinKovraWrapper>(wrappedKovra_);
}

}  // namespace facade
}  // namespace tavrin
