#include "Api/Authentication/AdminApi.h"

#include "Api/Authentication/AdminApiOptions.h"
#include "Api/Kovra/ISdkContext.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/IRequest.h"
#include "Common/Http/MethodType.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/Json/ParseErrorException.h"
#include "Common/Network/Json/Reader.h"
#include "Common/Network/Json/Writer.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/System/Checks.h"
#include "Common/System/TavrinException.h"
#include "Common/Threading/ConcurrentDispatcherFactory.h"
#include "Common/Threading/IDispatcherFactory.h"
#include "Common/Threading/IDispatcherWithControls.h"
#include "Peer/CommonObjectFactory.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include <atomic>
#include <iterator>
#include <sstream>

namespace tavrin {
namespace sdk {
namespace api {
namespace authentication {
namespace {

using tavrin::common::RequestStatus;

constexpr const char* kAdminApiAuthenticationRoute = "auth";
constexpr const char* kAdminApiStreamRoute = "stream";
constexpr const char* kAdminApiMasked = "***";
constexpr const char* kAdminApiSecretMember = "secret";
constexpr const char* kAdminApiContentType = "application/json";
constexpr http::MethodType kAdminApiMethod = http::MethodType::POST;
constexpr int kAdminApiOkStatus = 200;
constexpr uint64_t kAdminApiMaximumRetries = 3;
constexpr std::chrono::milliseconds kAdminApiBackoffBase{1000};
constexpr const char* kAdminApiRunDescription = "AdminApi::PerformRequest";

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

// The first that applies: the backend URI, the environment's admin URI, the one derived from the session.
std::string ChooseAdminUri(const system::Uri& sessionUri, const boost::optional<system::Uri>& backendUri,
                           const boost::optional<std::string>& environmentUri) {
    if (backendUri && !backendUri->GetText().empty()) {
        return AdminApi::EnsureUriEndsWithSlash(backendUri->GetText());
    }
    if (environmentUri) {
        return AdminApi::EnsureUriEndsWithSlash(*environmentUri);
    }
    return AdminApi::EnsureUriEndsWithSlash(DeriveAdminUri(sessionUri));
}

// 400, 401, 409, 410, 429 and 503 stay; 404 is gone, 405 a bad request; everything else failed.
RequestStatus MapAdminApiStatus(int status) {
    switch (status) {
        case 400:
        case 401:
        case 409:
        case 410:
        case 429:
        case 503:
            return static_cast<RequestStatus>(status);
        case 404:
            return RequestStatus::kGone;
        case 405:
            return RequestStatus::kBadRequest;
        default:
            return RequestStatus::kFailed;
    }
}

// The body with the value of every member named "secret", at any depth, written as "***". The walk keeps
// its own stack: the application's authentication data may nest deeply.
std::string MaskSecrets(const rapidjson::Document& body) {
    rapidjson::Document masked;
    masked.CopyFrom(body, masked.GetAllocator());
    std::vector<rapidjson::Value*> pending{&masked};
    while (!pending.empty()) {
        rapidjson::Value* value = pending.back();
        pending.pop_back();
        if (value->IsObject()) {
            for (auto& member : value->GetObject()) {
                if (member.name.GetStringLength() == std::char_traits<char>::length(kAdminApiSecretMember) &&
                    std::char_traits<char>::compare(member.name.GetString(), kAdminApiSecretMember,
                                                    member.name.GetStringLength()) == 0) {
                    member.value.SetString(rapidjson::StringRef(kAdminApiMasked));
                } else {
                    pending.push_back(&member.value);
                }
            }
        } else if (value->IsArray()) {
            for (auto& element : value->GetArray()) {
                pending.push_back(&element);
            }
        }
    }
    return network::json::Writer::WriteObject(masked);
}

std::string MaskedHeaders(const AdminApi::Headers& headers) {
    std::ostringstream text;
    const char* separator = "";
    for (const auto& header : headers) {
        text << separator << header.first << "=" << kAdminApiMasked;
        separator = ", ";
    }
    return text.str();
}

// A syntax error's place quotes the reply around the error, and the reply carries a token: it is masked.
rapidjson::Document ParseAdminApiReply(const std::string& text) {
    try {
        return network::json::Reader::Parse(text.data(), text.size());
    } catch (const network::json::ParseErrorException& e) {
        if (e.GetPlace().empty()) {
            throw;
        }
        throw network::json::ParseErrorException(e.GetMessage(), kAdminApiMasked);
    }
}

}  // namespace

constexpr std::chrono::seconds AdminApi::kDefaultRequestTimeout;
constexpr size_t AdminApi::kDispatcherThreadCount;

AdminApi::Services AdminApi::Services::FromContext(const api::kovra::ISdkContext& context) {
    return Services{context.GetHttpRequestBuilderFactory(), context.GetObservableFactory(), context.GetBackoffPolicy(),
                    context.GetCommonObjectFactory()->concurrentDispatcherFactory_};
}

bool AdminApi::TryCreate(const system::Uri& sessionUri, const boost::optional<system::Uri>& backendUri,
                         const boost::optional<std::string>& authenticationData, const Headers& authenticationHeaders,
                         const boost::optional<std::string>& authenticationRouteOverride,
                         const boost::optional<std::string>& streamRouteOverride,
                         const boost::optional<std::chrono::seconds>& requestTimeout, bool hasAuthenticationToken,
                         const std::shared_ptr<const api::kovra::ISdkContext>& context,
                         const std::shared_ptr<logging::Logger>& logger, std::shared_ptr<AdminApi>* client) {
    return TryCreate(sessionUri, backendUri, authenticationData, authenticationHeaders, authenticationRouteOverride,
                     streamRouteOverride, requestTimeout, hasAuthenticationToken, Services::FromContext(*context),
                     logger, client);
}

bool AdminApi::TryCreate(const system::Uri& sessionUri, const boost::optional<system::Uri>& backendUri,
                         const boost::optional<std::string>& authenticationData, const Headers& authenticationHeaders,
                         const boost::optional<std::string>& authenticationRouteOverride,
                         const boost::optional<std::string>& streamRouteOverride,
                         const boost::optional<std::chrono::seconds>& requestTimeout, bool hasAuthenticationToken,
                         const Services& services, const std::shared_ptr<logging::Logger>& logger,
                         std::shared_ptr<AdminApi>* client) {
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
            if (credentials) {
                // The secret travels only encrypted: over any other scheme the client goes on without it.
                const std::string adminUri = ChooseAdminUri(sessionUri, backendUri, environmentUri);
                if (Poco::URI(adminUri).getScheme() != "https") {
                    TAVRIN_LOG(logger, Warn) << "Admin URI [" << adminUri
                                             << "] is not https: the credentials of the environment are not sent "
                                                "over it and are dropped";
                    credentials = boost::none;
                }
            }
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

        const std::string uriText = ChooseAdminUri(sessionUri, backendUri, environmentUri);
        const Poco::URI parsed(uriText);

        client->reset(new AdminApi(isAvailable, system::Uri(uriText), std::move(document), authenticationHeaders,
                                   std::move(credentials),
                                   authenticationRouteOverride.value_or(kAdminApiAuthenticationRoute),
                                   streamRouteOverride.value_or(kAdminApiStreamRoute),
                                   requestTimeout.value_or(kDefaultRequestTimeout), services, logger));
        return true;
    } catch (const network::json::ParseErrorException& e) {
        // The data is the application's own and may hold credentials: neither it nor the place of a syntax
        // error, which quotes it, is written to the log.
        TAVRIN_LOG(logger, Warn) << "Provided authentication data [***] is not valid JSON, exception string: ["
                                 << network::json::ParseErrorException::Format(
                                        e.GetMessage(), e.GetPlace().empty() ? "" : kAdminApiMasked)
                                 << "]";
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
                   const Services& services, std::shared_ptr<logging::Logger> logger)
    : isAvailable_(isAvailable),
      uri_(std::move(uri)),
      authenticationData_(std::move(authenticationData)),
      authenticationHeaders_(std::move(authenticationHeaders)),
      credentials_(std::move(credentials)),
      authenticationRoute_(std::move(authenticationRoute)),
      streamRoute_(std::move(streamRoute)),
      requestTimeout_(requestTimeout),
      httpRequestBuilderFactory_(services.httpRequestBuilderFactory),
      observableFactory_(services.observableFactory),
      backoffDelayCalculator_(services.backoffDelayCalculator),
      dispatcher_(services.dispatcherFactory->CreateMultiThreadedDispatcher(kDispatcherThreadCount, false)),
      pendingRequests_(std::make_shared<PendingRequests>()),
      logger_(std::move(logger)) {
    dispatcher_->Start();
}

AdminApi::~AdminApi() {
    CancelPendingRequestsAndStopDispatcher();
    TAVRIN_LOG(logger_, Info) << "AdminApi with backend URI [" << uri_ << "] has been destroyed";
}

void AdminApi::CancelPendingRequestsAndStopDispatcher() {
    // Aborting calls each request's aborted callback, which reaches its subscriber: that happens outside
    // the set's lock, so that a subscriber may use the set's threads and locks as it likes.
    std::vector<std::shared_ptr<http::IRequest>> pending;
    pendingRequests_->Visit([&pending](const std::shared_ptr<http::IRequest>& request) { pending.push_back(request); });
    pendingRequests_->Clear();
    for (const auto& request : pending) {
        TAVRIN_LOG(logger_, Info) << "Aborting request [" << *request << "] because AdminApi is being cleaned up";
        request->Abort();
    }
    dispatcher_->Stop();
    // The last owner may let go on one of the pool's own threads (inside a subscriber): a thread cannot
    // wait for itself to end. The stopped pool then ends on its own, keeping itself alive until then.
    if (!dispatcher_->GetDispatcher()->RunningInThisThread()) {
        dispatcher_->WaitOnExit();
    }
}

std::shared_ptr<AdminApi::TokenObservable> AdminApi::CreateAuthenticationToken() const {
    TAVRIN_CHECK(isAvailable_, *this << ": Cannot create authentication");
    const auto body = CopyOrCreateAuthenticationData();
    AppendCredentials(body.get());
    return CreateTokenRequest(ResolveRequestUri(authenticationRoute_), *body, "authenticationToken");
}

std::shared_ptr<AdminApi::TokenObservable> AdminApi::CreateStreamTokenForPublishing(
    const std::string& sessionId, const std::vector<std::string>& capabilities) const {
    TAVRIN_CHECK(isAvailable_, *this << ": Cannot create publisher stream token");
    const auto body = CopyOrCreateAuthenticationData();
    auto* allocator = &body->GetAllocator();
    body->AddMember(rapidjson::StringRef("sessionId"), rapidjson::StringRef(sessionId.data(), sessionId.size()),
                    *allocator);
    network::json::Writer::AddAsVectorGeneric(body.get(), rapidjson::StringRef("capabilities"), capabilities, allocator,
                                              &network::json::Writer::CreateStringReference);
    AppendCredentials(body.get());
    return CreateTokenRequest(ResolveRequestUri(streamRoute_), *body, "streamToken");
}

std::shared_ptr<AdminApi::TokenObservable> AdminApi::CreateStreamTokenForSubscribing(
    const std::string& sessionId, const std::vector<std::string>& capabilities, const std::string& originStreamId,
    const std::vector<std::string>& alternateOriginStreamIds) const {
    TAVRIN_CHECK(isAvailable_, *this << ": Cannot create subscriber stream token");
    const auto body = CopyOrCreateAuthenticationData();
    auto* allocator = &body->GetAllocator();
    body->AddMember(rapidjson::StringRef("sessionId"), rapidjson::StringRef(sessionId.data(), sessionId.size()),
                    *allocator);
    body->AddMember(rapidjson::StringRef("originStreamId"),
                    rapidjson::StringRef(originStreamId.data(), originStreamId.size()), *allocator);
    network::json::Writer::AddAsVectorGeneric(body.get(), rapidjson::StringRef("capabilities"), capabilities, allocator,
                                              &network::json::Writer::CreateStringReference);
    if (!alternateOriginStreamIds.empty()) {
        network::json::Writer::AddAsVectorGeneric(body.get(), rapidjson::StringRef("alternateOriginStreamIds"),
                                                  alternateOriginStreamIds, allocator,
                                                  &network::json::Writer::CreateStringReference);
    }
    AppendCredentials(body.get());
    return CreateTokenRequest(ResolveRequestUri(streamRoute_), *body, "streamToken");
}

std::string AdminApi::ResolveRequestUri(const std::string& route) const {
    // RFC 3986, section 5.2: a plain name goes below the admin URI's path, "/..." replaces the path and an
    // absolute URI everything.
    Poco::URI uri(uri_.GetText());
    uri.resolve(route);
    return uri.toString();
}

std::unique_ptr<rapidjson::Document> AdminApi::CopyOrCreateAuthenticationData() const {
    auto document = std::make_unique<rapidjson::Document>();
    if (authenticationData_) {
        document->CopyFrom(*authenticationData_, document->GetAllocator());
    } else {
        document->SetObject();
    }
    return document;
}

void AdminApi::AppendCredentials(rapidjson::Document* body) const {
    if (!credentials_) {
        return;
    }
    // Appended, never merged: members of the same name in the authentication data stay in front.
    const std::string& applicationId = credentials_->GetApplicationId();
    const std::string& secret = credentials_->GetSecret();
    body->AddMember(rapidjson::StringRef("applicationId"),
                    rapidjson::StringRef(applicationId.data(), applicationId.size()), body->GetAllocator());
    body->AddMember(rapidjson::StringRef(kAdminApiSecretMember), rapidjson::StringRef(secret.data(), secret.size()),
                    body->GetAllocator());
}

std::shared_ptr<AdminApi::TokenObservable> AdminApi::CreateTokenRequest(const std::string& requestUri,
                                                                        const rapidjson::Document& body,
                                                                        const char* replyMember) const {
    const auto bodyText = std::make_shared<const std::string>(network::json::Writer::WriteObject(body));
    const auto maskedBody = std::make_shared<const std::string>(MaskSecrets(body));
    const std::weak_ptr<const AdminApi> weakSelf = shared_from_this();
    const std::string member(replyMember);
    return observableFactory_->CreateObservable<std::string, RequestStatus>(
        [weakSelf, requestUri, bodyText, maskedBody,
         member](const std::shared_ptr<observable::ISubscriber<std::string, RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            const auto self = weakSelf.lock();
            if (!self) {
                return std::make_unique<disposable::NullDisposable>();
            }
            TAVRIN_LOG(self->logger_, Info)
                << "Performing request [" << requestUri << "], method [" << kAdminApiMethod << "], headers ["
                << MaskedHeaders(self->authenticationHeaders_) << "], timeout [" << self->requestTimeout_.count() << "s"
                << "], request body: " << *maskedBody;
            // One outcome reaches the subscriber, whichever of a reply, a failure and an abort comes first.
            const auto delivered = std::make_shared<std::atomic<bool>>(false);
            const std::shared_ptr<logging::Logger> logger = self->logger_;
            const ReplyHandler replyHandler = [subscriber, member, logger, delivered](RequestStatus status,
                                                                                      std::istream* reply) {
                if (status == RequestStatus::kOk && reply != nullptr) {
                    const std::string text(std::istreambuf_iterator<char>(*reply), {});
                    const rapidjson::Document document = ParseAdminApiReply(text);
                    // Throws on a missing member or one that is no string: the attempt then fails (500).
                    std::string token = network::json::Reader::Get<std::string>(
                        network::json::Reader::GetNode(document, member), member);
                    if (delivered->exchange(true)) {
                        return;
                    }
                    TAVRIN_LOG(logger, Info) << "[" << member << "] token request completed successfully. Read token ["
                                             << kAdminApiMasked << "]";
                    subscriber->OnNext(token);
                    subscriber->OnCompleted();
                    return;
                }
                if (delivered->exchange(true)) {
                    return;
                }
                TAVRIN_LOG(logger, Info) << "[" << member << "] token request failed with status ["
                                         << tavrin::sdk::api::common::RequestStatusHelper::ToString(status) << "]";
                subscriber->OnError(status);
            };
            self->PerformRequest(requestUri, bodyText, replyHandler);
            return std::make_unique<disposable::NullDisposable>();
        });
}

void AdminApi::PerformRequest(const std::string& requestUri, const std::shared_ptr<const std::string>& body,
                              const ReplyHandler& replyHandler) const {
    // The callbacks hold what they use, never the client, so that pending requests do not keep it alive.
    const std::shared_ptr<PendingRequests> pending = pendingRequests_;
    const std::shared_ptr<logging::Logger> logger = logger_;
    const std::shared_ptr<network::BackoffDelayCalculator> backoff = backoffDelayCalculator_;
    const auto attempts = std::make_shared<uint64_t>(0);

    const std::shared_ptr<http::HttpRequestBuilder> created = httpRequestBuilderFactory_->Create();
    http::HttpRequestBuilder& builder = *created;
    builder.WithDispatcher(dispatcher_->GetDispatcher())
        .WithUri(requestUri)
        .WithMethod(kAdminApiMethod)
        .WithKeepAlive(true)
        .WithContentType(kAdminApiContentType)
        .WithTimeout(std::chrono::duration_cast<std::chrono::microseconds>(requestTimeout_))
        .WithReadResponseCallback(http::HttpRequestBuilder::SimpleReadResponseCallback(
            [replyHandler](const std::shared_ptr<http::IRequest>&, std::istream& reply) {
                replyHandler(RequestStatus::kOk, &reply);
            }))
        .WithCompletedCallback([pending](const std::shared_ptr<http::IRequest>& request) { pending->Remove(request); })
        .WithFailedCallback(http::HttpRequestBuilder::SimpleFailedCallback(
            [pending, logger, backoff, attempts, replyHandler, requestUri](
                const std::shared_ptr<http::IRequest>& request, int status, const std::string& reason,
                std::chrono::microseconds* retryDelay) {
                const RequestStatus mapped = MapAdminApiStatus(status);
                // The HTTP client runs one attempt of a request at a time: the counter needs no lock.
                const uint64_t attempt = (*attempts)++;
                TAVRIN_LOG(logger, Info) << "Request [" << requestUri << "], method [" << kAdminApiMethod
                                         << "], failed with status [" << status << "] (["
                                         << tavrin::sdk::api::common::RequestStatusHelper::ToString(mapped)
                                         << "]) and reason [" << reason << "]. This is retry attempt [" << attempt
                                         << "].";
                if (attempt < kAdminApiMaximumRetries) {
                    if (mapped == RequestStatus::kCapacity || mapped == RequestStatus::kRateLimited) {
                        *retryDelay = backoff->CalculateDelay(attempt, kAdminApiBackoffBase);
                        return true;
                    }
                    if (status >= 500 && status <= 599) {
                        *retryDelay = std::chrono::microseconds(0);
                        return true;
                    }
                }
                replyHandler(mapped, nullptr);
                pending->Remove(request);
                return false;
            }))
        .WithAbortedCallback([pending, replyHandler](const std::shared_ptr<http::IRequest>& request) {
            pending->Remove(request);
            replyHandler(RequestStatus::kFailed, nullptr);
        })
        .WithWriteBodyCallback(
            [body](const std::shared_ptr<http::IRequest>&, std::ostream& stream) { stream << *body; });
    for (const auto& header : authenticationHeaders_) {
        builder.AddHeader(header.first, header.second);
    }
    const std::shared_ptr<http::IRequest> request = builder.BuildRequest();
    pendingRequests_->Insert(request);
    request->Run();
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
        *stream << kAdminApiMasked;
    } else {
        rapidjson::Document empty;
        empty.SetObject();
        *stream << network::json::Writer::WriteObject(empty);
    }
    *stream << ", requestTimeout=" << requestTimeout_.count() << "s]";
}

}  // namespace authentication
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
