#include "Api/Express/KovraExpressOptions.h"

#include <sstream>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

template <typename T, typename Writer>
void PrintKovraExpressOption(std::ostream* stream, const char* label, const boost::optional<T>& value,
                             Writer&& writer) {
    *stream << label << "=";
    if (value) {
        writer(*value);
    } else {
        *stream << "N/A";
    }
}

std::string KovraExpressOptionSeconds(const std::chrono::seconds& seconds) {
    return std::to_string(seconds.count()) + "s";
}

std::string KovraExpressOptionLevelName(logging::LogLevel level) {
    if (static_cast<uint32_t>(level) > static_cast<uint32_t>(logging::LogLevel::Off)) {
        return "Unknown";
    }
    std::ostringstream name;
    name << level;
    return name.str();
}

}  // namespace

KovraExpressOptions::KovraExpressOptions(
    boost::optional<system::Uri> kovraUri, boost::optional<system::Uri> backendUri,
    boost::optional<std::string> authenticationData, Headers authenticationHeaders,
    boost::optional<std::string> authenticationToken, boost::optional<std::string> authenticationRouteOverride,
    boost::optional<std::string> streamRouteOverride,
    boost::optional<tavrin::kovra::KovraInitializeOptions> kovraInitializationOptions,
    boost::optional<UnrecoverableErrorCallback> onUnrecoverableError,
    boost::optional<logging::LogLevel> minimumConsoleLogLevel,
    boost::optional<std::chrono::seconds> adminApiRequestTimeout,
    boost::optional<std::chrono::seconds> kovraConnectionTimeout)
    : KovraUri(std::move(kovraUri)),
      BackendUri(std::move(backendUri)),
      AuthenticationData(std::move(authenticationData)),
      AuthenticationHeaders(std::move(authenticationHeaders)),
      AuthenticationToken(std::move(authenticationToken)),
      AuthenticationRouteOverride(std::move(authenticationRouteOverride)),
      StreamRouteOverride(std::move(streamRouteOverride)),
      KovraInitializationOptions(std::move(kovraInitializationOptions)),
      OnUnrecoverableError(std::move(onUnrecoverableError)),
      MinimumConsoleLogLevel(std::move(minimumConsoleLogLevel)),
      AdminApiRequestTimeout(std::move(adminApiRequestTimeout)),
      KovraConnectionTimeout(std::move(kovraConnectionTimeout)) {}

std::vector<std::string> KovraExpressOptions::ConvertToProgramOptions() const {
    std::vector<std::string> options;
    const auto add = [&options](const char* name, std::string value) {
        options.push_back(std::string("--") + name);
        options.push_back(std::move(value));
    };
    if (KovraUri) {
        add("kovra-uri", KovraUri->GetText());
    }
    if (BackendUri) {
        add("backend-uri", BackendUri->GetText());
    }
    if (AuthenticationToken) {
        add("edge-authentication-token", *AuthenticationToken);
    }
    if (MinimumConsoleLogLevel) {
        add("log-console", KovraExpressOptionLevelName(*MinimumConsoleLogLevel));
    }
    if (AdminApiRequestTimeout) {
        add("admin-api-request-timeout", KovraExpressOptionSeconds(*AdminApiRequestTimeout));
    }
    if (KovraConnectionTimeout) {
        add("kovra-connection-timeout", KovraExpressOptionSeconds(*KovraConnectionTimeout));
    }
    return options;
}

void KovraExpressOptions::Print(std::ostream* stream) const {
    const auto text = [stream](const auto& value) { *stream << value; };
    const auto uri = [stream](const system::Uri& value) { *stream << value.GetText(); };
    const auto secret = [stream](const std::string&) { *stream << "***"; };
    *stream << "KovraExpressOptions[";
    PrintKovraExpressOption(stream, "KovraUri", KovraUri, uri);
    *stream << ", ";
    PrintKovraExpressOption(stream, "BackendUri", BackendUri, uri);
    *stream << ", ";
    PrintKovraExpressOption(stream, "AuthenticationData", AuthenticationData, secret);
    *stream << ", AuthenticationHeaders=[";
    for (size_t i = 0; i < AuthenticationHeaders.size(); ++i) {
        *stream << (i == 0 ? "" : ", ") << AuthenticationHeaders[i].first << "=***";
    }
    *stream << "], ";
    PrintKovraExpressOption(stream, "AuthenticationToken", AuthenticationToken, secret);
    *stream << ", ";
    PrintKovraExpressOption(stream, "AuthenticationRouteOverride", AuthenticationRouteOverride, text);
    *stream << ", ";
    PrintKovraExpressOption(stream, "StreamRouteOverride", StreamRouteOverride, text);
    *stream << ", ";
    PrintKovraExpressOption(stream, "KovraInitializationOptions", KovraInitializationOptions, text);
    *stream << ", OnUnrecoverableError=" << OnUnrecoverableError.is_initialized() << ", ";
    PrintKovraExpressOption(stream, "MinimumConsoleLogLevel", MinimumConsoleLogLevel, text);
    *stream << ", ";
    const auto seconds = [stream](const std::chrono::seconds& value) { *stream << KovraExpressOptionSeconds(value); };
    PrintKovraExpressOption(stream, "AdminApiRequestTimeout", AdminApiRequestTimeout, seconds);
    *stream << ", ";
    PrintKovraExpressOption(stream, "KovraConnectionTimeout", KovraConnectionTimeout, seconds);
    *stream << "]";
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
