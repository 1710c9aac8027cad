#include "Api/Express/KovraExpressOptionsBuilder.h"

#include "Common/System/Checks.h"

#include <boost/algorithm/string/trim.hpp>

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// Empty clears the URI; anything else must read as one.
void SetKovraExpressUri(const std::string& text, const char* what, boost::optional<system::Uri>* field) {
    if (text.empty()) {
        *field = boost::none;
        return;
    }
    system::Uri uri;
    std::string error;
    TAVRIN_CHECK(system::Uri::TryReadUri(text, &uri, &error),
                 "Failed to read " << what << " URI [" << text << "] with error: " << error);
    *field = std::move(uri);
}

}  // namespace

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithBackendUri(const std::string& uri) {
    SetKovraExpressUri(uri, "backend", &backendUri_);
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithKovraUri(const std::string& uri) {
    SetKovraExpressUri(uri, "Kovra", &kovraUri_);
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithAuthenticationData(const std::string& data) {
    authenticationData_ = data;
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::AddAuthenticationHeader(const std::string& name,
                                                                                const std::string& value) {
    authenticationHeaders_.emplace_back(name, value);
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithAuthenticationToken(const std::string& token) {
    authenticationToken_ = boost::algorithm::trim_copy(token);
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithAuthenticationRouteOverride(const std::string& route) {
    authenticationRouteOverride_ = boost::algorithm::trim_copy(route);
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithStreamRouteOverride(const std::string& route) {
    streamRouteOverride_ = boost::algorithm::trim_copy(route);
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithKovraInitializationOptions(
    const tavrin::kovra::KovraInitializeOptions& options) {
    kovraInitializationOptions_ = options;
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithUnrecoverableErrorCallback(
    const UnrecoverableErrorCallback& callback) {
    TAVRIN_CHECK(static_cast<bool>(callback), "Unrecoverable callback cannot be null");
    onUnrecoverableError_ = callback;
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithMinimumConsoleLogLevel(const std::string& level) {
    logging::LogLevel parsed = logging::LogLevel::Off;
    TAVRIN_CHECK(
        logging::TryFromStringCaseInsensitive(level, &parsed),
        "[" << level << "] is not a valid log level. Select one of: All, Trace, Debug, Info, Warn, Error, Fatal, Off");
    minimumConsoleLogLevel_ = parsed;
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithAdminApiRequestTimeout(
    const std::chrono::seconds& timeout) {
    adminApiRequestTimeout_ = timeout;
    return *this;
}

KovraExpressOptionsBuilder& KovraExpressOptionsBuilder::WithKovraConnectionTimeout(
    const std::chrono::seconds& timeout) {
    kovraConnectionTimeout_ = timeout;
    return *this;
}

std::shared_ptr<const tavrin::express::KovraExpressOptions> KovraExpressOptionsBuilder::BuildKovraExpressOptions() {
    return std::make_shared<const KovraExpressOptions>(
        std::move(kovraUri_), std::move(backendUri_), std::move(authenticationData_), std::move(authenticationHeaders_),
        std::move(authenticationToken_), std::move(authenticationRouteOverride_), std::move(streamRouteOverride_),
        std::move(kovraInitializationOptions_), std::move(onUnrecoverableError_), std::move(minimumConsoleLogLevel_),
        std::move(adminApiRequestTimeout_), std::move(kovraConnectionTimeout_));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
