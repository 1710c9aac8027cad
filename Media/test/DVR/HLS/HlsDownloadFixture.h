#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Common/Generic/IFactory.h"
#include "Common/Generic/TrivialFactory.h"
#include "Common/Http/DecoderFactory.h"
#include "Common/Http/EncoderFactory.h"
#include "Common/Http/HttpRequestBuilder.h"
#include "Common/Http/HttpSessionBuilderFactory.h"
#include "Common/Http/HttpSessionCacheBuilder.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/BackoffDelayCalculatorFactory.h"
#include "Common/OS/PlatformServices.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Random/RandomNumberGeneratorFactory.h"
#include "Common/Threading/ConcurrentDispatcherFactory.h"
#include "CommonTest/ManualTimerFactory.h"
#include "CommonTest/ThreadingTestServices.h"
#include "HlsTestServer.h"
#include "Media/DVR/HLS/HlsDownloaderSession.h"

namespace tavrin {
namespace media {
namespace dvr {
namespace hls {
namespace test {

// Request builders over the test's timers, so that back-off waits pass only when the test says.
class HlsTestRequestBuilders final : public generic::IFactory<http::HttpRequestBuilder, meta::TypeList<>> {
public:
    HlsTestRequestBuilders(std::shared_ptr<network::ITimerFactory> timers,
                           std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilders,
                           std::shared_ptr<const http::ISslContext> sslContext)
        : timers_(std::move(timers)),
          sessionBuilders_(std::move(sessionBuilders)),
          sslContext_(std::move(sslContext)) {}

    std::shared_ptr<http::HttpRequestBuilder> Create() const override {
        return std::make_shared<http::HttpRequestBuilder>(timers_, sessionBuilders_, sslContext_,
                                                          std::make_shared<const http::DecoderFactory>(),
                                                          std::make_shared<const http::EncoderFactory>());
    }

private:
    const std::shared_ptr<network::ITimerFactory> timers_;
    const std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilders_;
    const std::shared_ptr<const http::ISslContext> sslContext_;
};

// What one subscription received.
template <typename T, typename E>
class HlsRecorder {
public:
    void Next(const T& value) {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.push_back(value);
        condition_.notify_all();
    }
    void Completed() {
        std::lock_guard<std::mutex> lock(mutex_);
        completed_ = true;
        condition_.notify_all();
    }
    void Error(const E& error) {
        std::lock_guard<std::mutex> lock(mutex_);
        errors_.push_back(error);
        condition_.notify_all();
    }

    template <typename Predicate>
    bool WaitFor(Predicate predicate, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        std::unique_lock<std::mutex> lock(mutex_);
        return condition_.wait_for(lock, timeout, [&] { return predicate(values_, errors_, completed_); });
    }
    bool WaitForEnd(std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return WaitFor([](const auto&, const auto& errors, bool completed) { return completed || !errors.empty(); },
                       timeout);
    }
    bool WaitForValues(size_t count, std::chrono::milliseconds timeout = std::chrono::seconds(20)) {
        return WaitFor(
            [count](const auto& values, const auto& errors, bool) { return values.size() >= count || !errors.empty(); },
            timeout);
    }

    std::vector<T> Values() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }
    std::vector<E> Errors() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return errors_;
    }
    // Drops the values received, and with them the references they hold.
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        values_.clear();
    }
    bool IsCompleted() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return completed_;
    }

    observable::Subscriber<T, E> Subscriber() {
        return observable::Subscriber<T, E>([this](const T& value) { Next(value); }, [this] { Completed(); },
                                            [this](const E& error) { Error(error); });
    }

private:
    mutable std::mutex mutex_;
    std::condition_variable condition_;
    std::vector<T> values_;
    std::vector<E> errors_;
    bool completed_ = false;
};

// A running nginx with its authority trusted, and what a downloader session is made of.
class HlsDownloadFixture : public ::testing::Test {
protected:
    HlsDownloadFixture();

    std::shared_ptr<HlsDownloaderSession> CreateSession(
        const boost::optional<std::shared_ptr<HlsDownloaderSession::SessionIdObservable>>& sessionId = boost::none);
    // Renditions x-hd (320x240) and x-sd (160x120) of 6 s in 2 s chunks, made by ffmpeg below dir of the
    // server's root as "<name>.m3u8" and "<name>_NNN.ts".
    void WriteRenditions(const std::string& dir);
    std::string ReadServedFile(const std::string& path) const;
    // Exchanges that reached nginx so far whose request URI starts with path.
    size_t CountExchanges(const std::string& path) const;
    // Whether the access log comes to hold exactly count exchanges of path: nginx may write an exchange's
    // line after its client has the answer, so this waits up to 10 s for the count to be reached.
    bool ExchangesReach(const std::string& path, size_t count) const;
    // Whether the access log comes to hold this line (status, request URI and content type), within 10 s.
    bool AccessLogReaches(const std::string& line) const;

    tavrin::test::ThreadingTestServices services_;
    HlsTestServer server_;
    std::shared_ptr<const http::ISslContext> sslContext_;
    std::shared_ptr<tavrin::test::ManualTimerFactory> timers_ = std::make_shared<tavrin::test::ManualTimerFactory>();
    std::shared_ptr<const http::HttpSessionBuilderFactory> sessionBuilderFactory_;
    std::shared_ptr<const observable::ObservableUtilities> utilities_;
    std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    std::shared_ptr<const network::BackoffDelayCalculatorFactory> backoff_;
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("HlsTest", boost::none, false);
};

}  // namespace test
}  // namespace hls
}  // namespace dvr
}  // namespace media
}  // namespace tavrin
