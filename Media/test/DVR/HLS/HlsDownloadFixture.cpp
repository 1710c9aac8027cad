/*
 * Builds the environment that the HLS download tests run in: downloader sessions wired to the
 * fixture's services, media rendered by ffmpeg into the served directory, and checks on the
 * server's access log. A test places content under the server's root, subscribes to a download
 * from CreateSession, then asks the log which requests arrived. The log checks poll because nginx
 * writes its lines independently of the client.
 */
#include "HlsDownloadFixture.h"

#include <boost/algorithm/string/predicate.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/WaitUntil.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace test {

// The initialisers read other members, so the declaration order in the class matters: services_
// and server_ come first, then sslContext_, which needs the server's authority file, and
// utilities_ comes before observableFactory_.
HlsDownloadFixture::HlsDownloadFixture()
    : sslContext_(os::PlatformServices::CreateSslContext(server_.GetAuthorityFile())),
      sessionBuilderFactory_(
          std::make_shared<const http::HttpSessionBuilderFactory>(sslContext_, services_.futureFactory)),
      utilities_(std::make_shared<const observable::ObservableUtilities>(services_.disposableFactory)),
      observableFactory_(
          std::make_shared<const observable::ObservableFactory>(utilities_, services_.disposableFactory)),
      backoff_(std::make_shared<const network::BackoffDelayCalculatorFactory>(
          std::make_shared<random::RandomNumberGeneratorFactory>())) {}

std::shared_ptr<HlsDownloaderSession> HlsDownloadFixture::CreateSession(
    const boost::optional<std::shared_ptr<HlsDownloaderSession::SessionIdObservable>>& sessionId) {
    // Each session gets a dispatcher of its own, and the fixture keeps no reference to it or to
    // the session. The timers, back-off and session builder factory are shared between sessions,
    // so advancing timers_ affects all of them.
    const auto dispatcher = services_.concurrentDispatcherFactory->CreateMultiThreadedDispatcher(8, false);
    dispatcher->Start();
    return HlsDownloaderSession::CreateHlsDownloaderSession(
        dispatcher, backoff_,
        std::make_shared<const HlsTestRequestBuilders>(timers_, sessionBuilderFactory_, sslContext_),
        sessionBuilderFactory_,
        std::make_shared<const generic::TrivialFactory<http::HttpSessionCacheBuilder, http::HttpSessionCacheBuilder,
                                                       meta::TypeList<>, meta::TypeList<>>>(),
        observableFactory_, services_.disposableFactory, logger_, sessionId);
}

void HlsDownloadFixture::WriteRenditions(const std::string& dir) {
    const std::string root = server_.GetRoot() + dir;
    std::filesystem::create_directories(root);
    for (const auto& [name, size] : {std::make_pair(std::string("x-hd"), std::string("320x240")),
                                     std::make_pair(std::string("x-sd"), std::string("160x120"))}) {
        // Both sources are endless, so "-t 6" bounds the output. A key frame every 25 frames at 25
        // frames per second gives one each second, which lets ffmpeg cut at exactly 2 s: 50 frames
        // a chunk, numbered 000 to 002. List size 0 keeps all chunks in the playlist, and
        // program_date_time adds the start time without which HlsManifest rejects a playlist.
        const auto result = tavrin::test::ExternalProcess::Run({"ffmpeg",
                                                                "-hide_banner",
                                                                "-loglevel",
                                                                "error",
                                                                "-y",
                                                                "-f",
                                                                "lavfi",
                                                                "-i",
                                                                "testsrc=size=" + size + ":rate=25",
                                                                "-f",
                                                                "lavfi",
                                                                "-i",
                                                                "sine=frequency=440",
                                                                "-t",
                                                                "6",
                                                                "-c:v",
                                                                "libx264",
                                                                "-preset",
                                                                "ultrafast",
                                                                "-g",
                                                                "25",
                                                                "-c:a",
                                                                "aac",
                                                                "-f",
                                                                "hls",
                                                                "-hls_time",
                                                                "2",
                                                                "-hls_list_size",
                                                                "0",
                                                                "-hls_flags",
                                                                "program_date_time",
                                                                "-hls_segment_filename",
                                                                root + "/" + name + "_%03d.ts",
                                                                root + "/" + name + ".m3u8"});
        // A fatal assertion leaves only this helper, so a calling test goes on unless it checks
        // for the failure itself.
        ASSERT_EQ(result.exitCode, 0) << result.errors;
    }
}

std::string HlsDownloadFixture::ReadServedFile(const std::string& path) const {
    // Binary mode keeps chunk bytes unchanged. A file that can't be opened gives an empty string,
    // not an error.
    std::ifstream file(server_.GetRoot() + path, std::ios::binary);
    std::ostringstream contents;
    contents << file.rdbuf();
    return contents.str();
}

size_t HlsDownloadFixture::CountExchanges(const std::string& path) const {
    size_t count = 0;
    for (const std::string& line : server_.AccessLog()) {
        // The URI follows the first space: in "200 /w/a.m3u8?sessionId=late ..." the space is at 3
        // and the comparison starts at 4. Being a prefix match, "/w/" counts that line too.
        const size_t uri = line.find(' ');
        if (uri != std::string::npos && boost::algorithm::starts_with(line.substr(uri + 1), path)) {
            ++count;
        }
    }
    return count;
}

bool HlsDownloadFixture::ExchangesReach(const std::string& path, size_t count) const {
    // The wait's result is dropped because the recount decides: too few after the timeout and too
    // many both give false.
    tavrin::test::WaitUntil([&] { return CountExchanges(path) >= count; });
    return CountExchanges(path) == count;
}

bool HlsDownloadFixture::AccessLogReaches(const std::string& line) const {
    return tavrin::test::WaitUntil([&] {
        const auto log = server_.AccessLog();
        return std::find(log.begin(), log.end(), line) != log.end();
    });
}

}  // namespace test
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
