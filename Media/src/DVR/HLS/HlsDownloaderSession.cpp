/*
 * Downloads HLS playlists and chunks over HTTP and repeats requests that fail with a server error.
 * Both kinds go through DownloadWithRetries, which creates the retry decision, and Download, which
 * waits for one session id; StartRequest then builds the URL, takes a cached HTTP session and runs
 * the request on the dispatcher. The request's callbacks feed the subscriber and consult the retry
 * decision. Callbacks refer to the object weakly and lock it for a moment, so its last reference
 * can end on a worker thread, a case the deleter handles separately. One lazily made directory
 * serves the chunk files.
 */
#include "Media/DVR/HLS/HlsDownloaderSession.h"

#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdlib>
#include <exception>
#include <mutex>
#include <thread>

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Http/HttpSessionCache.h"
#include "Common/Http/HttpSessionCacheBuilder.h"
#include "Common/Http/IRequest.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculator.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "DVR/HLS/HlsMaskedUri.h"
#include "DVR/HLS/HlsResponseText.h"
#include "Media/DVR/HLS/HlsChunkDirectory.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

// Sessions being destroyed on threads of their own. Never destroyed, so that such a thread still
// running at exit finds it; the exit waits for them (a bounded time), before the statics they use go.
struct HlsDownloaderSessionReleases {
    // Guards count, which the releasing threads and the exit handler both use.
    std::mutex mutex;
    // Signalled when count falls to zero.
    std::condition_variable none;
    size_t count = 0;
};

// Upper limit of the wait, so that a destruction that hangs cannot hold up the exit for good.
constexpr std::chrono::seconds kHlsDownloaderSessionExitWait{10};

HlsDownloaderSessionReleases& PendingHlsDownloaderSessionReleases() {
    static HlsDownloaderSessionReleases* const pending = new HlsDownloaderSessionReleases();
    return *pending;
}

void WaitForHlsDownloaderSessionReleasesAtExit() {
    static std::once_flag registered;
    // However many sessions are released this way, the handler is registered once. Exit handlers
    // and static destructors run in reverse order of registration, so statics completed before
    // this point still exist while the handler waits.
    std::call_once(registered, [] {
        std::atexit([] {
            HlsDownloaderSessionReleases& pending = PendingHlsDownloaderSessionReleases();
            std::unique_lock<std::mutex> lock(pending.mutex);
            // The predicate is tested before waiting and after each wake-up: with nothing pending
            // the exit goes on at once, and a spurious wake-up does not end the wait early.
            pending.none.wait_for(lock, kHlsDownloaderSessionExitWait, [&pending] { return pending.count == 0; });
        });
    });
}

// Destroys the session on a thread of its own, counted until it is gone.
void ReleaseHlsDownloaderSessionElsewhere(HlsDownloaderSession* session) {
    WaitForHlsDownloaderSessionReleasesAtExit();
    HlsDownloaderSessionReleases& pending = PendingHlsDownloaderSessionReleases();
    {
        std::lock_guard<std::mutex> lock(pending.mutex);
        // Counted before the thread starts; otherwise an exit in between would see zero and not
        // wait for it.
        ++pending.count;
    }
    std::thread([session, &pending] {
        // Runs without the lock, because the destructor waits for the workers and would block
        // other releases meanwhile. The count drops only afterwards, so zero means that the
        // sessions are really gone.
        delete session;
        std::lock_guard<std::mutex> lock(pending.mutex);
        if (--pending.count == 0) {
            pending.none.notify_all();
        }
    }).detach();
}

constexpr std::chrono::seconds kHlsDownloaderSessionTimeout{30};
constexpr std::chrono::minutes kHlsDownloaderSessionKeepAliveTimeout{1};
constexpr std::chrono::milliseconds kHlsDownloaderSessionBaseDelay{1000};
// Counts the repeats, not the first request.
constexpr uint32_t kHlsDownloaderSessionMaximumRetries = 10;
constexpr int kHlsDownloaderSessionFirstServerError = 500;
constexpr int kHlsDownloaderSessionLastServerError = 599;

// Gives the content type that StartRequest sets on the request; a value outside the enumerators
// yields the text Unknown.
const char* HlsContentTypeText(HlsContentType contentType) {
    switch (contentType) {
        case HlsContentType::Manifest:
            return "application/x-mpegURL";
        case HlsContentType::Chunk:
            return "video/MP2T";
    }
    return "Unknown";
}

}  // namespace

// A missing or null session id source is replaced by a single empty id, so Download can treat both
// cases alike and simply adds no parameter to the URL. CreateSessionCache reads the two session
// factory members, which therefore have to be initialized before sessionCache_.
HlsDownloaderSession::HlsDownloaderSession(
    const std::shared_ptr<threading::IDispatcherWithControls<threading::IDispatcher>>& dispatcher,
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
    const std::shared_ptr<const RequestBuilderFactory>& requestBuilderFactory,
    const std::shared_ptr<const http::HttpSessionBuilderFactory>& sessionBuilderFactory,
    const std::shared_ptr<const SessionCacheBuilderFactory>& sessionCacheBuilderFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const boost::optional<std::shared_ptr<SessionIdObservable>>& sessionIdObservable)
    : dispatcher_(dispatcher),
      backoffDelayCalculatorFactory_(backoffDelayCalculatorFactory),
      requestBuilderFactory_(requestBuilderFactory),
      sessionBuilderFactory_(sessionBuilderFactory),
      sessionCacheBuilderFactory_(sessionCacheBuilderFactory),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      logger_(logger),
      sessionIdObservable_(
          sessionIdObservable && *sessionIdObservable
              ? (*sessionIdObservable)->template Map<boost::optional<std::string>>([](const std::string& id) {
                    return boost::optional<std::string>(id);
                })
              : observable::ObservableOperators::Just<boost::optional<std::string>, std::exception>(*observableFactory,
                                                                                                    boost::none)),
      sessionCache_(CreateSessionCache()) {}

HlsDownloaderSession::~HlsDownloaderSession() {
    // Stop comes before the wait so that the workers are told to finish. Once the wait returns
    // they no longer run callbacks that could use members about to be destroyed. Because of this
    // wait the destructor must not run on one of these workers.
    dispatcher_->Stop();
    dispatcher_->WaitOnExit();
    TAVRIN_LOG(logger_, Info) << *this << ": destroyed";
}

// Sessions are created here so that they get the deleter below. The downloads call
// shared_from_this and thus need an object owned by a shared_ptr.
std::shared_ptr<HlsDownloaderSession> HlsDownloaderSession::CreateHlsDownloaderSession(
    const std::shared_ptr<threading::IDispatcherWithControls<threading::IDispatcher>>& dispatcher,
    const std::shared_ptr<const network::BackoffDelayCalculatorFactory>& backoffDelayCalculatorFactory,
    const std::shared_ptr<const RequestBuilderFactory>& requestBuilderFactory,
    const std::shared_ptr<const http::HttpSessionBuilderFactory>& sessionBuilderFactory,
    const std::shared_ptr<const SessionCacheBuilderFactory>& sessionCacheBuilderFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const boost::optional<std::shared_ptr<SessionIdObservable>>& sessionIdObservable) {
    // The deleter holds the dispatcher itself, so its check does not depend on the session it is
    // about to destroy.
    const std::shared_ptr<threading::IDispatcher> workers = dispatcher->GetDispatcher();
    // The destructor joins the workers: when a worker lets go of the last reference (a callback's
    // temporary one), the destruction moves to a thread of its own.
    return std::shared_ptr<HlsDownloaderSession>(
        new HlsDownloaderSession(dispatcher, backoffDelayCalculatorFactory, requestBuilderFactory,
                                 sessionBuilderFactory, sessionCacheBuilderFactory, observableFactory,
                                 disposableFactory, logger, sessionIdObservable),
        [workers](HlsDownloaderSession* session) {
            // On a worker, deleting directly would make the thread wait for its own end.
            if (workers->RunningInThisThread()) {
                ReleaseHlsDownloaderSessionElsewhere(session);
            } else {
                delete session;
            }
        });
}

// Called from the constructor, when shared_from_this cannot be used yet; the lambda therefore
// captures just the builder factory and not the object.
std::shared_ptr<http::HttpSessionCache> HlsDownloaderSession::CreateSessionCache() const {
    const std::shared_ptr<http::HttpSessionCacheBuilder> builder = sessionCacheBuilderFactory_->Create();
    const std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory = sessionBuilderFactory_;
    builder->WithHttpSessionBuilder([sessionBuilderFactory](const std::string& cacheKey) {
        const std::shared_ptr<http::HttpSessionBuilder> sessionBuilder =
            sessionBuilderFactory->CreateHttpSessionBuilder();
        // The key the cache passes in serves as the URI of the new HTTP session.
        sessionBuilder->WithUri(cacheKey);
        sessionBuilder->WithTimeout(kHlsDownloaderSessionTimeout);
        sessionBuilder->WithKeepAliveTimeout(kHlsDownloaderSessionKeepAliveTimeout);
        return sessionBuilder->BuildHttpSession();
    });
    return builder->BuildSessionCache();
}

std::shared_ptr<HlsDownloaderSession::DownloadObservable> HlsDownloaderSession::DownloadManifest(
    const system::Uri& uri) const {
    return DownloadWithRetries(uri, HlsContentType::Manifest);
}

std::shared_ptr<HlsDownloaderSession::DownloadObservable> HlsDownloaderSession::DownloadChunk(
    const system::Uri& uri) const {
    return DownloadWithRetries(uri, HlsContentType::Chunk);
}

std::shared_ptr<HlsDownloaderSession::DownloadObservable> HlsDownloaderSession::DownloadWithRetries(
    const system::Uri& uri, HlsContentType contentType) const {
    const std::weak_ptr<const HlsDownloaderSession> weakSelf = shared_from_this();
    // Created for each download, so the delays of one do not affect those of another.
    const std::shared_ptr<network::BackoffDelayCalculator> calculator =
        backoffDelayCalculatorFactory_->CreateBackoffDelayCalculator(
            network::BackoffDelayCalculatorFactory::kDefaultMaximumDelay);
    // The attempt counter lives inside the closure, hence the mutable lambda. A copy of the
    // closure would count on its own, which is why Download puts it into a shared_ptr.
    RetryDecision retryDecision = [weakSelf, uri, calculator, contentType, attempt = uint32_t{0}](
                                      int status, const std::string& reason, std::chrono::microseconds* delay) mutable {
        const auto self = weakSelf.lock();
        // With the session gone there is no retry, and the failed callback passes the status on as
        // final.
        if (!self) {
            return false;
        }
        TAVRIN_LOG(self->logger_, Info) << *self
                                        << (contentType == HlsContentType::Chunk
                                                ? ": failed to download HLS chunk ["
                                                : ": failed to download HLS playlist [")
                                        << HlsMaskedUri(uri.GetText()) << "]. Status [" << status << "], reason ["
                                        << reason << "]. Retry attempt [" << attempt << "]";
        // The old value is kept: the first failure counts as 0 and gets the first delay.
        const uint32_t failures = attempt++;
        // Only 500 to 599 is retried: a 503 is tried again, a 404 is final at once. Failures 0 to
        // 9 each permit a retry and failure 10 does not, so a download sends at most 11 requests.
        // On refusal the delay is left untouched.
        if (failures >= kHlsDownloaderSessionMaximumRetries || status < kHlsDownloaderSessionFirstServerError ||
            status > kHlsDownloaderSessionLastServerError) {
            return false;
        }
        *delay = calculator->CalculateDelay(failures, kHlsDownloaderSessionBaseDelay);
        return true;
    };
    return Download(uri, contentType, std::move(retryDecision), http::EncodingType::None);
}

// Nothing is sent by this call itself; the request starts when the returned observable is
// subscribed to.
std::shared_ptr<HlsDownloaderSession::DownloadObservable> HlsDownloaderSession::Download(
    const system::Uri& uri, HlsContentType contentType, RetryDecision&& retryDecision,
    http::EncodingType encoding) const {
    const std::weak_ptr<const HlsDownloaderSession> weakSelf = shared_from_this();
    const std::shared_ptr<logging::Logger> logger = logger_;
    // Take(1) fixes the id for the whole download. Without it, each later id would make
    // FlatMapLatest drop the running request and start another.
    const auto sessionId = observable::ObservableOperators::MapWithError<boost::optional<std::string>, int,
                                                                         boost::optional<std::string>, std::exception>(
        sessionIdObservable_->Take(1), [](const boost::optional<std::string>& id) { return id; },
        [logger](const std::exception& error) {
            TAVRIN_LOG(logger, Warn) << "Failed while observing sessionId with exception: " << error.what();
            // The download reports errors as ints, so the exception is logged and replaced by a
            // status of its own. The retry decision is not asked, as no request has been made.
            return kSessionIdFailureStatus;
        });
    // Shared by the subscriptions to the returned observable, which therefore count their failures
    // together.
    const auto decision = std::make_shared<RetryDecision>(std::move(retryDecision));
    const std::shared_ptr<const observable::ObservableFactory> factory = observableFactory_;
    return sessionId->FlatMapLatest<DownloadResponse>(
        [weakSelf, uri, contentType, decision, encoding, factory](const boost::optional<std::string>& id) {
            // The lambda runs for each subscription, and the disposable it returns lets the
            // subscriber cancel the request.
            return factory->CreateObservable<DownloadResponse, int>(
                [weakSelf, uri, contentType, decision, encoding,
                 id](const std::shared_ptr<observable::ISubscriber<DownloadResponse, int>>& subscriber)
                    -> std::unique_ptr<disposable::IDisposable> {
                    const auto self = weakSelf.lock();
                    if (!self) {
                        return std::make_unique<disposable::NullDisposable>();
                    }
                    return self->StartRequest(uri, id, contentType, decision, encoding, subscriber);
                });
        });
}

// Runs one request, including its retries, for one subscriber and returns the handle that aborts
// it.
std::unique_ptr<disposable::IDisposable> HlsDownloaderSession::StartRequest(
    const system::Uri& uri, const boost::optional<std::string>& sessionId, HlsContentType contentType,
    const std::shared_ptr<RetryDecision>& retryDecision, http::EncodingType encoding,
    const std::shared_ptr<observable::ISubscriber<DownloadResponse, int>>& subscriber) const {
    std::string url;
    try {
        // Read to refuse what the URI library cannot parse; the text itself is kept, since the library
        // would decode escaped delimiters of the path.
        const Poco::URI validated(uri.GetText());
        url = uri.GetText();
        if (sessionId) {
            const size_t fragment = url.find('#');
            const size_t query = url.find('?');
            // A question mark starts a query only when it comes before the fragment. Without a
            // fragment the position is npos, which is greater than any found position, so the
            // comparison still holds.
            const bool hasQuery = query != std::string::npos && query < fragment;
            // The parameter goes before the fragment, since what follows the # is not part of the
            // query. With the id 7, a.ts?x=1#t becomes a.ts?x=1&sessionId=7#t, and a.ts becomes
            // a.ts?sessionId=7. The id is percent-encoded so that characters such as & in it
            // cannot split the query.
            url.insert(fragment == std::string::npos ? url.size() : fragment,
                       std::string(hasQuery ? "&" : "?") + "sessionId=" + HlsResponseText::PercentEncode(*sessionId));
        }
        url = system::Uri(url).GetWellFormedUri().GetText();
    } catch (const Poco::Exception& error) {
        // A URI that cannot be read fails like an exchange that threw, not inside the subscriber.
        std::chrono::microseconds ignored(0);
        (*retryDecision)(kExchangeExceptionStatus, error.displayText(), &ignored);
        // The retry decision was called for its log line only: its answer and the delay are
        // ignored, because the same text would fail to parse again.
        subscriber->OnError(kExchangeExceptionStatus);
        return std::make_unique<disposable::NullDisposable>();
    }

    const std::shared_ptr<http::HttpSessionCache> cache = sessionCache_;
    const std::weak_ptr<const HlsDownloaderSession> weakSelf = shared_from_this();
    std::shared_ptr<http::ISession> session;
    {
        // The cache is also used by the redirect callback below and by other downloads, so each
        // Get holds this mutex. The lock ends with the block, before the request is built and run.
        std::lock_guard<std::mutex> lock(sessionCacheMutex_);
        session = cache->Get(url);
    }
    const std::shared_ptr<http::HttpRequestBuilder> builder = requestBuilderFactory_->Create();
    builder->WithDispatcher(dispatcher_->GetDispatcher())
        .WithSession(session)
        .WithSessionProvider([weakSelf, cache](const std::string& redirectedUrl) -> std::shared_ptr<http::ISession> {
            // A redirect can lead to another host, for which the first HTTP session does not fit.
            // The callback looks up one for the new address, or returns null when this object is
            // gone.
            const auto self = weakSelf.lock();
            if (!self) {
                return nullptr;
            }
            std::lock_guard<std::mutex> lock(self->sessionCacheMutex_);
            return cache->Get(redirectedUrl);
        })
        .WithUri(url)
        .WithMethod(http::MethodType::GET)
        .WithContentType(HlsContentTypeText(contentType))
        .WithEncoding(encoding)
        .WithKeepAlive(true)
        .WithReadResponseCallback(
            http::ReadResponseCallback([subscriber](const std::shared_ptr<http::IRequest>&, std::istream& body,
                                                    int status, const boost::optional<uint64_t>& contentLength,
                                                    const http::HttpHeaders& headers, const std::string& answered) {
                // The response carries a reference to the body, so a subscriber has to read it
                // before its OnNext returns, as the chunk server does by copying it to disk.
                subscriber->OnNext(DownloadResponse{body, status, contentLength, headers, answered});
            }))
        .WithFailedCallback(http::FailedCallback(
            [subscriber, retryDecision](const std::shared_ptr<http::IRequest>&, int status, const http::HttpHeaders&,
                                        const std::string& reason, std::chrono::microseconds* delay) {
                // The decision also fills in the delay. The subscriber hears of a failure only
                // when no retry follows: answers of 503, 503 and 200 reach it as a single OnNext.
                const bool retry = (*retryDecision)(status, reason, delay);
                if (!retry) {
                    subscriber->OnError(status);
                }
                return retry;
            }))
        .WithCompletedCallback([subscriber](const std::shared_ptr<http::IRequest>&) { subscriber->OnCompleted(); });
    const std::shared_ptr<http::IRequest> request = builder->BuildRequest();
    request->Run();
    // The lambda keeps the request alive as long as the disposable exists. Disposing aborts the
    // request, for instance when a newer playlist replaces a chunk download.
    return disposableFactory_->CreateAllDisposable([request] { request->Abort(); });
}

std::shared_ptr<const HlsChunkDirectory> HlsDownloaderSession::GetChunkDirectory() const {
    // Chunk downloads may ask at the same time; under the lock they get one common directory and
    // do not each create their own.
    std::lock_guard<std::mutex> lock(chunkDirectoryMutex_);
    // A failed creation leaves the member null, so the next call tries again. Callers must be
    // ready for null. The returned reference keeps the directory in place even after the session
    // is gone.
    if (!chunkDirectory_) {
        chunkDirectory_ = HlsChunkDirectory::TryCreateHlsChunkDirectory();
    }
    return chunkDirectory_;
}

void HlsDownloaderSession::Print(std::ostream* stream) const {
    *stream << "HlsDownloaderSession[this=" << static_cast<const void*>(this) << "]";
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
