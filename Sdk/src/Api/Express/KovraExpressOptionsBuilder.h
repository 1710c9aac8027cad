#pragma once

#include "Api/Express/KovraExpressOptions.h"
#include "Sdk/Express/KovraExpressOptionsBuilder.h"

#include <boost/optional.hpp>

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Starts with every field unset; serves one build.
class KovraExpressOptionsBuilder final : public tavrin::express::KovraExpressOptionsBuilder {
public:
    KovraExpressOptionsBuilder& WithBackendUri(const std::string& uri) override;
    KovraExpressOptionsBuilder& WithKovraUri(const std::string& uri) override;
    KovraExpressOptionsBuilder& WithAuthenticationData(const std::string& data) override;
    KovraExpressOptionsBuilder& AddAuthenticationHeader(const std::string& name, const std::string& value) override;
    KovraExpressOptionsBuilder& WithAuthenticationToken(const std::string& token) override;
    KovraExpressOptionsBuilder& WithAuthenticationRouteOverride(const std::string& route) override;
    KovraExpressOptionsBuilder& WithStreamRouteOverride(const std::string& route) override;
    KovraExpressOptionsBuilder& WithKovraInitializationOptions(
        const tavrin::kovra::KovraInitializeOptions& options) override;
    KovraExpressOptionsBuilder& WithUnrecoverableErrorCallback(const UnrecoverableErrorCallback& callback) override;
    KovraExpressOptionsBuilder& WithMinimumConsoleLogLevel(const std::string& level) override;
    KovraExpressOptionsBuilder& WithAdminApiRequestTimeout(const std::chrono::seconds& timeout) override;
    KovraExpressOptionsBuilder& WithKovraConnectionTimeout(const std::chrono::seconds& timeout) override;
    std::shared_ptr<const tavrin::express::KovraExpressOptions> BuildKovraExpressOptions() override;

private:
    boost::optional<system::Uri> kovraUri_;
    boost::optional<system::Uri> backendUri_;
    boost::optional<std::string> authenticationData_;
    KovraExpressOptions::Headers authenticationHeaders_;
    boost::optional<std::string> authenticationToken_;
    boost::optional<std::string> authenticationRouteOverride_;
    boost::optional<std::string> streamRouteOverride_;
    boost::optional<tavrin::kovra::KovraInitializeOptions> kovraInitializationOptions_;
    boost::optional<KovraExpressOptions::UnrecoverableErrorCallback> onUnrecoverableError_;
    boost::optional<logging::LogLevel> minimumConsoleLogLevel_;
    boost::optional<std::chrono::seconds> adminApiRequestTimeout_;
    boost::optional<std::chrono::seconds> kovraConnectionTimeout_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
