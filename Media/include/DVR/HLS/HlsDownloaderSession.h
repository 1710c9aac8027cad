#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <istream>
#include <memory>
#include <mutex>
#include <string>

#include <boost/optional.hpp>

#include "Common/Generic/IFactory.h"
#include "Common/Http/EncodingType.h"
#include "Common/Http/RequestCallbacks.h"
#include "Common/Meta/TypeList.h"
#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Common/System/Uri.h"
#include "Common/Threading/IDispatcher.h"
#include "Common/Threading/IDispatcherWithControls.h"

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace http {
class HttpRequestBuilder;
class HttpSessionBuilderFactory;
class HttpSessionCache;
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
namespace media {
namespace dvr {
namespace hls {

class HlsChunkDirectory;

// What a download fetches; selects the request's content type.
enum class HlsContentType : uint32_t {
    Manifest = 1,
    Chunk = 2,
};

// The HTTP side of one HLS stream: every playlist and chunk download runs on the session's worker
// threads, through a cache of keep-alive sessions, with the session id (when known) as "sessionId",
// retried only on 500-599 (at most 10 times, after a random share of 1 s doubling up to 60 s).
//
// Downloads are cold: a subscription starts one, disposal aborts it. A download delivers one
// DownloadResponse and completes, or fails with an HTTP status other than 200, -1 (the exchange
// threw), -2 (anything else) or 400 (the session-id source failed). All events arrive on the worker
// threads. The session holds its dispatcher: the last release stops it and waits for its workers,
// handed to a thread of its own when it happens on one of them.
class HlsDownloaderSession final : public system::IPrintable,
                                   public std::enable_shared_from_this<HlsDownloaderSession> {
public:
    // One successful response, valid only during the OnNext that delivers it.
    struct DownloadResponse {
        std::istream& body;
        int statusCode;
        boost::optional<uint64_t> contentLength;
        const http::HttpHeaders& headers;
        // The URI that answered, after redirections.
        const std::string& uri;
    };

    using DownloadObservable = observable::IObservable<DownloadResponse, int>;
    using RequestBuilderFactory = generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>>;
    using SessionCacheBuilderFactory = generic::IFactory<http::HttpSessionCacheBuilder, meta::TypeList<>>;
    using SessionIdObservable = observable::IObservable<std::string, std::exception>;
    // (status, reason, delay): true to retry after *delay.
    using RetryDecision = std::function<bool(int, const std::string&, std::chrono::microseconds*)>;

    static constexpr int kExchangeExceptionStatus = -1;
    static constexpr int kUnknownFailureStatus = -2;
    static constexpr int kSessionIdFailureStatus = 400;

    // The dispatcher comes started. Use CreateHlsDownloaderSession, whose owner never joins the workers
    // from one of them.
    HlsDownloaderSession(
        const std::shared_ptr<threading::IDispatcherWithControls<threading::IDispatcher>>& dispatcher,
        const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
        const std::shared_ptr<const RequestBuilderFactory>& requestBuilderFactory,
        const std::shared_ptr<const http::HttpSessionBuilderFactory>& sessionBuilderFactory,
        const std::shared_ptr<const SessionCacheBuilderFactory>& sessionCacheBuilderFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger,
        const boost::optional<std::shared_ptr<SessionIdObservable>>& sessionIdObservable);
    ~HlsDownloaderSession() override;

    static std::shared_ptr<HlsDownloaderSession> CreateHlsDownloaderSession(
        const std::shared_ptr<threading::IDispatcherWithControls<threading::IDispatcher>>& dispatcher,
        const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
        const std::shared_ptr<const RequestBuilderFactory>& requestBuilderFactory,
        const std::shared_ptr<const http::HttpSessionBuilderFactory>& sessionBuilderFactory,
        const std::shared_ptr<const SessionCacheBuilderFactory>& sessionCacheBuilderFactory,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger,
        const boost::optional<std::shared_ptr<SessionIdObservable>>& sessionIdObservable);

    // Content type "application/x-mpegURL". Throws std::bad_weak_ptr when no shared pointer owns the session.
    std::shared_ptr<DownloadObservable> DownloadManifest(const system::Uri& uri) const;
    // Content type "video/MP2T".
    std::shared_ptr<DownloadObservable> DownloadChunk(const system::Uri& uri) const;
    std::shared_ptr<DownloadObservable> Download(const system::Uri& uri, HlsContentType contentType,
                                                 RetryDecision&& retryDecision, http::EncodingType encoding) const;

    // The stream's private directory for chunk files, made at the first call; null when it cannot be made.
    std::shared_ptr<const HlsChunkDirectory> GetChunkDirectory() const;

    void Print(std::ostream* stream) const override;

private:
    std::shared_ptr<DownloadObservable> DownloadWithRetries(const system::Uri& uri, HlsContentType contentType) const;
    std::shared_ptr<http::HttpSessionCache> CreateSessionCache() const;
    std::unique_ptr<disposable::IDisposable> StartRequest(
        const system::Uri& uri, const boost::optional<std::string>& sessionId, HlsContentType contentType,
        const std::shared_ptr<RetryDecision>& retryDecision, http::EncodingType encoding,
        const std::shared_ptr<observable::ISubscriber<DownloadResponse, int>>& subscriber) const;

    const std::shared_ptr<threading::IDispatcherWithControls<threading::IDispatcher>> dispatcher_;
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoffDelayCalculatorFactory_;
    const std::shared_ptr<const RequestBuilderFactory> requestBuilderFactory_;
    const std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory_;
    const std::shared_ptr<const SessionCacheBuilderFactory> sessionCacheBuilderFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::IObservable<boost::optional<std::string>, std::exception>> sessionIdObservable_;
    const std::shared_ptr<http::HttpSessionCache> sessionCache_;
    // The cache takes no lock of its own.
    mutable std::mutex sessionCacheMutex_;
    mutable std::mutex chunkDirectoryMutex_;
    mutable std::shared_ptr<const HlsChunkDirectory> chunkDirectory_;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
