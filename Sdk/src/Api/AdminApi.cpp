#include "Api/AdminApi.h"

#include "Api/AdminApiOptions.h"
#include "Api/SdkContext.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/Json/ParseErrorException.h"
#include "Common/Network/Json/Reader.h"
#include "Common/Network/Json/Writer.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

namespace tavrin {
namespace sdk {
namespace api {
namespace {

constexpr const char* kAuthenticationRoute = "auth";
constexpr const char* kStreamRoute = "stream";

// The platform's admin API below the session URI's host: path "kovra", ws and wss as http and https.
std::string DeriveAdminUri(const system::Uri& sessionUri) {
    Poco::URI uri(sessionUri.GetText());
    uri.setPath("kovra");
    if (uri.getScheme() == "ws") {
        uri.setScheme("http");
    } else if (uri.getScheme() == "wss") {
        uri.setScheme("https");
    }
    return uri.toString();
}

}  // namespace

constexpr std::chrono::seconds AdminApi::kDefaultRequestTimeout;

bool AdminApi::TryCreate(const system::Uri& sessionUri, const boost::optional<system::Uri>& backendUri,
                         const boost::optional<std::string>& authenticationData, const Headers& authenticationHeaders,
                         const boost::optional<std::string>& authenticationRouteOverride,
                         const boost::optional<std::string>& streamRouteOverride,
                         const boost::optional<std::chrono::seconds>& requestTimeout, bool hasAuthenticationToken,
                         const std::shared_ptr<const SdkContext>& context,
                         const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<AdminApi>* client) {
    try {
        std::unique_ptr<const rapidjson::Document> document;
        if (authenticationData) {
            document = std::make_unique<const rapidjson::Document>(
                network::json::Reader::Parse(authenticationData->data(), authenticationData->size()));
        }
        const auto environmentUri = AdminApiOptions::TryGetAdminApiUri();
        auto credentials = AdminApiOptions::TryGetCredentials();
        const bool hasBackendUri = backendUri && !backendUri->GetText().empty();
        bool isAvailable = true;
        if (hasBackendUri) {
            credentials = boost::none;
        } else {
            if (!hasAuthenticationToken && !credentials) {
                TAVRIN_LOG(logger, Warn) << "Without a backend URI or authentication token, credentials are needed "
                                            "because requests will be made directly to a Kovra Admin API endpoint";
                return false;
            }
            TAVRIN_LOG(logger, Info) << "Using optional Kovra Admin URI [" << environmentUri.value_or("N/A")
                                     << "] or else derive Admin URI from Kovra URI [" << sessionUri
                                     << "] with provided credentials";
            isAvailable = credentials.has_value();
        }

        std::string uriText;
        if (hasBackendUri) {
            uriText = backendUri->GetText();
        } else if (environmentUri) {
            uriText = *environmentUri;
        } else {
            uriText = DeriveAdminUri(sessionUri);
        }
        uriText = EnsureUriEndsWithSlash(uriText);
        const Poco::URI parsed(uriText);

        client->reset(new AdminApi(isAvailable, system::Uri(uriText), std::move(document), authenticationHeaders,
                                   std::move(credentials), authenticationRouteOverride.value_or(kAuthenticationRoute),
                                   streamRouteOverride.value_or(kStreamRoute),
                                   requestTimeout.value_or(kDefaultRequestTimeout), *context, logger));
        return true;
    } catch (const network::json::ParseErrorException& e) {
        // The data is the application's own and may hold credentials: it is not written to the log.
        TAVRIN_LOG(logger, Warn) << "Provided authentication data [***] is not valid JSON, exception string: ["
                                 << e.what() << "]";
        return false;
    } catch (const Poco::SyntaxException& e) {
        TAVRIN_LOG(logger, Warn) << "Provided backend URI ["
                                 << (backendUri ? backendUri->GetText() : std::string("N/A"))
                                 << "] is not valid: " << e.displayText();
        return false;
    }
}

std::string AdminApi::EnsureUriEndsWithSlash(const std::string& text) {
    if (text.empty() || text.back() == '/') {
        return text;
    }
    return text + "/";
}

AdminApi::AdminApi(bool isAvailable, system::Uri uri, std::unique_ptr<const rapidjson::Document> authenticationData,
                   Headers authenticationHeaders, boost::optional<AdminCredentials> credentials,
                   std::string authenticationRoute, std::string streamRoute, std::chrono::seconds requestTimeout,
                   const SdkContext& context, std::shared_ptr<logging::Logger> logger)
    : isAvailable_(isAvailable),
      uri_(std::move(uri)),
      authenticationData_(std::move(authenticationData)),
      authenticationHeaders_(std::move(authenticationHeaders)),
      credentials_(std::move(credentials)),
      authenticationRoute_(std::move(authenticationRoute)),
      streamRoute_(std::move(streamRoute)),
      requestTimeout_(requestTimeout),
      httpRequestBuilderFactory_(context.GetHttpRequestBuilderFactory()),
      observableFactory_(context.GetObservableFactory()),
      backoffDelayCalculator_(context.GetBackoffPolicy()),
      logger_(std::move(logger)) {}

AdminApi::~AdminApi() {
    TAVRIN_LOG(logger_, Info) << "AdminApi with backend URI [" << uri_ << "] has been destroyed";
}

std::shared_ptr<AdminApi::TokenObservable> AdminApi::CreateAuthenticationToken() const {
    return CreateTokenRequest(": Cannot create authentication");
}

std::shared_ptr<AdminApi::TokenObservable> AdminApi::CreateStreamTokenForPublishing(
    const std::string& /*sessionId*/, const std::vector<std::string>& /*capabilities*/) const {
    return CreateTokenRequest(": Cannot create publisher stream token");
}

std::shared_ptr<AdminApi::TokenObservable> AdminApi::CreateStreamTokenForSubscribing(
    const std::string& /*sessionId*/, const std::vector<std::string>& /*capabilities*/,
    const std::string& /*originStreamId*/, const std::vector<std::string>& /*alternateOriginStreamIds*/) const {
    return CreateTokenRequest(": Cannot create subscriber stream token");
}

std::shared_ptr<AdminApi::TokenObservable> AdminApi::CreateTokenRequest(const char* unavailableMessage) const {
    TAVRIN_CHECK(isAvailable_, *this << unavailableMessage);
    throw system::TavrinException("AdminApi cannot request tokens yet", __FILE__, __LINE__);
}

void AdminApi::Print(std::ostream* stream) const {
    *stream << "AdminApi[isAvailable=" << isAvailable_ << ", credentials=";
    if (credentials_) {
        *stream << *credentials_;
    } else {
        *stream << "N/A";
    }
    *stream << ", uri=" << uri_ << ", authenticationData=";
    if (authenticationData_) {
        *stream << "***";
    } else {
        rapidjson::Document empty;
        empty.SetObject();
        *stream << network::json::Writer::WriteObject(empty);
    }
    *stream << ", requestTimeout=" << requestTimeout_.count() << "s]";
}

}  // namespace api
}  // namespace sdk
}  // namespace tavrin
