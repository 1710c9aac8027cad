#include "Common/Http/HttpSessionBuilderFactory.h"

namespace tavrin {
namespace http {

HttpSessionBuilderFactory::HttpSessionBuilderFactory(
    const std::shared_ptr<const ISslContext>& sslContext,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory)
    : sslContext_(sslContext), futureFactory_(futureFactory) {}

std::shared_ptr<HttpSessionBuilder> HttpSessionBuilderFactory::CreateHttpSessionBuilder() const {
    return std::make_shared<HttpSessionBuilder>(sslContext_, futureFactory_);
}

}  // namespace http
}  // namespace tavrin
