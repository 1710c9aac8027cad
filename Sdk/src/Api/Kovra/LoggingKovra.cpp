#include "Api/Kovra/LoggingKovra.h"

#include "Api/Kovra/DecorateWithLogger.h"
#include "Api/Kovra/LoggingMediaStream.h"
#include "Api/Kovra/LoggingPublisher.h"
#include "Api/Kovra/LoggingUserMediaStream.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/StreamableCollection.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Kovra/UserMediaOptions.h"

#include <boost/log/attributes/named_scope.hpp>
#include <boost/log/utility/string_literal.hpp>

namespace tavrin {
namespace sdk {
namespace api {
namespace kovra {

namespace {

using tavrin::common::RequestStatus;
using KovraPointer = std::shared_ptr<tavrin::kovra::Kovra>;

// Stands in for every token in every record.
constexpr const char* kHiddenToken = "***";

// The collected messages as the record shows them: their first bytes only.
constexpr size_t kLoggedMessageBytes = 128;

// A connect URI may carry credentials in its user information ("rtmp://user:password@host/..."): the record
// shows the rest of the URI and masks them as it masks tokens.
std::string MaskUserInformation(const std::string& uri) {
    const size_t schemeEnd = uri.find("://");
    const size_t authorityStart = schemeEnd == std::string::npos ? 0 : schemeEnd + 3;
    const size_t authorityEnd = uri.find_first_of("/?#", authorityStart);
    const size_t at = uri.rfind('@', authorityEnd == std::string::npos ? std::string::npos : authorityEnd - 1);
    if (at == std::string::npos || at < authorityStart || (authorityEnd != std::string::npos && at > authorityEnd)) {
        return uri;
    }
    return uri.substr(0, authorityStart) + kHiddenToken + uri.substr(at);
}

std::string StatusText(RequestStatus status) {
    return sdk::api::common::RequestStatusHelper::ToString(status);
}

// The wrappers hold the logger and the application's callback only: the session may call them after this
// decorator is gone. Each writes its records inside its own scope on the thread that delivers the callback.
tavrin::kovra::Kovra::PublishCallback WrapPublishCallback(const tavrin::kovra::Kovra::PublishCallback& callback,
                                                          const std::shared_ptr<logging::Logger>& logger,
                                                          const boost::log::string_literal& scope) {
    if (!callback) {
        return callback;
    }
    return [logger, callback, scope](const KovraPointer& kovra, RequestStatus status,
                                     const std::shared_ptr<tavrin::kovra::Publisher>& publisher) {
        const boost::log::attributes::named_scope::sentry scopeSentry(scope, __FILE__, __LINE__);
        const KovraPointer decoratedKovra = DecorateWithLogger<LoggingKovra>(kovra, logger);
        const auto decoratedPublisher = DecorateWithLogger<LoggingPublisher>(publisher, logger);
        TAVRIN_LOG(logger, Info) << "+ kovra=[" << decoratedKovra << "], status=[" << StatusText(status)
                                 << "], publisher=[" << decoratedPublisher << "]";
        callback(decoratedKovra, status, decoratedPublisher);
        TAVRIN_LOG(logger, Info) << "=";
    };
}

}  // namespace

LoggingKovra::LoggingKovra(const std::shared_ptr<tavrin::kovra::Kovra>& inner,
                           const std::shared_ptr<logging::Logger>& logger)
    : inner_(inner), logger_(logger) {}

std::string LoggingKovra::GetSessionId() const {
    BOOST_LOG_NAMED_SCOPE("Kovra::GetSessionId");
    TAVRIN_LOG(logger_, Info) << "+";
    std::string sessionId = inner_->GetSessionId();
    TAVRIN_LOG(logger_, Info) << "= > [" << sessionId << "]";
    return sessionId;
}

std::shared_ptr<tavrin::common::Observable<std::string>> LoggingKovra::GetObservableSessionId() const {
    BOOST_LOG_NAMED_SCOPE("Kovra::GetObservableSessionId");
    TAVRIN_LOG(logger_, Info) << "+";
    auto sessionId = inner_->GetObservableSessionId();
    TAVRIN_LOG(logger_, Info) << "= > [" << static_cast<bool>(sessionId) << "]";
    return sessionId;
}

void LoggingKovra::Initialize(const tavrin::kovra::KovraInitializeOptions& options) {
    BOOST_LOG_NAMED_SCOPE("Kovra::Initialize");
    TAVRIN_LOG(logger_, Info) << "+ options=[" << options << "]";
    inner_->Initialize(options);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::Shutdown() {
    BOOST_LOG_NAMED_SCOPE("Kovra::Shutdown");
    TAVRIN_LOG(logger_, Info) << "+";
    inner_->Shutdown();
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::Start(const std::string& authenticationToken, const AuthenticationCallback& authenticationCallback,
                         const OnlineCallback& onlineCallback, const OfflineCallback& offlineCallback) {
    BOOST_LOG_NAMED_SCOPE("Kovra::Start");
    AuthenticationCallback authenticationWrapper;
    if (authenticationCallback) {
        authenticationWrapper = [logger = logger_, callback = authenticationCallback](
                                    const KovraPointer& kovra, RequestStatus status, const std::string& sessionId) {
            BOOST_LOG_NAMED_SCOPE("Kovra::Start.AuthenticationCallback");
            const KovraPointer decorated = DecorateWithLogger<LoggingKovra>(kovra, logger);
            TAVRIN_LOG(logger, Info) << "+ kovra=[" << decorated << "], status=[" << StatusText(status)
                                     << "], sessionId=[" << sessionId << "]";
            callback(decorated, status, sessionId);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    OnlineCallback onlineWrapper;
    if (onlineCallback) {
        onlineWrapper = [logger = logger_, callback = onlineCallback](const KovraPointer& kovra) {
            BOOST_LOG_NAMED_SCOPE("Kovra::Start.OnlineCallback");
            const KovraPointer decorated = DecorateWithLogger<LoggingKovra>(kovra, logger);
            TAVRIN_LOG(logger, Info) << "+ kovra=[" << decorated << "]";
            callback(decorated);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    OfflineCallback offlineWrapper;
    if (offlineCallback) {
        offlineWrapper = [logger = logger_, callback = offlineCallback](const KovraPointer& kovra) {
            BOOST_LOG_NAMED_SCOPE("Kovra::Start.OfflineCallback");
            const KovraPointer decorated = DecorateWithLogger<LoggingKovra>(kovra, logger);
            TAVRIN_LOG(logger, Info) << "+ kovra=[" << decorated << "]";
            callback(decorated);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ authenticationToken=[" << kHiddenToken << "], authenticationCallback=["
                              << static_cast<bool>(authenticationCallback) << "], onlineCallback=["
                              << static_cast<bool>(onlineCallback) << "], offlineCallback=["
                              << static_cast<bool>(offlineCallback) << "]";
    inner_->Start(authenticationToken, authenticationWrapper, onlineWrapper, offlineWrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::Stop() {
    BOOST_LOG_NAMED_SCOPE("Kovra::Stop");
    TAVRIN_LOG(logger_, Info) << "+";
    inner_->Stop();
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::EnumerateSourceDevices(const EnumerateSourceDevicesCallback& callback,
                                          const tavrin::kovra::MediaType& mediaType) {
    BOOST_LOG_NAMED_SCOPE("Kovra::EnumerateSourceDevices");
    EnumerateSourceDevicesCallback wrapper;
    if (callback) {
        wrapper = [logger = logger_, callback](const KovraPointer& kovra,
                                               const std::vector<tavrin::kovra::SourceDeviceInfo>& devices) {
            BOOST_LOG_NAMED_SCOPE("Kovra::EnumerateSourceDevicesCallback");
            const KovraPointer decorated = DecorateWithLogger<LoggingKovra>(kovra, logger);
            TAVRIN_LOG(logger, Info) << "+ kovra=[" << decorated << "], devices=["
                                     << logging::MakeStreamableCollection(devices) << "]";
            callback(decorated, devices);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback = [" << static_cast<bool>(callback) << "], mediaType=[" << mediaType
                              << "]";
    inner_->EnumerateSourceDevices(wrapper, mediaType);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::GetUserMedia(const tavrin::kovra::UserMediaOptions& options, const UserMediaCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("Kovra::GetUserMedia");
    UserMediaCallback wrapper;
    if (callback) {
        wrapper = [logger = logger_, callback](const KovraPointer& kovra, RequestStatus status,
                                               const std::shared_ptr<tavrin::kovra::UserMediaStream>& stream) {
            BOOST_LOG_NAMED_SCOPE("Kovra::GetUserMedia.UserMediaCallback");
            const KovraPointer decoratedKovra = DecorateWithLogger<LoggingKovra>(kovra, logger);
            const auto decoratedStream = DecorateWithLogger<LoggingUserMediaStream>(stream, logger);
            TAVRIN_LOG(logger, Info) << "+ kovra=[" << decoratedKovra << "], status=[" << StatusText(status)
                                     << "], userMediaStream=[" << decoratedStream << "]";
            callback(decoratedKovra, status, decoratedStream);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ options=[" << options << "], callback=[" << static_cast<bool>(callback) << "]";
    inner_->GetUserMedia(options, wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::Publish(const std::string& streamToken,
                           const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStreamToPublish,
                           const PublishCallback& callback, const std::vector<std::string>& tags) {
    BOOST_LOG_NAMED_SCOPE("Kovra::Publish");
    const PublishCallback wrapper = WrapPublishCallback(callback, logger_, "Kovra::Publish.PublishCallback");
    TAVRIN_LOG(logger_, Info) << "+ streamToken=[" << kHiddenToken << "], mediaStreamToPublish=["
                              << mediaStreamToPublish << "], callback=[" << static_cast<bool>(callback) << "], tags=["
                              << logging::MakeStreamableCollection(tags) << "]";
    const auto undecorated = TransparentDecoratorHelper::UnwrapDecorator<LoggingMediaStream>(mediaStreamToPublish);
    inner_->Publish(streamToken, undecorated, wrapper, tags);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::Publish(const std::string& streamToken, const std::string& connectUri,
                           const PublishCallback& callback, const std::vector<std::string>& connectOptions) {
    BOOST_LOG_NAMED_SCOPE("Kovra::Publish");
    const PublishCallback wrapper = WrapPublishCallback(callback, logger_, "Kovra::Publish.PublishCallback");
    TAVRIN_LOG(logger_, Info) << "+ streamToken=[" << kHiddenToken << "], connectUri=["
                              << MaskUserInformation(connectUri) << "], callback=[" << static_cast<bool>(callback)
                              << "], connectOptions=[" << logging::MakeStreamableCollection(connectOptions) << "]";
    inner_->Publish(streamToken, connectUri, wrapper, connectOptions);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::PublishDetached(const std::string& streamToken, const std::string& connectUri,
                                   const PublishCallback& callback, const std::vector<std::string>& connectOptions) {
    BOOST_LOG_NAMED_SCOPE("Kovra::PublishDetached");
    const PublishCallback wrapper = WrapPublishCallback(callback, logger_, "Kovra::PublishDetached.PublishCallback");
    TAVRIN_LOG(logger_, Info) << "+ streamToken=[" << kHiddenToken << "], connectUri=["
                              << MaskUserInformation(connectUri) << "], callback=[" << static_cast<bool>(callback)
                              << "], connectOptions=[" << logging::MakeStreamableCollection(connectOptions) << "]";
    inner_->PublishDetached(streamToken, connectUri, wrapper, connectOptions);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::Subscribe(const std::string& streamToken, const SubscribeCallback& callback,
                             const tavrin::kovra::SubscribeOptions& options) {
    BOOST_LOG_NAMED_SCOPE("Kovra::Subscribe");
    SubscribeCallback wrapper;
    if (callback) {
        wrapper = [logger = logger_, callback](const KovraPointer& kovra, RequestStatus status,
                                               const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream) {
            BOOST_LOG_NAMED_SCOPE("Kovra::Subscribe.SubscribeCallback");
            const KovraPointer decoratedKovra = DecorateWithLogger<LoggingKovra>(kovra, logger);
            const auto decoratedStream = DecorateWithLogger<LoggingMediaStream>(mediaStream, logger);
            TAVRIN_LOG(logger, Info) << "+ kovra=[" << decoratedKovra << "], status=[" << StatusText(status)
                                     << "], mediaStream=[" << decoratedStream << "]";
            callback(decoratedKovra, status, decoratedStream);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ streamToken=[" << kHiddenToken << "], callback=[" << static_cast<bool>(callback)
                              << "], options=[" << options << "]";
    inner_->Subscribe(streamToken, wrapper, options);
    TAVRIN_LOG(logger_, Info) << "=";
}

void LoggingKovra::CollectLogMessages(const LogMessageCollectionCallback& callback) {
    BOOST_LOG_NAMED_SCOPE("Kovra::CollectLogMessages");
    LogMessageCollectionCallback wrapper;
    if (callback) {
        wrapper = [logger = logger_, callback](const KovraPointer& kovra, RequestStatus status,
                                               const std::string& messages) {
            BOOST_LOG_NAMED_SCOPE("Kovra::CollectLogMessages.LogMessageCollectionCallback");
            const KovraPointer decorated = DecorateWithLogger<LoggingKovra>(kovra, logger);
            TAVRIN_LOG(logger, Info) << "+ kovra=[" << decorated << "], status=[" << StatusText(status)
                                     << "], messages=[" << messages.substr(0, kLoggedMessageBytes) << "...]";
            callback(decorated, status, messages);
            TAVRIN_LOG(logger, Info) << "=";
        };
    }
    TAVRIN_LOG(logger_, Info) << "+ callback=[" << static_cast<bool>(callback) << "]";
    inner_->CollectLogMessages(wrapper);
    TAVRIN_LOG(logger_, Info) << "=";
}

std::shared_ptr<tavrin::common::Observable<bool>> LoggingKovra::GetObservableIsIdleStatus() const {
    BOOST_LOG_NAMED_SCOPE("Kovra::GetObservableIsIdleStatus");
    TAVRIN_LOG(logger_, Info) << "+";
    auto idleStatus = inner_->GetObservableIsIdleStatus();
    TAVRIN_LOG(logger_, Info) << "= > [" << static_cast<bool>(idleStatus) << "]";
    return idleStatus;
}

void LoggingKovra::Print(std::ostream* stream) const {
    *stream << inner_;
}

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin

namespace std {

std::ostream& operator<<(std::ostream& stream, const std::shared_ptr<tavrin::kovra::Kovra>& kovra) {
    if (const auto* decorator = dynamic_cast<const tavrin::sdk::api::kovra::LoggingKovra*>(kovra.get())) {
        return stream << decorator->GetInner();
    }
    stream << "Kovra[Pointer=" << static_cast<const void*>(kovra.get());
    if (kovra) {
        stream << ", SessionId=" << kovra->GetSessionId();
    }
    return stream << "]";
}

}  // namespace std
