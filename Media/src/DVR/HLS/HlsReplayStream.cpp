/*
 * Builds the chunk servers for a replay of a past time range. One network type and one round trip
 * time are combined into a request URI, the primary playlist is downloaded from it and parsed, and
 * each variant in it becomes a chunk server that holds an observable of its own variant playlist.
 * Failures travel down the same chain as a MediaStatus. The callbacks hold the stream weakly and
 * lock it when they run, so a pending request does not keep it alive; the object itself must be
 * owned by a shared_ptr, because shared_from_this is called.
 */
#include "Media/DVR/HLS/HlsReplayStream.h"

#include <atomic>
#include <sstream>
#include <utility>

#include <Poco/Exception.h>
#include <Poco/URI.h>

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/TimeLogging.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "DVR/HLS/HlsMaskedUri.h"
#include "DVR/HLS/HlsResponseText.h"
#include "Media/DVR/HLS/HlsChunkServer.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

// Replay length when the caller gives no end time. GetChunkServers logs it as a literal "1m", so a
// change here needs a change there.
constexpr std::chrono::seconds kHlsReplayStreamDefaultDuration{60};
constexpr int kHlsReplayStreamNotSupportedStatus = 400;

using HlsReplayStreamRequest = std::pair<network::NetworkConnectionType, std::chrono::milliseconds>;

// Maps a download's error status for both the primary and the variant playlists: 400 becomes
// SettingNotSupported, other values become Failed.
MediaStatus HlsReplayStreamStatus(int status) {
    return status == kHlsReplayStreamNotSupportedStatus ? MediaStatus::SettingNotSupported : MediaStatus::Failed;
}

}  // namespace

HlsReplayStream::HlsReplayStream(
    const system::Uri& primaryManifestBaseUrl, uint64_t apiVersion, const std::string& clientVersion,
    const std::string& mirabondToken, const std::vector<std::string>& options,
    const std::shared_ptr<NetworkConnectionTypeObservable>& networkConnectionTypeObservable,
    const std::shared_ptr<RoundTripTimeObservable>& roundTripTimeObservable,
    const std::shared_ptr<const HlsDownloaderSession>& downloaderSession,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : primaryManifestBaseUrl_(primaryManifestBaseUrl),
      apiVersion_(apiVersion),
      clientVersion_(clientVersion),
      mirabondToken_(mirabondToken),
      options_(options),
      networkConnectionTypeObservable_(networkConnectionTypeObservable),
      roundTripTimeObservable_(roundTripTimeObservable),
      downloaderSession_(downloaderSession),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      logger_(logger) {}

// The token is printed as "..." when there is one and as nothing when it is empty, so a log still
// shows whether it was set.
void HlsReplayStream::Print(std::ostream* stream) const {
    *stream << "HlsReplayStream[this=" << static_cast<const void*>(this)
            << ", downloaderSession=" << *downloaderSession_
            << ", primaryManifestBaseUrl=" << primaryManifestBaseUrl_.GetText() << ", apiVersion=" << apiVersion_
            << ", clientVersion=" << clientVersion_ << ", mirabondToken=" << (mirabondToken_.empty() ? "" : "...")
            << ", options=[";
    for (size_t i = 0; i < options_.size(); ++i) {
        *stream << (i == 0 ? "" : ", ") << options_[i];
    }
    *stream << "]]";
}

system::Uri HlsReplayStream::MakeReplayUri(network::NetworkConnectionType networkType,
                                           std::chrono::milliseconds roundTripTime, const TimePoint& start,
                                           const TimePoint& end) const {
    // Resolved as text: the URI library would decode the base's path, and with it an escaped "/" of the
    // application id. Validated first, so that a base it cannot read fails as before.
    const Poco::URI validated(primaryManifestBaseUrl_.GetText());
    const std::string& base = primaryManifestBaseUrl_.GetText();
    // The query and fragment go first, so that a "/" inside them is not taken for the end of the
    // directory below.
    std::string resolved = base.substr(0, base.find_first_of("?#"));
    const size_t authority = resolved.find("://");
    const size_t pathStart = authority == std::string::npos ? 0 : resolved.find('/', authority + 3);
    if (pathStart == std::string::npos) {
        resolved += "/";
    } else {
        // Without a slash, rfind returns npos and npos + 1 wraps to 0, so a relative base such as
        // "name" is erased whole and leaves just the file name.
        resolved.erase(resolved.rfind('/') + 1);
    }
    resolved += "primary.m3u8";
    std::ostringstream type;
    type << networkType;
    std::string joinedOptions;
    for (size_t i = 0; i < options_.size(); ++i) {
        joinedOptions += (i == 0 ? "" : ",") + options_[i];
    }
    // The array's order is the order of the parameters in the query. Values are held raw here and
    // encoded once in the loop below, so they must not be encoded beforehand.
    const std::pair<const char*, std::string> parameters[] = {
        {"apiVersion", std::to_string(apiVersion_)},
        {"clientVersion", clientVersion_},
        {"networkType", type.str()},
        {"httpRoundTripTime", std::to_string(roundTripTime.count())},
        {"mirabondToken", mirabondToken_},
        {"options", joinedOptions},
        {"startTime", logging::TimeLogging::FormatDateTimeInZuluFormat(start)},
        {"endTime", logging::TimeLogging::FormatDateTimeInZuluFormat(end)},
    };
    std::string query;
    for (const auto& [key, value] : parameters) {
        query += (query.empty() ? "" : "&") + HlsResponseText::PercentEncode(key) + "=" +
                 HlsResponseText::PercentEncode(value);
    }
    return system::Uri(resolved + "?" + query);
}

// Assembles the chain from request URI to chunk servers. A missing start time is reported through
// the returned observable as SettingNotSupported, not by an exception.
std::shared_ptr<IHlsStream::ChunkServersObservable> HlsReplayStream::GetChunkServers(
    const boost::optional<TimePoint>& start, const boost::optional<TimePoint>& end) const {
    using ChunkServers = std::vector<std::shared_ptr<IChunkServer>>;
    if (!start) {
        TAVRIN_LOG(logger_, Warn) << *this << ": Cannot create a replay HLS stream without a start time";
        return observable::ObservableOperators::Throw<ChunkServers, MediaStatus>(*observableFactory_,
                                                                                 MediaStatus::SettingNotSupported);
    }
    TimePoint until;
    if (end) {
        until = *end;
    } else {
        // A start of 12:00:00 without an end gives the range 12:00:00 to 12:01:00.
        until = *start + kHlsReplayStreamDefaultDuration;
        std::ostringstream startText;
        logging::TimeLogging::PrintTimePointInZuluFormat(startText, *start);
        TAVRIN_LOG(logger_, Info) << *this << ": No specific end time supplied for replay starting at ["
                                  << startText.str() << "], will pick a default maximum duration of [" << 1 << "m"
                                  << "]";
    }
    // The callbacks can run after this method has returned, so they capture copies of the times
    // and not the caller's optionals.
    const TimePoint from = *start;
    const std::weak_ptr<const HlsReplayStream> weakSelf = shared_from_this();
    // Held separately from the stream, because the steps below still need a factory to return an
    // empty observable once the stream is gone.
    const auto factory = observableFactory_;
    const auto roundTripTime = roundTripTimeObservable_;
    // Take(1) on both sources fixes the request to the first network type and the first round trip
    // time that follows it. Later changes of either do not start another download.
    const auto requests = networkConnectionTypeObservable_->Take(1)->FlatMapLatest<HlsReplayStreamRequest>(
        [roundTripTime](const network::NetworkConnectionType& type) {
            return roundTripTime->Take(1)->Map<HlsReplayStreamRequest>(
                [type](const std::chrono::milliseconds& rtt) { return HlsReplayStreamRequest(type, rtt); });
        });
    // The request URI, or Failed when a source fails, ends without a value, or the base cannot be read.
    const auto uris = factory->CreateObservable<system::Uri, MediaStatus>(
        [requests, weakSelf, from,
         until](const std::shared_ptr<observable::ISubscriber<system::Uri, MediaStatus>>& subscriber) {
            // Shared by the value and completion callbacks below: it tells a normal end from a
            // source that ended without a value, which has to become an error.
            const auto delivered = std::make_shared<std::atomic<bool>>(false);
            return requests->Subscribe(observable::Subscriber<HlsReplayStreamRequest, std::exception>(
                [subscriber, weakSelf, from, until, delivered](const HlsReplayStreamRequest& request) {
                    delivered->store(true);
                    const auto self = weakSelf.lock();
                    if (!self) {
                        // The empty URI is never downloaded: a weak pointer that has expired stays
                        // expired, so the next step fails to lock it too and returns an empty
                        // observable.
                        subscriber->OnNext(system::Uri());
                        return;
                    }
                    // MakeReplayUri throws for a base URL that Poco cannot parse. The exception is
                    // turned into a Failed status here, so that subscribers learn of it through
                    // the observable.
                    try {
                        subscriber->OnNext(self->MakeReplayUri(request.first, request.second, from, until));
                    } catch (const Poco::Exception& error) {
                        TAVRIN_LOG(self->logger_, Warn)
                            << *self << ": Unable to build the replay URI: " << error.displayText();
                        subscriber->OnError(MediaStatus::Failed);
                    }
                },
                [subscriber, weakSelf, delivered] {
                    if (delivered->load()) {
                        subscriber->OnCompleted();
                        return;
                    }
                    // The lock serves just the log line; the error below is sent whether or not
                    // the stream still exists.
                    if (const auto self = weakSelf.lock()) {
                        TAVRIN_LOG(self->logger_, Warn)
                            << *self << ": Network type or HTTP RTT source completed without a value";
                    }
                    subscriber->OnError(MediaStatus::Failed);
                },
                [subscriber, weakSelf](const std::exception& error) {
                    if (const auto self = weakSelf.lock()) {
                        TAVRIN_LOG(self->logger_, Warn)
                            << "Failed to retrieve network type or HTTP RTT. Exception: " << error.what();
                    }
                    subscriber->OnError(MediaStatus::Failed);
                }));
        });
    using Response = const HlsDownloaderSession::DownloadResponse*;
    // Each step locks the stream again, since it may have been destroyed while the previous step
    // was pending. The first two then return an empty observable, and the last one maps to an
    // empty list of servers.
    return uris
        ->FlatMapLatest<Response>([weakSelf, factory](const system::Uri& uri) {
            const auto self = weakSelf.lock();
            if (!self) {
                return observable::ObservableOperators::Empty<Response, MediaStatus>(*factory);
            }
            return self->DownloadManifest(uri);
        })
        ->FlatMapLatest<HlsPrimaryManifest>([weakSelf, factory](Response response) {
            const auto self = weakSelf.lock();
            if (!self) {
                return observable::ObservableOperators::Empty<HlsPrimaryManifest, MediaStatus>(*factory);
            }
            return self->ReadPrimaryManifest(*response);
        })
        ->Map<ChunkServers>([weakSelf](const HlsPrimaryManifest& manifest) {
            const auto self = weakSelf.lock();
            return self ? self->CreateChunkServers(manifest) : ChunkServers();
        });
}

// Passes on a pointer to the response instead of a copy of it. The pointer is borrowed: both users
// copy the body and the URI out of it before they build their own observable, and a new user has
// to do the same.
std::shared_ptr<HlsReplayStream::ResponseObservable> HlsReplayStream::DownloadManifest(const system::Uri& uri) const {
    using Response = const HlsDownloaderSession::DownloadResponse*;
    return observable::ObservableOperators::MapWithError<Response, MediaStatus, HlsDownloaderSession::DownloadResponse,
                                                         int>(
        downloaderSession_->DownloadManifest(uri),
        [](const HlsDownloaderSession::DownloadResponse& response) { return &response; },
        [](const int& status) { return HlsReplayStreamStatus(status); });
}

std::shared_ptr<observable::IObservable<HlsPrimaryManifest, MediaStatus>> HlsReplayStream::ReadPrimaryManifest(
    const HlsDownloaderSession::DownloadResponse& response) const {
    const std::weak_ptr<const HlsReplayStream> weakSelf = shared_from_this();
    // Copied now, because the function below may run when the response no longer exists. The
    // shared pointer lets copies of that function share one text.
    const auto text = std::make_shared<const std::string>(HlsResponseText::ReadBody(response.body));
    // The URI stored in the response, not the one passed to DownloadManifest, is the base against
    // which the variants' relative paths are resolved.
    const system::Uri uri(response.uri);
    const std::shared_ptr<logging::Logger> logger = logger_;
    return observableFactory_->CreateObservable<HlsPrimaryManifest, MediaStatus>(
        [weakSelf, text, uri,
         logger](const std::shared_ptr<observable::ISubscriber<HlsPrimaryManifest, MediaStatus>>& subscriber) {
            // The locked pointer keeps the stream alive through parsing and logging, which prints
            // it.
            const auto self = weakSelf.lock();
            if (self) {
                const auto manifest = HlsPrimaryManifest::TryParse(*text, uri);
                if (manifest) {
                    TAVRIN_LOG(logger, Debug)
                        << *self << ": successfully downloaded and parsed HLS primary manifest from ["
                        << HlsMaskedUri(uri.GetText()) << "]: " << *text;
                    subscriber->OnNext(*manifest);
                } else {
                    TAVRIN_LOG(logger, Warn) << *self << ": unable to parse downloaded HLS primary manifest from ["
                                             << HlsMaskedUri(uri.GetText()) << "]: " << *text;
                    subscriber->OnError(MediaStatus::Failed);
                }
            }
            // Parsing and delivery are finished by the time this returns, so there is nothing left
            // for a disposal to cancel.
            return std::make_unique<disposable::NullDisposable>();
        });
}

// Does for one variant what the primary playlist's steps do: download, copy, parse. The entry is
// passed through to HlsManifest::TryParse, which stores it in the manifest, so a consumer can tell
// which variant the chunks belong to.
std::shared_ptr<observable::IObservable<HlsManifest, MediaStatus>> HlsReplayStream::DownloadVariantManifest(
    const HlsPrimaryManifestEntry& entry) const {
    const std::weak_ptr<const HlsReplayStream> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    const std::shared_ptr<logging::Logger> logger = logger_;
    using Response = const HlsDownloaderSession::DownloadResponse*;
    // The entry is captured by value because the primary manifest it comes from is just a callback
    // argument in GetChunkServers and may be gone when the response arrives.
    return DownloadManifest(entry.uri)->FlatMapLatest<HlsManifest>([weakSelf, factory, logger,
                                                                    entry](Response response) {
        // The response is a borrowed pointer, so its body and URI are copied here, outside the
        // inner function, which captures the copies alone.
        const auto text = std::make_shared<const std::string>(HlsResponseText::ReadBody(response->body));
        const system::Uri uri(response->uri);
        return factory->CreateObservable<HlsManifest, MediaStatus>(
            [weakSelf, text, uri, entry,
             logger](const std::shared_ptr<observable::ISubscriber<HlsManifest, MediaStatus>>& subscriber) {
                const auto self = weakSelf.lock();
                if (self) {
                    // A playlist that TryParse rejects, for example one with a gap in its chunk
                    // indices, ends in Failed for this variant's observable; the other variants
                    // have observables of their own.
                    auto manifest = HlsManifest::TryParse(*text, entry, uri);
                    if (manifest) {
                        TAVRIN_LOG(logger, Debug)
                            << *self << ": successfully downloaded and parsed HLS variant manifest from ["
                            << HlsMaskedUri(uri.GetText()) << "]: " << *text;
                        subscriber->OnNext(*manifest);
                    } else {
                        TAVRIN_LOG(logger, Warn) << *self << ": unable to parse downloaded HLS variant manifest from ["
                                                 << HlsMaskedUri(uri.GetText()) << "]: " << *text;
                        subscriber->OnError(MediaStatus::Failed);
                    }
                }
                return std::make_unique<disposable::NullDisposable>();
            });
    });
}

// Keeps the order of the primary playlist: server i belongs to entry i.
std::vector<std::shared_ptr<IChunkServer>> HlsReplayStream::CreateChunkServers(
    const HlsPrimaryManifest& manifest) const {
    std::vector<std::shared_ptr<IChunkServer>> servers;
    servers.reserve(manifest.entries.size());
    for (const HlsPrimaryManifestEntry& entry : manifest.entries) {
        // The server receives the observable and not a finished manifest. Nothing here subscribes
        // to it, so this method returns without waiting for the variant playlists.
        servers.push_back(std::make_shared<HlsChunkServer>(DownloadVariantManifest(entry), downloaderSession_,
                                                           observableFactory_, logger_));
    }
    return servers;
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
