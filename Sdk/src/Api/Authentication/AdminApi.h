#pragma once

#include "Api/Authentication/AdminCredentials.h"
#include "Sdk/Common/RequestStatus.h"

#include "Common/Container/ThreadsafeSet.h"
#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Common/System/Uri.h"

#include <rapidjson/document.h>
#include <boost/optional.hpp>

#include <chrono>
#include <functional>
#include <istream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace http {
class HttpRequestBuilder;
class IRequest;
}  // namespace http
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class BackoffDelayCalculator;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace threading {
class IDispatcher;
class IDispatcherFactory;
template <typename TDispatcher>
class IDispatcherWithControls;
}  // namespace threading

namespace sdk {
namespace api {

namespace kovra {
class ISdkContext;
}  // namespace kovra

namespace authentication {

// Obtains authentication and stream tokens from the application's backend, or from the platform's admin API
// with the credentials of the environment, by posting a JSON body to a route under the admin URI and
// reading one string member of the reply. Requests run on a private pool of ten threads, where their
// subscribers are called; a few server answers are retried (at most four attempts). Destroying the client
// aborts every pending request, whose subscriber then gets 500. Secrets, tokens and header values are
// logged as "***".
class AdminApi : public system::IPrintable, public std::enable_shared_from_this<AdminApi> {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using TokenObservable = observable::IObservable<std::string, tavrin::common::RequestStatus>;
    using HttpRequestBuilderFactory = generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>;

    static constexpr std::chrono::seconds kDefaultRequestTimeout{15};
    static constexpr size_t kDispatcherThreadCount = 10;

    // What the client takes from the SDK context; tests give their own (timers, trusted authorities).
    struct Services {
        std::shared_ptr<const HttpRequestBuilderFactory> httpRequestBuilderFactory;
        std::shared_ptr<observable::ObservableFactory> observableFactory;
        std::shared_ptr<network::BackoffDelayCalculator> backoffDelayCalculator;
        // Makes the pool of worker threads.
        std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory;

        static Services FromContext(const api::kovra::ISdkContext& context);
    };

    // False, after a warning, when the authentication data is not a JSON object, a URI does not parse, or
    // requests would go to the platform without credentials or a token of the application's own. The
    // credentials of the environment are never sent to the application's backend, and only over https: with
    // an admin URI of another scheme they are dropped, with a warning.
    static bool TryCreate(const system::Uri& sessionUri, const boost::optional<system::Uri>& backendUri,
                          const boost::optional<std::string>& authenticationData, const Headers& authenticationHeaders,
                          const boost::optional<std::string>& authenticationRouteOverride,
                          const boost::optional<std::string>& streamRouteOverride,
                          const boost::optional<std::chrono::seconds>& requestTimeout, bool hasAuthenticationToken,
                          const std::shared_ptr<const api::kovra::ISdkContext>& context,
                          const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<AdminApi>* client);
    static bool TryCreate(const system::Uri& sessionUri, const boost::optional<system::Uri>& backendUri,
                          const boost::optional<std::string>& authenticationData, const Headers& authenticationHeaders,
                          const boost::optional<std::string>& authenticationRouteOverride,
                          const boost::optional<std::string>& streamRouteOverride,
                          const boost::optional<std::chrono::seconds>& requestTimeout, bool hasAuthenticationToken,
                          const Services& services, const std::shared_ptr<logging::Logger>& logger,
                          std::shared_ptr<AdminApi>* client);

    // The text with "/" appended unless it is empty or already ends with one.
    static std::string EnsureUriEndsWithSlash(const std::string& text);

    ~AdminApi() override;

    // Each returns a cold observable: every subscription sends its own request and receives the token and
    // completion, or one RequestStatus error. Disposing a subscription stops delivery, not the request; a
    // subscription made after the client is gone receives nothing. Any thread may call them. Each throws
    // TavrinException, with the client's printed form and what it cannot create, when the client is not
    // available.
    std::shared_ptr<TokenObservable> CreateAuthenticationToken() const;
    std::shared_ptr<TokenObservable> CreateStreamTokenForPublishing(const std::string& sessionId,
                                                                    const std::vector<std::string>& capabilities) const;
    std::shared_ptr<TokenObservable> CreateStreamTokenForSubscribing(
        const std::string& sessionId, const std::vector<std::string>& capabilities, const std::string& originStreamId,
        const std::vector<std::string>& alternateOriginStreamIds) const;

    void Print(std::ostream* stream) const override;

    bool IsAvailable() const { return isAvailable_; }
    const system::Uri& GetUri() const { return uri_; }
    const Headers& GetAuthenticationHeaders() const { return authenticationHeaders_; }
    const std::string& GetAuthenticationRoute() const { return authenticationRoute_; }
    const std::string& GetStreamRoute() const { return streamRoute_; }
    std::chrono::seconds GetRequestTimeout() const { return requestTimeout_; }

private:
    using PendingRequests = container::ThreadsafeSet<std::shared_ptr<http::IRequest>>;
    // Called once per subscription with the outcome: 200 and the reply, or a failure and no stream.
    using ReplyHandler = std::function<void(tavrin::common::RequestStatus status, std::istream* reply)>;

    AdminApi(bool isAvailable, system::Uri uri, std::unique_ptr<const rapidjson::Document> authenticationData,
             Headers authenticationHeaders, boost::optional<AdminCredentials> credentials,
             std::string authenticationRoute, std::string streamRoute, std::chrono::seconds requestTimeout,
             const Services& services, std::shared_ptr<logging::Logger> logger);

    std::string ResolveRequestUri(const std::string& route) const;
    // A deep copy of the authentication data, or an empty object.
    std::unique_ptr<rapidjson::Document> CopyOrCreateAuthenticationData() const;
    void AppendCredentials(rapidjson::Document* body) const;
    std::shared_ptr<TokenObservable> CreateTokenRequest(const std::string& requestUri, const rapidjson::Document& body,
                                                        const char* replyMember) const;
    void PerformRequest(const std::string& requestUri, const std::shared_ptr<const std::string>& body,
                        const ReplyHandler& replyHandler) const;
    void CancelPendingRequestsAndStopDispatcher();

    const bool isAvailable_;
    const system::Uri uri_;
    const std::unique_ptr<const rapidjson::Document> authenticationData_;
    const Headers authenticationHeaders_;
    const boost::optional<AdminCredentials> credentials_;
    const std::string authenticationRoute_;
    const std::string streamRoute_;
    const std::chrono::seconds requestTimeout_;
    const std::shared_ptr<const HttpRequestBuilderFactory> httpRequestBuilderFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<network::BackoffDelayCalculator> backoffDelayCalculator_;
    const std::shared_ptr<threading::IDispatcherWithControls<threading::IDispatcher>> dispatcher_;
    const std::shared_ptr<PendingRequests> pendingRequests_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
