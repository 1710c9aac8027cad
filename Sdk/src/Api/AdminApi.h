#pragma once

#include "Api/AdminCredentials.h"
#include "Sdk/Common/RequestStatus.h"

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Common/System/Uri.h"

#include <rapidjson/document.h>
#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace tavrin {
namespace http {
class HttpRequestBuilder;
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

namespace sdk {
namespace api {

class SdkContext;

// Obtains authentication and stream tokens from the application's backend, or from the platform's admin API
// with the credentials of the environment. Creation chooses the admin URI and the credentials; the token
// requests themselves are not made yet.
class AdminApi : public system::IPrintable, public std::enable_shared_from_this<AdminApi> {
public:
    using Headers = std::vector<std::pair<std::string, std::string>>;
    using TokenObservable = observable::IObservable<std::string, tavrin::common::RequestStatus>;

    static constexpr std::chrono::seconds kDefaultRequestTimeout{15};

    // False, after a warning, when the authentication data is not a JSON object, a URI does not parse, or
    // requests would go to the platform without credentials or a token of the application's own. The
    // credentials of the environment are never sent to the application's backend.
    static bool TryCreate(const system::Uri& sessionUri, const boost::optional<system::Uri>& backendUri,
                          const boost::optional<std::string>& authenticationData, const Headers& authenticationHeaders,
                          const boost::optional<std::string>& authenticationRouteOverride,
                          const boost::optional<std::string>& streamRouteOverride,
                          const boost::optional<std::chrono::seconds>& requestTimeout, bool hasAuthenticationToken,
                          const std::shared_ptr<const SdkContext>& context,
                          const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<AdminApi>* client);

    // The text with "/" appended unless it is empty or already ends with one.
    static std::string EnsureUriEndsWithSlash(const std::string& text);

    ~AdminApi() override;

    // Each throws TavrinException: on a client without credentials for the platform, with its printed form
    // and what it cannot create; otherwise because token requests are not made yet.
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
    using HttpRequestBuilderFactory = generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>;

    AdminApi(bool isAvailable, system::Uri uri, std::unique_ptr<const rapidjson::Document> authenticationData,
             Headers authenticationHeaders, boost::optional<AdminCredentials> credentials,
             std::string authenticationRoute, std::string streamRoute, std::chrono::seconds requestTimeout,
             const SdkContext& context, std::shared_ptr<logging::Logger> logger);

    std::shared_ptr<TokenObservable> CreateTokenRequest(const char* unavailableMessage) const;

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
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
