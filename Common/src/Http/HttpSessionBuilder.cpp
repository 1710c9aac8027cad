#include "Common/Http/HttpSessionBuilder.h"

#include "Common/System/Checks.h"
#include "Http/PocoHttpSession.h"

namespace tavrin {
namespace http {

HttpSessionBuilder::HttpSessionBuilder(const std::shared_ptr<const ISslContext>& sslContext,
                                       const std::shared_ptr<const threading::FutureFactory>& futureFactory)
    : sslContext_(sslContext), futureFactory_(futureFactory) {}

HttpSessionBuilder& HttpSessionBuilder::WithUri(const std::string& uri) {
    uri_ = uri;
    return *this;
}

HttpSessionBuilder& HttpSessionBuilder::WithTimeout(std::chrono::microseconds timeout) {
    timeout_ = timeout;
    return *this;
}

HttpSessionBuilder& HttpSessionBuilder::WithKeepAliveTimeout(std::chrono::microseconds keepAliveTimeout) {
    keepAliveTimeout_ = keepAliveTimeout;
    return *this;
}

std::shared_ptr<ISession> HttpSessionBuilder::BuildHttpSession() const {
    TAVRIN_CHECK(!uri_.empty(), "URI can not be empty");
    return std::make_shared<PocoHttpSession>(uri_, timeout_, keepAliveTimeout_,
                                             std::dynamic_pointer_cast<const PocoSslContext>(sslContext_),
                                             futureFactory_);
}

}  // namespace http
}  // namespace tavrin
