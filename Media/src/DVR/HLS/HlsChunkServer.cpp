/*
 * Serves the chunks of an HLS playlist as files on disk. The constructor turns each manifest of
 * the source into a ChunkServerManifest with a parallel list of chunk URLs and publishes the pair
 * through one behavior subject, from which manifests and chunks are both derived. A chunk request
 * checks its index against the range, downloads the URL through the downloader session, stores the
 * body in that session's directory and emits an HlsChunk. Inside a download, failures are int
 * statuses; they become MediaStatus values at its end.
 */
#include "Media/DVR/HLS/HlsChunkServer.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <string>

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableOperators.h"
#include "DVR/HLS/HlsMaskedUri.h"
#include "Media/DVR/HLS/HlsChunk.h"
#include "Media/DVR/HLS/HlsChunkDirectory.h"
#include "Media/DVR/HLS/HlsDownloaderSession.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace {

constexpr size_t kHlsChunkServerCopyBlockSize = 8192;
// Raised by DownloadChunk itself when the callback declines the retrieval, so that the error
// mapping can tell a skip from a failure and answer Aborted.
constexpr int kHlsChunkServerSkippedStatus = 204;
constexpr int kHlsChunkServerNotFoundStatus = 404;

// Copies the body into a new mkstemp file of the directory. Null, with the file removed, when the
// file cannot be made, written or closed, or the body is shorter or longer than its Content-Length.
std::shared_ptr<const HlsChunk::TemporaryPathHolder> HlsChunkServerStoreBody(
    const std::shared_ptr<const HlsChunkDirectory>& directory, std::istream& body,
    const boost::optional<uint64_t>& contentLength) {
    // The session hands out null when its directory could not be created; this counts as a failure
    // to store the chunk.
    if (!directory) {
        return nullptr;
    }
    const std::string pattern = (directory->GetPath() / "chunk-XXXXXX").string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkstemp creates and opens the file in one step and writes the chosen name back into the
    // buffer.
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        return nullptr;
    }
    // From here on the holder removes the file, also when reading the body throws.
    auto holder =
        std::make_shared<const HlsChunk::TemporaryPathHolder>(boost::filesystem::path(name.data()), directory);
    bool written = true;
    uint64_t total = 0;
    std::array<char, kHlsChunkServerCopyBlockSize> block;
    try {
        // The last, short read sets eofbit and failbit but still reports its bytes through gcount,
        // so they are written before the loop ends. A body of 20000 bytes is read as 8192, 8192
        // and 3616; one of 16384 takes a third read of zero bytes.
        while (written && body) {
            body.read(block.data(), static_cast<std::streamsize>(block.size()));
            const std::streamsize count = body.gcount();
            const char* data = block.data();
            std::streamsize left = count;
            while (left > 0) {
                // A write may accept less than it was given: when 5000 of 8192 bytes go through,
                // the next turn writes the remaining 3192. An interrupted call is repeated with
                // the same data.
                const ssize_t done = ::write(fd, data, static_cast<size_t>(left));
                if (done < 0 && errno == EINTR) {
                    continue;
                }
                // Zero counts as a failure as well, since no progress would repeat this loop
                // without end.
                if (done <= 0) {
                    written = false;
                    break;
                }
                data += done;
                left -= done;
            }
            total += static_cast<uint64_t>(count);
        }
    } catch (...) {
        ::close(fd);
        // The holder owns the path but not the descriptor, which is why the descriptor is closed
        // by hand before the exception goes on.
        throw;
    }
    // The result matters because some file systems report a failed write only on close.
    const bool closed = ::close(fd) == 0;
    // Only bad() is tested, as failbit is also set by an ordinary end of the body. With a
    // Content-Length of 20000 and 19000 bytes read the result is null; without the header the
    // length is not checked. On the null return the holder goes out of scope and takes the partial
    // file with it.
    if (!written || !closed || body.bad() || (contentLength && *contentLength != total)) {
        return nullptr;
    }
    return holder;
}

}  // namespace

HlsChunkServer::HlsChunkServer(const std::shared_ptr<HlsManifestObservable>& manifestSource,
                               const std::shared_ptr<const HlsDownloaderSession>& downloaderSession,
                               const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                               const std::shared_ptr<logging::Logger>& logger)
    : downloaderSession_(downloaderSession),
      observableFactory_(observableFactory),
      logger_(logger),
      subject_(observableFactory->CreateBehaviorSubject<ChunkServerManifestAndChunkUrls, MediaStatus>()) {
    // Durations and URLs are filled in the same loop, so position n in both lists belongs to index
    // chunkIndexRange.first + n. DownloadChunk relies on this to find the URL of an index.
    const auto converted = manifestSource->Map<ChunkServerManifestAndChunkUrls>([](const HlsManifest& manifest) {
        ChunkServerManifestAndChunkUrls result;
        std::vector<std::chrono::microseconds> durations;
        durations.reserve(manifest.entries.size());
        result.chunkUrls.reserve(manifest.entries.size());
        for (const HlsManifestEntry& entry : manifest.entries) {
            durations.push_back(entry.duration);
            result.chunkUrls.push_back(entry.uri);
        }
        const HlsPrimaryManifestEntry& primary = manifest.primaryManifestEntry;
        result.manifest = std::make_shared<const ChunkServerManifest>(
            primary.mediaTypes, manifest.chunkIndexRange, std::move(durations), manifest.startUniversalTime,
            primary.averageBandwidth, primary.frameRate, primary.resolution);
        return result;
    });
    // The callbacks hold the subject weakly: a value that arrives after the server has gone is
    // dropped and does not keep the subject alive.
    const std::weak_ptr<observable::ISubject<ChunkServerManifestAndChunkUrls, MediaStatus>> weakSubject = subject_;
    // Completion and errors are forwarded like values, so a source that ends also ends the
    // observables derived from the subject.
    manifestSubscription_ = converted->Subscribe(observable::Subscriber<ChunkServerManifestAndChunkUrls, MediaStatus>(
        [weakSubject](const ChunkServerManifestAndChunkUrls& value) {
            if (const auto subject = weakSubject.lock()) {
                subject->OnNext(value);
            }
        },
        [weakSubject] {
            if (const auto subject = weakSubject.lock()) {
                subject->OnCompleted();
            }
        },
        [weakSubject](const MediaStatus& status) {
            if (const auto subject = weakSubject.lock()) {
                subject->OnError(status);
            }
        }));
}

HlsChunkServer::~HlsChunkServer() {
    // Released first, while the other members still exist, independently of the order in which
    // they are declared.
    manifestSubscription_.reset();
}

std::shared_ptr<IChunkServer::ManifestObservable> HlsChunkServer::GetManifest() const {
    // Subscribers receive the latest manifest at once, if there has been one, and then each later
    // one.
    return subject_->Map<std::shared_ptr<const ChunkServerManifest>>(
        [](const ChunkServerManifestAndChunkUrls& value) { return value.manifest; });
}

std::shared_ptr<IChunkServer::ChunkObservable> HlsChunkServer::GetChunk(
    uint64_t index, std::function<bool()>&& retrieveChunkWhenReady) const {
    // Needs a server owned by a shared_ptr. The weak reference keeps a pending chunk request from
    // prolonging the server's life.
    const std::weak_ptr<const HlsChunkServer> weakSelf = shared_from_this();
    const auto factory = observableFactory_;
    // The first download takes the callback over; a download restarted by a later playlist finds it
    // empty, which permits the retrieval.
    const RetrieveHolder retrieve = std::make_shared<std::function<bool()>>(std::move(retrieveChunkWhenReady));
    // Each new playlist replaces the download in progress with one that uses its own URL and
    // timing. A request for index 12 under a range of 10..14 starts over when the range becomes
    // 11..15, and ends with DeviceNotFound when it becomes 13..17.
    return subject_->FlatMapLatest<std::shared_ptr<const IChunk>>([weakSelf, index, retrieve, factory](
                                                                      const ChunkServerManifestAndChunkUrls& value) {
        const auto self = weakSelf.lock();
        if (!self) {
            return observable::ObservableOperators::Throw<std::shared_ptr<const IChunk>, MediaStatus>(
                *factory, MediaStatus::Failed);
        }
        const auto& range = value.manifest->chunkIndexRange;
        // Both ends are valid indexes. The lower check also protects DownloadChunk, where
        // subtracting the start of the range from a smaller unsigned index would wrap around to a
        // huge position.
        if (index < range.first || index > range.second) {
            TAVRIN_LOG(self->logger_, Warn) << "Attempting to download non-existent chunk index [" << index
                                            << "] with [" << *self->downloaderSession_ << "]. Valid index range is ["
                                            << range.first << ".." << range.second << "]";
            return observable::ObservableOperators::Throw<std::shared_ptr<const IChunk>, MediaStatus>(
                *factory, MediaStatus::DeviceNotFound);
        }
        return self->DownloadChunk(index, value, retrieve);
    });
}

// Expects an index already checked against the range of this manifest. The values needed later are
// copied into locals, so the callbacks run without access to the server.
std::shared_ptr<IChunkServer::ChunkObservable> HlsChunkServer::DownloadChunk(
    uint64_t index, const ChunkServerManifestAndChunkUrls& manifestAndUrls,
    const RetrieveHolder& retrieveChunkWhenReady) const {
    const std::shared_ptr<const ChunkServerManifest>& manifest = manifestAndUrls.manifest;
    // The URL list starts at zero while indexes start at the range's first: with a range from 103,
    // index 105 is at position 2. The at() call throws if the list is shorter than the range
    // implies.
    const uint64_t position = index - manifest->chunkIndexRange.first;
    const system::Uri url = manifestAndUrls.chunkUrls.at(static_cast<size_t>(position)).ToUri();
    const std::chrono::microseconds duration = manifest->GetChunkDuration(index);
    const std::chrono::microseconds offsetToStart = manifest->GetOffsetToStart(index);
    // Held strongly by the callback below, which needs the session for its chunk directory.
    const std::shared_ptr<const HlsDownloaderSession> session = downloaderSession_;
    const auto factory = observableFactory_;
    const std::shared_ptr<logging::Logger> logger = logger_;

    const auto chunks = downloaderSession_->DownloadChunk(url)->FlatMapLatest<std::shared_ptr<const IChunk>>(
        [url, duration, index, retrieveChunkWhenReady, offsetToStart, manifest, factory, logger,
         session](const HlsDownloaderSession::DownloadResponse& response) {
            std::function<bool()> retrieve;
            // Swapping empties the shared holder before the callback is called, so it is asked at
            // most once for a GetChunk call, however many playlists follow.
            retrieve.swap(*retrieveChunkWhenReady);
            // Asked when the response is there but its body has not been read, so declining spares
            // the copy to disk, not the request itself.
            if (retrieve && !retrieve()) {
                TAVRIN_LOG(logger, Debug) << "Skipping retrieval of HLS chunk [" << HlsMaskedUri(url.GetText())
                                          << "] because retrieveChunkWhenReady returned false";
                // The body is left unread; in the failed state, further reads from the stream
                // yield nothing.
                response.body.setstate(std::ios::failbit);
                return observable::ObservableOperators::Throw<std::shared_ptr<const IChunk>, int>(
                    *factory, kHlsChunkServerSkippedStatus);
            }
            // The response only refers to the stream of the HTTP callback, so the body is copied
            // here, before the callback returns.
            const auto holder =
                HlsChunkServerStoreBody(session->GetChunkDirectory(), response.body, response.contentLength);
            if (!holder) {
                TAVRIN_LOG(logger, Warn) << "Unable to store HLS chunk [" << HlsMaskedUri(url.GetText()) << "] whole";
                return observable::ObservableOperators::Throw<std::shared_ptr<const IChunk>, int>(
                    *factory, HlsDownloaderSession::kUnknownFailureStatus);
            }
            TAVRIN_LOG(logger, Debug) << "Downloaded HLS chunk [" << HlsMaskedUri(url.GetText()) << "] to disk at ["
                                      << holder->GetPath() << "]";
            // The chunk keeps the holder, and with it the file, after this callback has ended.
            return observable::ObservableOperators::Just<std::shared_ptr<const IChunk>, int>(
                *factory, std::make_shared<const HlsChunk>(holder, duration, index, offsetToStart, manifest));
        });
    // Chunks pass unchanged; only the error type is converted, from the session's int to the
    // MediaStatus that IChunkServer uses.
    return observable::ObservableOperators::MapWithError<std::shared_ptr<const IChunk>, MediaStatus,
                                                         std::shared_ptr<const IChunk>, int>(
        chunks, [](const std::shared_ptr<const IChunk>& chunk) { return chunk; },
        [logger, url](const int& status) {
            TAVRIN_LOG(logger, Info) << "Failed to download HLS chunk [" << HlsMaskedUri(url.GetText()) << "]. Status ["
                                     << status << "]";
            // A chunk the server does not have gives the same status as an index outside the
            // range. Statuses without a case of their own, such as 503, end as Failed.
            if (status == kHlsChunkServerNotFoundStatus) {
                return MediaStatus::DeviceNotFound;
            }
            if (status == kHlsChunkServerSkippedStatus) {
                return MediaStatus::Aborted;
            }
            return MediaStatus::Failed;
        });
}

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
