#pragma once

#include "Common/Container/ICache.h"
#include "Common/Http/ISession.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace http {

// Sessions by origin ("scheme://host:port", the effective port written out), so that requests to one
// server reuse its session and connections. An aborted session is replaced on the next request for its
// origin. No lock: one thread at a time.
class HttpSessionCache {
public:
    using SessionProvider = std::function<std::shared_ptr<ISession>(const std::string& cacheKey)>;

    HttpSessionCache(std::shared_ptr<container::ICache<std::string, std::shared_ptr<ISession>>>&& cache,
                     const SessionProvider& valueProvider);

    // The session for the URI's origin, made by the provider (given the cache key) when there is none.
    std::shared_ptr<ISession>& Get(const std::string& uri);

    // A URI that does not parse, or has no host, is its own key.
    std::string MakeCacheKeyFromUri(const std::string& uri) const;

private:
    std::shared_ptr<container::ICache<std::string, std::shared_ptr<ISession>>> cache_;
    SessionProvider valueProvider_;
};

}  // namespace http
}  // namespace tavrin
