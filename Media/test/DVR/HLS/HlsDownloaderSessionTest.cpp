/*
 * Runs HlsDownloaderSession against a live nginx and checks what subscribers receive together with
 * what the server logged. Downloads deliver on worker threads into a recorder, which the test
 * waits on before it reads the values. Back-off delays use manual timers, so retries proceed only
 * while a test advances them. The cases cover content delivery, the session id, retries,
 * redirects, disposal and the lifetime of the session itself.
 */
#include <thread>

#include <gtest/gtest.h>

#include "Common/Observable/ObservableOperators.h"
#include "CommonTest/CapturingLogSink.h"
#include "DVR/HLS/HlsResponseText.h"
#include "HlsDownloadFixture.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace test {
namespace {

// What a delivered response held, copied while it was valid.
struct HlsDownloadedResponse {
    std::string body;
    int statusCode;
    boost::optional<uint64_t> contentLength;
    std::string contentTypeHeader;
    std::string uri;
};

using HlsDownloadRecorder = HlsRecorder<HlsDownloadedResponse, int>;

class HlsDownloaderSessionTest : public HlsDownloadFixture {
protected:
    // The callbacks hold the recorder as a raw pointer, so it must outlive the subscription. Tests
    // declare the recorder first, which makes the subscription go first at scope end. Keep the
    // returned handle: releasing it ends the download.
    std::unique_ptr<disposable::IDisposable> Subscribe(
        const std::shared_ptr<HlsDownloaderSession::DownloadObservable>& download, HlsDownloadRecorder* recorder) {
        return download->Subscribe(observable::Subscriber<HlsDownloaderSession::DownloadResponse, int>(
            [recorder](const HlsDownloaderSession::DownloadResponse& response) {
                // A response without a Content-Type is recorded with an empty string, so a test
                // can't tell a missing header from an empty one.
                const auto type = response.headers.find("Content-Type");
                recorder->Next(HlsDownloadedResponse{HlsResponseText::ReadBody(response.body), response.statusCode,
                                                     response.contentLength,
                                                     type == response.headers.end() ? "" : type->second, response.uri});
            },
            [recorder] { recorder->Completed(); }, [recorder](const int& error) { recorder->Error(error); }));
    }

    // Fires the back-off timers until the download ends.
    void RunToEnd(HlsDownloadRecorder* recorder) {
        // Each round waits 50 ms of real time before advancing 60 s of timer time, which lets the
        // next exchange finish and set its own timer. 200 rounds bound the loop to about 10 s of
        // waiting.
        for (int round = 0; round < 200 && !recorder->WaitForEnd(std::chrono::milliseconds(50)); ++round) {
            timers_->AdvanceBy(std::chrono::seconds(60));
        }
        // Returns at once if the download has ended; otherwise it allows another 20 s before
        // failing.
        ASSERT_TRUE(recorder->WaitForEnd());
    }
};

TEST_F(HlsDownloaderSessionTest, DeliversPlaylistsAndChunksWithTheirContentTypes) {
    server_.WriteFile("/p/playlist.m3u8", "#EXTM3U\n");
    server_.WriteFile("/p/seg_001.ts", std::string(20000, 'G'));
    const auto session = CreateSession();
    HlsDownloadRecorder playlist;
    HlsDownloadRecorder chunk;
    const auto first = Subscribe(session->DownloadManifest(system::Uri(server_.Uri("/p/playlist.m3u8"))), &playlist);
    const auto second = Subscribe(session->DownloadChunk(system::Uri(server_.Uri("/p/seg_001.ts"))), &chunk);
    ASSERT_TRUE(playlist.WaitForEnd());
    ASSERT_TRUE(chunk.WaitForEnd());
    ASSERT_EQ(playlist.Values().size(), 1u);
    EXPECT_TRUE(playlist.IsCompleted());
    EXPECT_EQ(playlist.Values()[0].body, "#EXTM3U\n");
    EXPECT_EQ(playlist.Values()[0].statusCode, 200);
    // "#EXTM3U" is 7 characters and the line feed makes 8.
    EXPECT_EQ(playlist.Values()[0].contentLength, boost::make_optional<uint64_t>(8));
    EXPECT_EQ(playlist.Values()[0].uri, server_.Uri("/p/playlist.m3u8"));
    ASSERT_EQ(chunk.Values().size(), 1u);
    EXPECT_EQ(chunk.Values()[0].body, std::string(20000, 'G'));
    EXPECT_TRUE(AccessLogReaches("200 /p/playlist.m3u8 application/x-mpegURL"));
    EXPECT_TRUE(AccessLogReaches("200 /p/seg_001.ts video/MP2T"));
}

TEST_F(HlsDownloaderSessionTest, AddsTheSessionIdToEveryRequest) {
    server_.WriteFile("/s/a.m3u8", "a");
    // The space and the ampersand must be escaped in the query: "id 1&2" becomes "id%201%262",
    // where "%26" is the ampersand and the last 2 belongs to the id. Unescaped, the ampersand
    // would start another parameter.
    const auto sessionId =
        observable::ObservableOperators::Just<std::string, std::exception>(*observableFactory_, "id 1&2");
    const auto session = CreateSession(sessionId);
    // The first path has no query, so the id is joined with "?"; the second already has one, so it
    // is joined with "&".
    for (const char* path : {"/s/a.m3u8", "/s/a.m3u8?x=1"}) {
        HlsDownloadRecorder recorder;
        const auto subscription = Subscribe(session->DownloadManifest(system::Uri(server_.Uri(path))), &recorder);
        ASSERT_TRUE(recorder.WaitForEnd());
        EXPECT_EQ(recorder.Values().size(), 1u);
    }
    EXPECT_TRUE(AccessLogReaches("200 /s/a.m3u8?sessionId=id%201%262 application/x-mpegURL"));
    EXPECT_TRUE(AccessLogReaches("200 /s/a.m3u8?x=1&sessionId=id%201%262 application/x-mpegURL"));
}

TEST_F(HlsDownloaderSessionTest, WaitsForTheSessionIdAndFailsWith400WhenItsSourceFails) {
    // The subject emits nothing until the test says so, which holds the download at the point
    // where it needs the id.
    const auto pending = observableFactory_->CreateSubject<std::string, std::exception>();
    server_.WriteFile("/w/a.m3u8", "a");
    const auto session = CreateSession(std::shared_ptr<HlsDownloaderSession::SessionIdObservable>(pending));
    HlsDownloadRecorder waiting;
    const auto subscription = Subscribe(session->DownloadManifest(system::Uri(server_.Uri("/w/a.m3u8"))), &waiting);
    EXPECT_FALSE(waiting.WaitForEnd(std::chrono::milliseconds(200)));
    // No request may leave before the id is known, so the log has to be empty here, not merely the
    // recorder.
    EXPECT_EQ(CountExchanges("/w/"), 0u);
    pending->OnNext("late");
    ASSERT_TRUE(waiting.WaitForEnd());
    EXPECT_TRUE(ExchangesReach("/w/a.m3u8?sessionId=late", 1u));

    const auto failing = observableFactory_->CreateSubject<std::string, std::exception>();
    const auto failingSession = CreateSession(std::shared_ptr<HlsDownloaderSession::SessionIdObservable>(failing));
    HlsDownloadRecorder failed;
    tavrin::test::CapturingLogSink logs;
    const auto failedSubscription =
        Subscribe(failingSession->DownloadManifest(system::Uri(server_.Uri("/w/a.m3u8"))), &failed);
    // The error has to come after the subscription above, so that it strikes a download that is
    // already waiting.
    failing->OnError(std::runtime_error("no session"));
    ASSERT_TRUE(failed.WaitForEnd());
    // The same file was served to the first session, so the 400 comes from the failed id and not
    // from the path.
    EXPECT_EQ(failed.Errors(), std::vector<int>{400});
    // The error passes the operators as a plain std::exception, so only the line itself is checked.
    EXPECT_TRUE(logs.Contains("Failed while observing sessionId with exception: "));
}

TEST_F(HlsDownloaderSessionTest, RetriesOnlyServerErrorsTenTimes) {
    const auto session = CreateSession();
    tavrin::test::CapturingLogSink logs;
    HlsDownloadRecorder busy;
    const auto busySubscription = Subscribe(session->DownloadManifest(system::Uri(server_.Uri("/fail503"))), &busy);
    RunToEnd(&busy);
    EXPECT_EQ(busy.Errors(), std::vector<int>{503});
    // One first attempt and ten retries make 11 exchanges. The log numbers the retries, so 10 is
    // the last one it may mention.
    EXPECT_TRUE(ExchangesReach("/fail503", 11u));
    EXPECT_TRUE(logs.Contains("Status [503], reason [busy]. Retry attempt [10]"));
    EXPECT_FALSE(logs.Contains("Retry attempt [11]"));

    HlsDownloadRecorder missing;
    const auto missingSubscription = Subscribe(session->DownloadChunk(system::Uri(server_.Uri("/missing"))), &missing);
    RunToEnd(&missing);
    EXPECT_EQ(missing.Errors(), std::vector<int>{404});
    // A 404 ends the download after its single exchange, even though RunToEnd keeps advancing the
    // timers.
    EXPECT_TRUE(ExchangesReach("/missing", 1u));
    EXPECT_TRUE(logs.Contains(": failed to download HLS chunk [" + server_.Uri("/missing") + "]. Status [404]"));

    // Nothing listens there: the exchange throws, and is not retried.
    HlsDownloadRecorder refused;
    const auto refusedSubscription =
        Subscribe(session->DownloadManifest(system::Uri("https://127.0.0.1:1/none.m3u8")), &refused);
    RunToEnd(&refused);
    // Errors are plain integers: an HTTP status when the server answered, and -1 when the exchange
    // threw and there is no status.
    EXPECT_EQ(refused.Errors(), std::vector<int>{-1});
}

TEST_F(HlsDownloaderSessionTest, FollowsARedirectToAnotherHost) {
    server_.WriteFile("/r/target.m3u8", "moved here");
    const auto session = CreateSession();
    HlsDownloadRecorder recorder;
    const auto subscription =
        Subscribe(session->DownloadManifest(system::Uri(server_.Uri("/moved/r/target.m3u8"))), &recorder);
    ASSERT_TRUE(recorder.WaitForEnd());
    ASSERT_EQ(recorder.Values().size(), 1u);
    EXPECT_EQ(recorder.Values()[0].body, "moved here");
    // The response carries the address reached after the redirect, not the one asked for: the
    // "/moved" prefix is gone and the host is "localhost".
    EXPECT_EQ(recorder.Values()[0].uri, server_.Uri("/r/target.m3u8", "localhost"));
}

TEST_F(HlsDownloaderSessionTest, DisposingDuringTheBackOffStopsTheDownload) {
    const auto session = CreateSession();
    HlsDownloadRecorder recorder;
    auto subscription = Subscribe(session->DownloadManifest(system::Uri(server_.Uri("/fail503"))), &recorder);
    for (int i = 0; i < 400 && timers_->GetCreatedTimerCount() == 0 && CountExchanges("/fail503") < 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const size_t before = CountExchanges("/fail503");
    ASSERT_GE(before, 1u);
    // Releasing the handle disposes the subscription. Advancing 120 s afterwards would fire a
    // pending retry if one were still armed.
    subscription.reset();
    timers_->AdvanceBy(std::chrono::seconds(120));
    // Nothing signals that a request did not happen, so the test gives a stray retry 200 ms of
    // real time to show up in the log.
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    // One more exchange is allowed, because it may have been under way, or not yet logged, when
    // the count was taken.
    EXPECT_LE(CountExchanges("/fail503"), before + 1);
    EXPECT_TRUE(recorder.Values().empty());
    EXPECT_TRUE(recorder.Errors().empty());
}

TEST_F(HlsDownloaderSessionTest, LastReleaseOnAWorkerDoesNotJoinItself) {
    auto session = CreateSession();
    // A weak reference watches the session without keeping it alive.
    const std::weak_ptr<HlsDownloaderSession> watched = session;
    const auto dispatcher = services_.concurrentDispatcherFactory->CreateMultiThreadedDispatcher(1, false);
    // The session's own workers: reach one through a download's delivery.
    server_.WriteFile("/l/a.m3u8", "a");
    HlsDownloadRecorder recorder;
    std::mutex mutex;
    std::shared_ptr<HlsDownloaderSession> last = session;
    auto download = session->DownloadManifest(system::Uri(server_.Uri("/l/a.m3u8")));
    // From here on, "last" is the only strong reference that the test holds itself.
    session.reset();
    auto subscription = download->Subscribe(observable::Subscriber<HlsDownloaderSession::DownloadResponse, int>(
        [&](const HlsDownloaderSession::DownloadResponse&) {
            std::lock_guard<std::mutex> lock(mutex);
            // Dropping the reference inside the delivery makes the release happen on the thread
            // that is delivering.
            last.reset();
            recorder.Completed();
        }));
    ASSERT_TRUE(recorder.WaitForEnd());
    // The delivering code may hold the session a little longer than the callback, so expiry is
    // polled for up to 5 s.
    for (int i = 0; i < 500 && !watched.expired(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(watched.expired());
}

TEST_F(HlsDownloaderSessionTest, NeedsSharedOwnership) {
    const auto dispatcher = services_.concurrentDispatcherFactory->CreateMultiThreadedDispatcher(1, false);
    dispatcher->Start();
    // Built on the stack, so no shared_ptr owns it. Construction works; asking for a download is
    // what needs an owner.
    const HlsDownloaderSession unowned(
        dispatcher, backoff_,
        std::make_shared<const HlsTestRequestBuilders>(timers_, sessionBuilderFactory_, sslContext_),
        sessionBuilderFactory_,
        std::make_shared<const generic::TrivialFactory<http::HttpSessionCacheBuilder, http::HttpSessionCacheBuilder,
                                                       meta::TypeList<>, meta::TypeList<>>>(),
        observableFactory_, services_.disposableFactory, logger_, boost::none);
    // The exception comes from the call itself, before there is anything to subscribe to.
    EXPECT_THROW(unowned.DownloadManifest(system::Uri(server_.Uri("/x"))), std::bad_weak_ptr);
}

}  // namespace
}  // namespace test
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
