/*
 * Gathers the shared services that HLS playback needs and turns them into streams, which callers
 * see only through the IHlsStream interface. One creation call starts from a playlist URL, the
 * other from a backend and the details of a recorded stream. The services arrive once, through the
 * constructor, and the creation calls are const and leave the factory as it was. It keeps no list
 * of the streams it made, so these calls need no particular order and each stream belongs to
 * whoever holds the returned pointer.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Network/NetworkConnectionType.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/Uri.h"

namespace tavrin {
namespace disposable {
// Forward declarations are enough for the services here, because a shared_ptr to an incomplete
// type can be stored, copied and released: its deleter was fixed when the pointer was first made.
// Code that calls into a service has to include that service's own header.
class DisposableFactory;
}  // namespace disposable
namespace http {
class HttpRequestBuilder;
class HttpSessionBuilderFactory;
class HttpSessionCacheBuilder;
}  // namespace http
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class BackoffDelayCalculatorFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace threading {
class IDispatcherFactory;
}  // namespace threading
namespace media {
namespace dvr {
namespace hls {

// These two appear below only as shared_ptr results, so users of this header do not pull in the
// downloader or stream headers. Calling a method on a returned stream takes IHlsStream.h.
class HlsDownloaderSession;
class IHlsStream;

// Makes the streams that play HLS playlists and their segments over HTTP.
class HlsStreamFactory final {
public:
    // Copies each pointer, so the factory becomes a co-owner and the caller may drop its own
    // references afterwards. Nothing is checked for null here: a null argument is stored as it is
    // and would show up only at a later use.
    HlsStreamFactory(
        const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
        const std::shared_ptr<generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>>& httpRequestBuilderFactory,
        const std::shared_ptr<const http::HttpSessionBuilderFactory>& httpSessionBuilderFactory,
        const std::shared_ptr<const generic::IFactory<http::HttpSessionCacheBuilder, meta::TypeList<>>>&
            httpSessionCacheBuilderFactory,
        const std::shared_ptr<observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<threading::IDispatcherFactory>& dispatcherFactory,
        const std::shared_ptr<logging::Logger>& logger)
        : backoffDelayCalculatorFactory_(backoffDelayCalculatorFactory),
          httpRequestBuilderFactory_(httpRequestBuilderFactory),
          httpSessionBuilderFactory_(httpSessionBuilderFactory),
          httpSessionCacheBuilderFactory_(httpSessionCacheBuilderFactory),
          observableFactory_(observableFactory),
          disposableFactory_(disposableFactory),
          dispatcherFactory_(dispatcherFactory),
          logger_(logger) {}

    // A stream over the primary playlist at playlistUrl; errors surface on its observables.
    std::shared_ptr<const IHlsStream> CreateHlsUrlStream(const std::string& playlistUrl) const;
    // The replay of a recorded stream from the backend at backendUri; applicationId is one path
    // segment of the replay base (percent-encoded).
    std::shared_ptr<const IHlsStream> CreateHlsReplayStream(
        const system::Uri& backendUri, const std::string& applicationId, uint64_t apiVersion,
        const std::string& clientVersion, const std::string& mirabondToken, const std::vector<std::string>& options,
        const std::shared_ptr<observable::IObservable<std::chrono::milliseconds, std::exception>>&
            roundTripTimeObservable,
        const std::shared_ptr<observable::IObservable<network::NetworkConnectionType, std::exception>>&
            networkConnectionTypeObservable,
        const std::shared_ptr<observable::IObservable<std::string, std::exception>>& sessionIdObservable) const;

    // Like the getters after it, returns a reference to the member itself, which leaves the
    // reference count alone but is valid only while the factory lives. Copy the shared_ptr to keep
    // the service longer.
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& GetBackoffDelayCalculatorFactory() const {
        return backoffDelayCalculatorFactory_;
    }
    const std::shared_ptr<generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>>& GetHttpRequestBuilderFactory()
        const {
        return httpRequestBuilderFactory_;
    }
    const std::shared_ptr<const http::HttpSessionBuilderFactory>& GetHttpSessionBuilderFactory() const {
        return httpSessionBuilderFactory_;
    }
    const std::shared_ptr<const generic::IFactory<http::HttpSessionCacheBuilder, meta::TypeList<>>>&
    GetHttpSessionCacheBuilderFactory() const {
        return httpSessionCacheBuilderFactory_;
    }
    // The constness of the getter stops at the pointer: the caller gets a mutable
    // ObservableFactory even from a const HlsStreamFactory.
    const std::shared_ptr<observable::ObservableFactory>& GetObservableFactory() const { return observableFactory_; }
    const std::shared_ptr<const disposable::DisposableFactory>& GetDisposableFactory() const {
        return disposableFactory_;
    }
    const std::shared_ptr<threading::IDispatcherFactory>& GetDispatcherFactory() const { return dispatcherFactory_; }
    const std::shared_ptr<logging::Logger>& GetLogger() const { return logger_; }

private:
    // Each stream has a session and 8 worker threads of its own.
    std::shared_ptr<HlsDownloaderSession> CreateDownloaderSession(
        const std::shared_ptr<observable::IObservable<std::string, std::exception>>& sessionIdObservable) const;

    // The pointers are const, so they cannot be reseated after construction, and several threads
    // may read or copy them without a lock. That covers the pointers alone, not the objects behind
    // them. Const members also rule out assigning one factory to another.
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory_;
    const std::shared_ptr<generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>> httpRequestBuilderFactory_;
    const std::shared_ptr<const http::HttpSessionBuilderFactory> httpSessionBuilderFactory_;
    const std::shared_ptr<const generic::IFactory<http::HttpSessionCacheBuilder, meta::TypeList<>>>
        httpSessionCacheBuilderFactory_;
    const std::shared_ptr<observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<threading::IDispatcherFactory> dispatcherFactory_;
    // Declared last and so released first when the factory is destroyed. A service that logs from
    // its destructor must therefore hold its own reference to the logger.
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
