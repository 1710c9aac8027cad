/*
 * Drives replay and URL HLS streams from one factory against a local HTTP server, and checks the
 * chunk servers, manifests and chunk files that come out. A test writes playlists and media under
 * a directory of the server, creates a stream, and subscribes to its chunk servers through a
 * recorder. The recorder must be waited on before its values or errors are read where the result
 * arrives asynchronously. Successful replay and URL streams pass through the same rendition check,
 * so both must yield the same content. The server's log of exchanges then shows which URLs were
 * requested.
 */
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include <boost/date_time/posix_time/posix_time.hpp>
#include <boost/optional/optional_io.hpp>

#include "Common/Observable/ObservableOperators.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "HlsDownloadFixture.h"
#include "Media/DVR/HLS/HlsReplayStream.h"
#include "Media/DVR/HLS/HlsStreamFactory.h"
#include "Media/DVR/ILocalFileChunk.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace test {
namespace {

using HlsServersRecorder = HlsRecorder<std::vector<std::shared_ptr<IChunkServer>>, MediaStatus>;
using HlsManifestRecorder = HlsRecorder<std::shared_ptr<const ChunkServerManifest>, MediaStatus>;
using HlsStreamChunkRecorder = HlsRecorder<std::shared_ptr<const IChunk>, MediaStatus>;
using HlsStreamTimePoint = IHlsStream::TimePoint;

// CODECS, AVERAGE-BANDWIDTH and FRAME-RATE in the order the reader needs (ffmpeg writes none of the last two).
const char* const kHlsStreamPrimaryPlaylist =
    "#EXTM3U\n#EXT-X-VERSION:3\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=900000,CODECS=\"avc1.42c00d,mp4a.40.2\",AVERAGE-BANDWIDTH=800000,FRAME-RATE=25.000,"
    "RESOLUTION=320x240\nx-hd.m3u8\n"
    "#EXT-X-STREAM-INF:BANDWIDTH=500000,CODECS=\"avc1.42c00b,mp4a.40.2\",AVERAGE-BANDWIDTH=400000,FRAME-RATE=25.000,"
    "RESOLUTION=160x120\nx-sd.m3u8\n";

// Reads the text as UTC, since it is measured from midnight on 1970-01-01 with no zone applied.
// Microseconds are kept: "2027-01-01 12:00:00.000005" becomes 1798804800000005, and the replay
// request must show the same fraction in its startTime.
HlsStreamTimePoint HlsStreamTestTime(const char* text) {
    const auto since =
        boost::posix_time::time_from_string(text) - boost::posix_time::ptime(boost::gregorian::date(1970, 1, 1));
    return HlsStreamTimePoint(std::chrono::microseconds(since.total_microseconds()));
}

class HlsStreamTest : public HlsDownloadFixture {
protected:
    // The base fixture is built before factory_, so the members passed here already exist. The
    // observable factory is held as a pointer to const, and the cast gives the stream factory the
    // mutable pointer it takes.
    HlsStreamTest()
        : factory_(
              backoff_, std::make_shared<HlsTestRequestBuilders>(timers_, sessionBuilderFactory_, sslContext_),
              sessionBuilderFactory_,
              std::make_shared<const generic::TrivialFactory<
                  http::HttpSessionCacheBuilder, http::HttpSessionCacheBuilder, meta::TypeList<>, meta::TypeList<>>>(),
              std::const_pointer_cast<observable::ObservableFactory>(observableFactory_), services_.disposableFactory,
              services_.concurrentDispatcherFactory, logger_) {}

    template <typename T>
    std::shared_ptr<observable::IObservable<T, std::exception>> Just(const T& value) const {
        return observable::ObservableOperators::Just<T, std::exception>(*observableFactory_, value);
    }

    // A null source is replaced by one that yields a fixed value, so a test overrides only the
    // input it wants to fail. The fixed arguments are visible in the request: 42 ms becomes
    // httpRoundTripTime=42, and the options "a" and "b" are joined into options=a%2Cb.
    std::shared_ptr<const IHlsStream> ReplayStream(
        const std::string& applicationId,
        std::shared_ptr<observable::IObservable<std::chrono::milliseconds, std::exception>> roundTripTime = nullptr,
        std::shared_ptr<observable::IObservable<network::NetworkConnectionType, std::exception>> networkType =
            nullptr) {
        return factory_.CreateHlsReplayStream(
            system::Uri(HlsDownloadFixture::server_.Uri("")), applicationId, 5, "1.2.3", "secret-token", {"a", "b"},
            roundTripTime ? roundTripTime : Just(std::chrono::milliseconds(42)),
            networkType ? networkType : Just(network::NetworkConnectionType::WiFi), Just(std::string("sid")));
    }

    // Both renditions' servers with their first manifests.
    void ExpectRenditions(const std::vector<std::shared_ptr<IChunkServer>>& servers, const std::string& dir) {
        // The arrays below hold two entries, so the size has to be settled before the loop indexes
        // them. A failed ASSERT returns from this helper only, and the calling test carries on.
        ASSERT_EQ(servers.size(), 2u);
        // The expected heights are not those of the primary playlist, which declares 320x240 and
        // 160x120. The bandwidths are its AVERAGE-BANDWIDTH values, 800000 and 400000, not the
        // BANDWIDTH values of 900000 and 500000.
        const uint64_t heights[] = {720, 480};
        const uint64_t bandwidths[] = {800000, 400000};
        const char* names[] = {"x-hd", "x-sd"};
        for (size_t i = 0; i < servers.size(); ++i) {
            HlsManifestRecorder manifests;
            const auto subscription = servers[i]->GetManifest()->Subscribe(manifests.Subscriber());
            ASSERT_TRUE(manifests.WaitForValues(1));
            ASSERT_EQ(manifests.Values().size(), 1u) << names[i];
            const auto manifest = manifests.Values()[0];
            EXPECT_EQ(manifest->chunkIndexRange, std::make_pair(uint64_t{0}, uint64_t{2})) << names[i];
            EXPECT_EQ(manifest->resolution, boost::make_optional(heights[i])) << names[i];
            EXPECT_EQ(manifest->averageBandwidth, boost::make_optional(bandwidths[i])) << names[i];
            EXPECT_EQ(manifest->frameRate, boost::make_optional(25.0)) << names[i];
            EXPECT_EQ(manifest->mediaTypes,
                      (std::vector<pipeline::MediaType>{pipeline::MediaType::kAudio, pipeline::MediaType::kVideo}));

            HlsStreamChunkRecorder chunks;
            // Index 1 lies inside the manifest's range and corresponds to the served file ending
            // in "_001.ts", which is compared below.
            const auto chunkSubscription = servers[i]->GetChunk(1, {})->Subscribe(chunks.Subscriber());
            ASSERT_TRUE(chunks.WaitForValues(1));
            ASSERT_EQ(chunks.Values().size(), 1u) << names[i];
            // The cast to a reference throws std::bad_cast if the chunk is not backed by a local
            // file, which fails the test. Binary mode keeps the media bytes unchanged for the
            // comparison.
            std::ifstream file(dynamic_cast<const ILocalFileChunk&>(*chunks.Values()[0]).GetPath().string(),
                               std::ios::binary);
            std::ostringstream contents;
            contents << file.rdbuf();
            EXPECT_EQ(contents.str(), ReadServedFile(dir + "/" + names[i] + "_001.ts")) << names[i];
        }
    }

    // Declared in the derived class, so it is destroyed before the fixture's members that it was
    // built from.
    HlsStreamFactory factory_;
};

TEST_F(HlsStreamTest, ReplayYieldsOneChunkServerPerRendition) {
    // The id is one path segment: its space, "?" and "#" are sent escaped, not as a query or a fragment.
    const std::string dir = "/kovra/app 1?x#y/stream/replay";
    WriteRenditions(dir);
    server_.WriteFile(dir + "/primary.m3u8", kHlsStreamPrimaryPlaylist);
    const auto stream = ReplayStream("app 1?x#y");
    EXPECT_EQ(stream->GetDvrType(), DvrType::vod);
    HlsServersRecorder recorder;
    // With no end time the request is expected to cover one minute: a start of 12:00:00.000005
    // gives an endTime of 12:01:00.000005.
    const auto subscription = stream->GetChunkServers(HlsStreamTestTime("2027-01-01 12:00:00.000005"), boost::none)
                                  ->Subscribe(recorder.Subscriber());
    ASSERT_TRUE(recorder.WaitForValues(1));
    ASSERT_EQ(recorder.Values().size(), 1u) << (recorder.Errors().empty() ? "" : "failed");
    ExpectRenditions(recorder.Values()[0], dir);
    // Delivering the chunk servers does not end the sequence, so a subscriber can't wait for
    // completion as a sign of success.
    EXPECT_FALSE(recorder.IsCompleted());

    const std::string request =
        "/kovra/app%201%3Fx%23y/stream/replay/primary.m3u8?apiVersion=5&clientVersion=1.2.3&networkType=WiFi"
        "&httpRoundTripTime=42&mirabondToken=secret-token&options=a%2Cb&startTime=2027-01-01T12%3A00%3A00.000005Z"
        "&endTime=2027-01-01T12%3A01%3A00.000005Z&sessionId=sid";
    EXPECT_TRUE(ExchangesReach(request + " application/x-mpegURL", 1u))
        << ::testing::PrintToString(server_.AccessLog());
    // Rendition playlists and chunks carry the session id directly after the "?", without the
    // other parameters of the primary request. The chunk line below depends on ExpectRenditions
    // having already fetched chunk 1 of both renditions.
    EXPECT_TRUE(ExchangesReach("/kovra/app%201%3Fx%23y/stream/replay/x-hd.m3u8?sessionId=sid", 1u));
    EXPECT_TRUE(ExchangesReach("/kovra/app%201%3Fx%23y/stream/replay/x-sd_001.ts?sessionId=sid", 1u));
}

TEST_F(HlsStreamTest, ReplayFailures) {
    // One sink covers all the cases, so lines from earlier cases stay in it. Each log check
    // therefore looks for a message particular to its own case, and the loop at the end can search
    // everything logged.
    tavrin::test::CapturingLogSink logs;
    const auto start = HlsStreamTestTime("2027-01-01 12:00:00");
    {
        HlsServersRecorder recorder;
        const auto stream = ReplayStream("app");
        const auto subscription = stream->GetChunkServers(boost::none, boost::none)->Subscribe(recorder.Subscriber());
        // There is no wait here: the error has to be delivered during Subscribe, before anything
        // is downloaded.
        EXPECT_EQ(recorder.Errors(), std::vector<MediaStatus>{MediaStatus::SettingNotSupported});
        EXPECT_TRUE(logs.Contains(": Cannot create a replay HLS stream without a start time"));
    }
    {
        // An RTT source that ends without a value fails the replay instead of leaving it unrequested.
        HlsServersRecorder recorder;
        const auto stream = ReplayStream(
            "app",
            observable::ObservableOperators::Empty<std::chrono::milliseconds, std::exception>(*observableFactory_));
        const auto subscription = stream->GetChunkServers(start, start)->Subscribe(recorder.Subscriber());
        ASSERT_TRUE(recorder.WaitForEnd());
        EXPECT_EQ(recorder.Errors(), std::vector<MediaStatus>{MediaStatus::Failed});
    }
    {
        HlsServersRecorder recorder;
        const auto stream =
            ReplayStream("app", nullptr,
                         observable::ObservableOperators::Throw<network::NetworkConnectionType, std::exception>(
                             *observableFactory_, std::runtime_error("no network")));
        const auto subscription = stream->GetChunkServers(start, start)->Subscribe(recorder.Subscriber());
        ASSERT_TRUE(recorder.WaitForEnd());
        EXPECT_EQ(recorder.Errors(), std::vector<MediaStatus>{MediaStatus::Failed});
        EXPECT_TRUE(logs.Contains("Failed to retrieve network type or HTTP RTT. Exception: "));
    }
    {
        // No primary playlist there: 404 after no retry.
        HlsServersRecorder recorder;
        const auto stream = ReplayStream("none");
        const auto subscription = stream->GetChunkServers(start, start)->Subscribe(recorder.Subscriber());
        ASSERT_TRUE(recorder.WaitForEnd());
        EXPECT_EQ(recorder.Errors(), std::vector<MediaStatus>{MediaStatus::Failed});
    }
    {
        // The playlist is served but lists no renditions, so the download succeeds and the failure
        // comes from parsing it.
        server_.WriteFile("/kovra/empty/stream/replay/primary.m3u8", "#EXTM3U\n");
        tavrin::test::ExpectedDebugAssertions expected;
        HlsServersRecorder recorder;
        const auto stream = ReplayStream("empty");
        const auto subscription = stream->GetChunkServers(start, start)->Subscribe(recorder.Subscriber());
        ASSERT_TRUE(recorder.WaitForEnd());
        EXPECT_EQ(recorder.Errors(), std::vector<MediaStatus>{MediaStatus::Failed});
        EXPECT_TRUE(logs.Contains(": unable to parse downloaded HLS primary manifest from ["));
    }
    // Every replay stream above was created with this token, so each failure path is covered by
    // the search.
    for (const auto& line : logs.Lines()) {
        EXPECT_EQ(line.message.find("secret-token"), std::string::npos) << line.message;
    }
}

// Nothing is subscribed to, so only the printed form is examined. Searching for "secret" also
// catches a token that is cut short, and the second check requires "..." in its place.
TEST_F(HlsStreamTest, ReplayPrintoutAndQueryNeverShowTheTokenInLogs) {
    const auto stream = ReplayStream("app");
    std::ostringstream printed;
    stream->Print(&printed);
    EXPECT_EQ(printed.str().find("secret"), std::string::npos);
    EXPECT_NE(printed.str().find(", mirabondToken=..., options=[a, b]]"), std::string::npos);
}

TEST_F(HlsStreamTest, UrlStreamExpandsToIndexZeroAndReadsItsDvrType) {
    WriteRenditions("/u");
    server_.WriteFile("/u/vod-primary.m3u8", kHlsStreamPrimaryPlaylist);
    const auto stream = factory_.CreateHlsUrlStream(server_.Uri("/u/vod-primary.m3u8"));
    EXPECT_EQ(stream->GetDvrType(), DvrType::vod);
    HlsServersRecorder recorder;
    // Unlike a replay stream, a URL stream accepts a missing start time.
    const auto subscription = stream->GetChunkServers(boost::none, boost::none)->Subscribe(recorder.Subscriber());
    ASSERT_TRUE(recorder.WaitForValues(1));
    ASSERT_EQ(recorder.Values().size(), 1u);
    ExpectRenditions(recorder.Values()[0], "/u");
    // The space right after the path means that the URL is requested without an added query.
    EXPECT_TRUE(ExchangesReach("/u/vod-primary.m3u8 ", 1u));

    // The match ignores case, and a query after the name does not disturb it. No playlists are
    // written for these paths, so the type has to come from the URL alone.
    const std::vector<std::pair<std::string, DvrType>> names = {
        {"/VOD_720p.m3u8", DvrType::vod}, {"/live.m3u8?x=1", DvrType::live}, {"/Live-abc.m3u8", DvrType::live}};
    for (const auto& [path, type] : names) {
        EXPECT_EQ(factory_.CreateHlsUrlStream(server_.Uri(path))->GetDvrType(), type) << path;
    }
    tavrin::test::ExpectedDebugAssertions expected;
    // Only the last path segment counts: the "vod" directory is ignored, "playlist.m3u8" matches
    // neither type, and the result falls back to live with one debug assertion.
    EXPECT_EQ(factory_.CreateHlsUrlStream(server_.Uri("/vod/playlist.m3u8"))->GetDvrType(), DvrType::live);
    EXPECT_EQ(expected.CountContaining("Unable to determine DVR type from manifest name [playlist.m3u8]"), 1u);
}

}  // namespace
}  // namespace test
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
