#include "Common/Http/HttpSessionCache.h"

#include "Common/System/Checks.h"

#include <Poco/Exception.h>
#include <Poco/URI.h>

namespace tavrin {
namespace http {

HttpSessionCache::HttpSessionCache(std::shared_ptr<container::ICache<std::string, std::shared_ptr<ISession>>>&& cache,
                                   const SessionProvider& valueProvider)
    : cache_(std::move(cache)), valueProvider_(valueProvider) {
    TAVRIN_CHECK(cache_ != nullptr, "A cache must be given");
    TAVRIN_CHECK(static_cast<bool>(valueProvider_), "A value provider function must be defined");
}

std::shared_ptr<ISession>& HttpSessionCache::Get(const std::string& uri) {
    std::string key = MakeCacheKeyFromUri(uri);
    if (auto cached = cache_->TryGet(key)) {
        // An aborted session answers every exchange locally; a new one serves the origin again.
        if (!*cached || !(*cached)->IsAborted()) {
            return *cached;
        }
    }
    std::shared_ptr<ISession> session = valueProvider_(key);
    return cache_->PutOrUpdate(std::move(key), std::move(session));
}

std::string HttpSessionCache::MakeCacheKeyFromUri(const std::string& uri) const {
    Poco::URI parsed;
    try {
        parsed = Poco::URI(uri);
    } catch (const Poco::SyntaxException&) {
        return uri;
    }
    const std::string& host = parsed.getHost();
    if (host.empty()) {
        return uri;
    }
    // An IPv6 literal keeps its brackets, so that the key is itself a URI of the origin.
    const bool isIpv6Literal = host.find(':') != std::string::npos;
    return parsed.getScheme() + "://" + (isIpv6Literal ? "[" + host + "]" : host) + ":" +
           std::to_string(parsed.getPort());
}

}  // namespace http
}  // namespace tavrin
