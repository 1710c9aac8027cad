#include "Common/Http/HttpSessionCacheBuilder.h"

#include "Common/System/Checks.h"
#include "Container/LruCache.h"

namespace tavrin {
namespace http {

HttpSessionCacheBuilder& HttpSessionCacheBuilder::WithCacheSize(std::size_t cacheSize) {
    cacheSize_ = cacheSize;
    return *this;
}

HttpSessionCacheBuilder& HttpSessionCacheBuilder::WithHttpSessionBuilder(
    const HttpSessionCache::SessionProvider& sessionBuilder) {
    sessionBuilder_ = sessionBuilder;
    return *this;
}

std::shared_ptr<HttpSessionCache> HttpSessionCacheBuilder::BuildSessionCache() const {
    TAVRIN_CHECK(static_cast<bool>(sessionBuilder_), "A HttpSession builder function is necessary");
    std::shared_ptr<container::ICache<std::string, std::shared_ptr<ISession>>> cache =
        std::make_shared<container::LruCache<std::string, std::shared_ptr<ISession>>>(cacheSize_);
    return std::make_shared<HttpSessionCache>(std::move(cache), sessionBuilder_);
}

}  // namespace http
}  // namespace tavrin
