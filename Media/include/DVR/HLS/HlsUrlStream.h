#pragma once

#include <memory>

#include "Common/System/Uri.h"
#include "Media/DVR/HLS/HlsDownloaderSession.h"
#include "Media/DVR/HLS/HlsManifest.h"
#include "Media/DVR/HLS/HlsPrimaryManifest.h"
#include "Media/DVR/HLS/IHlsStream.h"

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace media {
namespace dvr {
namespace hls {

// The HLS stream of a primary playlist at a URL the application gave: the window is ignored, every
// media playlist is expanded back to chunk index 0, and the DVR type comes from the playlist's name.
class HlsUrlStream final : public IHlsStream, public std::enable_shared_from_this<HlsUrlStream> {
public:
    using ResponseObservable = observable::IObservable<const HlsDownloaderSession::DownloadResponse*, MediaStatus>;

    static std::shared_ptr<HlsUrlStream> CreateHlsUrlStream(
        const system::Uri& primaryManifestUrl, const std::shared_ptr<const HlsDownloaderSession>& downloaderSession,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    std::shared_ptr<ChunkServersObservable> GetChunkServers(const boost::optional<TimePoint>& start,
                                                            const boost::optional<TimePoint>& end) const override;
    // vod for a playlist name beginning with "vod", live for "live" (either case), else live and a report.
    DvrType GetDvrType() const override;

private:
    HlsUrlStream(const system::Uri& primaryManifestUrl,
                 const std::shared_ptr<const HlsDownloaderSession>& downloaderSession,
                 const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                 const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                 const std::shared_ptr<logging::Logger>& logger);

    std::shared_ptr<ResponseObservable> DownloadManifest(const system::Uri& uri) const;
    std::shared_ptr<observable::IObservable<HlsManifest, MediaStatus>> DownloadLayerManifest(
        const HlsPrimaryManifestEntry& entry) const;

    const system::Uri primaryManifestUrl_;
    const std::shared_ptr<const HlsDownloaderSession> downloaderSession_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
