/*
 * Downloads a primary playlist, parses it and makes one chunk server per entry, each fed by the
 * download of its own layer playlist. Both levels go through DownloadManifest, which turns the
 * session's integer errors into MediaStatus, then copy the body to a string and parse it inside a
 * new observable that can answer with a value or an error. The callbacks hold the stream weakly,
 * so they do not keep it alive, and they lock it before they use its members. The DVR type needs
 * no download, as it is read from the URL's file name.
 */
#include "Media/DVR/HLS/HlsUrlStream.h"

#include <cctype>

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "Common/System/Checks.h"
#include "DVR/HLS/HlsResponseText.h"
#include "Media/DVR/HLS/HlsChunkServer.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

constexpr int kHlsUrlStreamNotSupportedStatus = 400;
// Applies to layer playlists that parsed well, in the debug log. The primary playlist and
// playlists that fail are logged whole.
constexpr size_t kHlsUrlStreamLoggedPlaylistLength = 400;

bool HlsUrlStreamStartsWithIgnoringCase(const std::string& text, const std::string& word) {
    if (text.size() < word.size()) {
        return false;
    }
    // The length check above keeps text[i] in range. The casts are needed because toupper is
    // undefined for negative values other than EOF, which a plain char can hold for bytes above
    // 127.
    for (size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(text[i])) != std::toupper(static_cast<unsigned char>(word[i]))) {
            return false;
        }
    }
    return true;
}

}  // namespace

HlsUrlStream::HlsUrlStream(const system::Uri& primaryManifestUrl,
                           const std::shared_ptr<const HlsDownloaderSession>& downloaderSession,
                           const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                           const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                           const std::shared_ptr<logging::Logger>& logger)
    : primaryManifestUrl_(primaryManifestUrl),
      downloaderSession_(downloaderSession),
      observableFactory_(observableFactory),
      disposableFactory_(disposableFactory),
      logger_(logger) {}

// GetChunkServers and DownloadLayerManifest call shared_from_this, which needs a shared pointer
// that already owns the stream, so the object is handed to one as soon as it is built.
std::shared_ptr<HlsUrlStream> HlsUrlStream::CreateHlsUrlStream(
    const system::Uri& primaryManifestUrl, const std::shared_ptr<const HlsDownloaderSession>& downloaderSession,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    return std::shared_ptr<HlsUrlStream>(
        new HlsUrlStream(primaryManifestUrl, downloaderSession, observableFactory, disposableFactory, logger));
}

void HlsUrlStream::Print(std::ostream* stream) const {
    *stream << "HlsUrlStream[this=" << static_cast<const void*>(this)
            << ", primaryManifestUrl=" << primaryManifestUrl_.GetText() << ", downloaderSession=" << *downloaderSession_
            << "]";
}

// Only the start of the file name counts, in either case: "VOD_7.m3u8" is vod and "live.m3u8" is
// live. A name such as "my-vod.m3u8" matches neither word and reaches the assertion, with live as
// the result when execution goes on.
DvrType HlsUrlStream::GetDvrType() const {
    const std::string name = primaryManifestUrl_.GetFileName();
    if (HlsUrlStreamStartsWithIgnoringCase(name, "vod")) {
        return DvrType::vod;
    }
    if (HlsUrlStreamStartsWithIgnoringCase(name, "live")) {
        return DvrType::live;
    }
    TAVRIN_DEBUG_ASSERT(false, "Unable to determine DVR type from manifest name [" << name << "]. Will assume live");
    return DvrType::live;
}

// The mapped value is a pointer to the response that the session delivers, not a copy, so it must
// not be kept beyond the callback that receives it. Both callers read the body and the URI right
// there and capture only those.
std::shared_ptr<HlsUrlStream::ResponseObservable> HlsUrlStream::DownloadManifest(const system::Uri& uri) const {
    using Response = const HlsDownloaderSession::DownloadResponse*;
    return observable::ObservableOperators::MapWithError<Response, MediaStatus, HlsDownloaderSession::DownloadResponse,
                                                         int>(
        downloaderSession_->DownloadManifest(uri),
        [](const HlsDownloaderSession::DownloadResponse& response) { return &response; },
        [](const int& status) {
            // Status 400 gives the same result as a playlist that cannot be parsed. Any other
            // status, 404 or 500 for example, becomes Failed.
            return status == kHlsUrlStreamNotSupportedStatus ? MediaStatus::SettingNotSupported : MediaStatus::Failed;
        });
}

// The two time points are unnamed and have no influence on the result: the servers follow from the
// primary playlist alone.
std::shared_ptr<IHlsStream::ChunkServersObservable> HlsUrlStream::GetChunkServers(
    const boost::optional<TimePoint>&, const boost::optional<TimePoint>&) const {
    using ChunkServers = std::vector<std::shared_ptr<IChunkServer>>;
    using Response = const HlsDownloaderSession::DownloadResponse*;
    const std::weak_ptr<const HlsUrlStream> weakSelf = shared_from_this();
    // Held apart from the stream, because the callback still needs the factory to build an empty
    // observable when the stream is gone.
    const auto factory = observableFactory_;
    return DownloadManifest(primaryManifestUrl_)
        ->FlatMapLatest<HlsPrimaryManifest>([weakSelf, factory](Response response) {
            if (!weakSelf.lock()) {
                return observable::ObservableOperators::Empty<HlsPrimaryManifest, MediaStatus>(*factory);
            }
            // Read now, while the response pointer is valid, since the lambda below runs on
            // subscription. It sits behind a shared pointer, so copies of the lambda share one
            // text.
            const auto text = std::make_shared<const std::string>(HlsResponseText::ReadBody(response->body));
            const system::Uri uri(response->uri);
            return factory->CreateObservable<HlsPrimaryManifest, MediaStatus>(
                [weakSelf, text,
                 uri](const std::shared_ptr<observable::ISubscriber<HlsPrimaryManifest, MediaStatus>>& subscriber) {
                    // Locked again because the stream can go away between the callback above and
                    // this subscription; the strong pointer then keeps it alive through parsing
                    // and logging.
                    const auto self = weakSelf.lock();
                    if (self) {
                        const auto manifest = HlsPrimaryManifest::TryParse(*text, uri);
                        if (manifest) {
                            TAVRIN_LOG(self->logger_, Debug)
                                << *self << ": successfully downloaded and parsed HLS primary manifest from ["
                                << uri.GetText() << "]: " << *text;
                            subscriber->OnNext(*manifest);
                        } else {
                            TAVRIN_LOG(self->logger_, Warn)
                                << *self << ": unable to parse downloaded HLS primary manifest from [" << uri.GetText()
                                << "]: " << *text;
                            // A body that arrived but does not parse is an error of its own,
                            // reported with the status that DownloadManifest gives for 400, not
                            // with Failed.
                            subscriber->OnError(MediaStatus::SettingNotSupported);
                        }
                    }
                    return std::make_unique<disposable::NullDisposable>();
                });
        })
        ->Map<ChunkServers>([weakSelf](const HlsPrimaryManifest& manifest) {
            ChunkServers servers;
            const auto self = weakSelf.lock();
            // The mapping has to return some value, so a stream that is gone gives an empty list,
            // as does a playlist without entries.
            if (!self) {
                return servers;
            }
            servers.reserve(manifest.entries.size());
            for (const HlsPrimaryManifestEntry& entry : manifest.entries) {
                // The server gets the observable of its layer playlist, not a parsed one, so the
                // list can be returned before any layer playlist has been parsed. Servers keep the
                // order of the entries.
                servers.push_back(std::make_shared<HlsChunkServer>(self->DownloadLayerManifest(entry),
                                                                   self->downloaderSession_, self->observableFactory_,
                                                                   self->logger_));
            }
            return servers;
        });
}

// Follows the same steps as the primary playlist, for one entry, with an expansion after the
// parse. The entry is captured by value, because the reference points into the manifest that the
// caller is looping over and would dangle once the callbacks run later.
std::shared_ptr<observable::IObservable<HlsManifest, MediaStatus>> HlsUrlStream::DownloadLayerManifest(
    const HlsPrimaryManifestEntry& entry) const {
    using Response = const HlsDownloaderSession::DownloadResponse*;
    const std::weak_ptr<const HlsUrlStream> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    return DownloadManifest(entry.uri)->FlatMapLatest<HlsManifest>([weakSelf, factory, entry](Response response) {
        // Needs no lock: reading uses only the response, and the factory is captured on its own.
        // The stream is first locked on subscription.
        const auto text = std::make_shared<const std::string>(HlsResponseText::ReadBody(response->body));
        // The parser and the log get the URI that the response carries, not entry.uri.
        const system::Uri uri(response->uri);
        return factory->CreateObservable<HlsManifest, MediaStatus>(
            [weakSelf, text, uri,
             entry](const std::shared_ptr<observable::ISubscriber<HlsManifest, MediaStatus>>& subscriber) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return std::make_unique<disposable::NullDisposable>();
                }
                auto manifest = HlsManifest::TryParse(*text, entry, uri);
                if (!manifest) {
                    TAVRIN_LOG(self->logger_, Warn) << *self << ": unable to parse downloaded HLS manifest from ["
                                                    << uri.GetText() << "]: " << *text;
                    subscriber->OnError(MediaStatus::SettingNotSupported);
                    return std::make_unique<disposable::NullDisposable>();
                }
                // A playlist that parses can still fail to expand to index 0. Subscribers receive
                // only the expanded manifest, and both failures end in SettingNotSupported, so
                // they cannot tell one from the other.
                auto expanded = manifest->TryExpandToFirstIndex(0);
                if (!expanded) {
                    TAVRIN_DEBUG_ASSERT(false, *self << ": expansion of manifest [" << uri.GetText()
                                                     << "] failed. Full contents: " << *text);
                    subscriber->OnError(MediaStatus::SettingNotSupported);
                    return std::make_unique<disposable::NullDisposable>();
                }
                // A text of 400 bytes is logged whole; one of 401 is cut to its first 400 and gets
                // "..." at the end.
                TAVRIN_LOG(self->logger_, Debug)
                    << *self << ": successfully downloaded and parsed HLS manifest from [" << uri.GetText() << "]: "
                    << (text->size() > kHlsUrlStreamLoggedPlaylistLength
                            ? text->substr(0, kHlsUrlStreamLoggedPlaylistLength) + "..."
                            : *text);
                subscriber->OnNext(*expanded);
                return std::make_unique<disposable::NullDisposable>();
            });
    });
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
