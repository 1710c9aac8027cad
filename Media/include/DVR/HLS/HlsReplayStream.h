#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "Common/Network/NetworkConnectionType.h"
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

// The replay of a recorded stream over a time window: "primary.m3u8" under the replay base, asked
// with the network type, the round-trip time, the token and the window, then one chunk server per
// rendition. A network-type or round-trip-time source that fails, or ends without a value, fails the
// replay with Failed. Holds itself only weakly in its chains.
class HlsReplayStream final : public IHlsStream, public std::enable_shared_from_this<HlsReplayStream> {
public:
    using NetworkConnectionTypeObservable = observable::IObservable<network::NetworkConnectionType, std::exception>;
    using RoundTripTimeObservable = observable::IObservable<std::chrono::milliseconds, std::exception>;
    using ResponseObservable = observable::IObservable<const HlsDownloaderSession::DownloadResponse*, MediaStatus>;

    HlsReplayStream(const system::Uri& primaryManifestBaseUrl, uint64_t apiVersion, const std::string& clientVersion,
                    const std::string& mirabondToken, const std::vector<std::string>& options,
                    const std::shared_ptr<NetworkConnectionTypeObservable>& networkConnectionTypeObservable,
                    const std::shared_ptr<RoundTripTimeObservable>& roundTripTimeObservable,
                    const std::shared_ptr<const HlsDownloaderSession>& downloaderSession,
                    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                    const std::shared_ptr<logging::Logger>& logger);

    void Print(std::ostream* stream) const override;
    std::shared_ptr<ChunkServersObservable> GetChunkServers(const boost::optional<TimePoint>& start,
                                                            const boost::optional<TimePoint>& end) const override;
    DvrType GetDvrType() const override { return DvrType::vod; }

    // The request URI for a window; exposed for the tests of its query. Throws Poco::SyntaxException
    // for a base that cannot be read.
    system::Uri MakeReplayUri(network::NetworkConnectionType networkType, std::chrono::milliseconds roundTripTime,
                              const TimePoint& start, const TimePoint& end) const;

private:
    std::shared_ptr<ResponseObservable> DownloadManifest(const system::Uri& uri) const;
    std::shared_ptr<observable::IObservable<HlsManifest, MediaStatus>> DownloadVariantManifest(
        const HlsPrimaryManifestEntry& entry) const;
    std::shared_ptr<observable::IObservable<HlsPrimaryManifest, MediaStatus>> ReadPrimaryManifest(
        const HlsDownloaderSession::DownloadResponse& response) const;
    std::vector<std::shared_ptr<IChunkServer>> CreateChunkServers(const HlsPrimaryManifest& manifest) const;

    const system::Uri primaryManifestBaseUrl_;
    const uint64_t apiVersion_;
    const std::string clientVersion_;
    const std::string mirabondToken_;
    const std::vector<std::string> options_;
    const std::shared_ptr<NetworkConnectionTypeObservable> networkConnectionTypeObservable_;
    const std::shared_ptr<RoundTripTimeObservable> roundTripTimeObservable_;
    const std::shared_ptr<const HlsDownloaderSession> downloaderSession_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
};

}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
