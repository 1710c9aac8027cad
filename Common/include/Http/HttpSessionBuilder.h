#pragma once

#include "Common/Http/ISession.h"
#include "Common/Http/ISslContext.h"
#include "Common/Threading/FutureFactory.h"

#include <chrono>
#include <memory>
#include <string>

namespace tavrin {
namespace http {

// Builds the session of one origin, for http and https alike.
class HttpSessionBuilder {
public:
    static constexpr std::chrono::microseconds kDefaultTimeout{5000000};
    static constexpr std::chrono::microseconds kDefaultKeepAliveTimeout{60000000};

    HttpSessionBuilder(const std::shared_ptr<const ISslContext>& sslContext,
                       const std::shared_ptr<const threading::FutureFactory>& futureFactory);

    HttpSessionBuilder& WithUri(const std::string& uri);
    // Connection, send and receive time-out of every connection of the session.
    HttpSessionBuilder& WithTimeout(std::chrono::microseconds timeout);
    // How long an idle connection is kept for reuse.
    HttpSessionBuilder& WithKeepAliveTimeout(std::chrono::microseconds keepAliveTimeout);

    std::shared_ptr<ISession> BuildHttpSession() const;

private:
    std::shared_ptr<const ISslContext> sslContext_;
    std::shared_ptr<const threading::FutureFactory> futureFactory_;
    std::string uri_;
    std::chrono::microseconds timeout_ = kDefaultTimeout;
    std::chrono::microseconds keepAliveTimeout_ = kDefaultKeepAliveTimeout;
};

}  // namespace http
}  // namespace tavrin
