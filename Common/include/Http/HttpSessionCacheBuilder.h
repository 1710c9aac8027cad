#pragma once

#include "Common/Http/HttpSessionCache.h"

#include <cstddef>

namespace tavrin {
namespace http {

class HttpSessionCacheBuilder {
public:
    static constexpr std::size_t kDefaultCacheSize = 5;

    HttpSessionCacheBuilder& WithCacheSize(std::size_t cacheSize);
    HttpSessionCacheBuilder& WithHttpSessionBuilder(const HttpSessionCache::SessionProvider& sessionBuilder);

    // A least-recently-used cache of the configured size; the builder may build further caches.
    std::shared_ptr<HttpSessionCache> BuildSessionCache() const;

private:
    std::size_t cacheSize_ = kDefaultCacheSize;
    HttpSessionCache::SessionProvider sessionBuilder_;
};

}  // namespace http
}  // namespace tavrin
