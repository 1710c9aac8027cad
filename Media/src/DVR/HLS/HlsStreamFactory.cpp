/*
 * Builds two kinds of HLS stream, one from a playlist URL and one for a replay request against a
 * backend, and gives each a downloader session made for it. Both go through
 * CreateDownloaderSession, which starts a dispatcher before handing it to the session. The URL
 * stream has no source of session ids, while the replay stream passes on the one it was given.
 */
#include "Media/DVR/HLS/HlsStreamFactory.h"

#include "Common/Threading/IDispatcherFactory.h"
#include "DVR/HLS/HlsResponseText.h"
#include "Media/DVR/HLS/HlsDownloaderSession.h"
#include "Media/DVR/HLS/HlsReplayStream.h"
#include "Media/DVR/HLS/HlsUrlStream.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

constexpr size_t kHlsStreamFactoryWorkerThreads = 8;

}  // namespace

std::shared_ptr<HlsDownloaderSession> HlsStreamFactory::CreateDownloaderSession(
    const std::shared_ptr<observable::IObservable<std::string, std::exception>>& sessionIdObservable) const {
    const std::shared_ptr<threading::IDispatcherWithControls<threading::IDispatcher>> dispatcher =
        dispatcherFactory_->CreateMultiThreadedDispatcher(kHlsStreamFactoryWorkerThreads, false);
    dispatcher->Start();
    // A null observable leaves the optional unset, so the session is told that there is no id
    // source instead of getting a set optional that holds a null pointer.
    boost::optional<std::shared_ptr<HlsDownloaderSession::SessionIdObservable>> sessionId;
    if (sessionIdObservable) {
        sessionId = sessionIdObservable;
    }
    return HlsDownloaderSession::CreateHlsDownloaderSession(
        dispatcher, backoffDelayCalculatorFactory_, httpRequestBuilderFactory_, httpSessionBuilderFactory_,
        httpSessionCacheBuilderFactory_, observableFactory_, disposableFactory_, logger_, sessionId);
}

std::shared_ptr<const IHlsStream> HlsStreamFactory::CreateHlsUrlStream(const std::string& playlistUrl) const {
    return HlsUrlStream::CreateHlsUrlStream(system::Uri(playlistUrl), CreateDownloaderSession(nullptr),
                                            observableFactory_, disposableFactory_, logger_);
}

std::shared_ptr<const IHlsStream> HlsStreamFactory::CreateHlsReplayStream(
    const system::Uri& backendUri, const std::string& applicationId, uint64_t apiVersion,
    const std::string& clientVersion, const std::string& mirabondToken, const std::vector<std::string>& options,
    const std::shared_ptr<observable::IObservable<std::chrono::milliseconds, std::exception>>& roundTripTimeObservable,
    const std::shared_ptr<observable::IObservable<network::NetworkConnectionType, std::exception>>&
        networkConnectionTypeObservable,
    const std::shared_ptr<observable::IObservable<std::string, std::exception>>& sessionIdObservable) const {
    // The id comes from a token: encoded as one segment, it cannot add segments, a query or a fragment.
    const std::string base = backendUri.GetWellFormedUri().GetText() + "/kovra/" +
                             HlsResponseText::PercentEncode(applicationId) + "/stream/replay/";
    // An id of "a/b" gives a base that ends in "/kovra/a%2Fb/stream/replay/". "%" is encoded too,
    // so an id must come in unencoded: "a%2Fb" would turn into "a%252Fb".
    return std::make_shared<HlsReplayStream>(system::Uri(base), apiVersion, clientVersion, mirabondToken, options,
                                             networkConnectionTypeObservable, roundTripTimeObservable,
                                             CreateDownloaderSession(sessionIdObservable), observableFactory_,
                                             disposableFactory_, logger_);
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
