// A session against the embedded test backend on 127.0.0.1 (TLS with the backend's own CA): each run of
// "Subscribe" is timed from the call to the media stream handed to the application, split where the
// backend sees the session's requests:
//   setup     the call to the backend receiving kovra.SetupStream: the task, the certificate wait and the
//             peer connection's construction
//   offer     kovra.SetupStream received to kovra.SetRemoteDescription received: the reply, the offer set
//             as remote description, the answer created and sent
//   deliver   kovra.SetRemoteDescription received to the callback: the reply, the local description set,
//             the remote stream built and handed over on the callback dispatcher
// "Publish" (from a remote URI, the one form the backend serves without media legs) is timed from the
// call to the publisher handed to the application, split at the backend's receipt of kovra.SetupStream.
// "Start" times discovery and authentication of a fresh session: Initialize to the endpoint's resolution
// (seen as the backend's first WebSocket), then to the authentication callback.
// The backend's legs make offers and take answers but carry no media, so ICE and DTLS are not reached
// here: WebrtcBench's PeerConnectionSetup measures them between two real peers in the same run.
// Counters: p50 and p95 of each step and of the whole, in ms.
#include "Api/Kovra/KovraServer.h"
#include "Api/Kovra/KovraSessionServices.h"
#include "Api/SdkContextProvider.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/Uri.h"
#include "Sdk/Api/Common/ObservablePropertyFactory.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"

#include "TestBackend.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace {

using Clock = std::chrono::steady_clock;
using tavrin::common::RequestStatus;

constexpr int kRuns = 30;

// When the backend first saw each kind of event since the last Reset.
class EventClock {
public:
    void Seen(const std::string& line) {
        const auto now = Clock::now();
        const size_t space = line.find(' ', line.find(' ') + 1);
        const std::string key = line.compare(0, 8, "REQUEST ") == 0 ? line.substr(8, space - 8) : line.substr(0, 4);
        std::lock_guard<std::mutex> lock(mutex_);
        first_.emplace(key, now);
    }
    void Reset() {
        std::lock_guard<std::mutex> lock(mutex_);
        first_.clear();
    }
    Clock::time_point At(const std::string& key) {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = first_.find(key);
        return found == first_.end() ? Clock::time_point() : found->second;
    }

private:
    std::mutex mutex_;
    std::map<std::string, Clock::time_point> first_;
};

struct Backend {
    Backend() {
        testbackend::TestBackend::Options options;
        options.onEvent = [this](const std::string& line) { events.Seen(line); };
        server = std::make_unique<testbackend::TestBackend>(std::move(options));
        setenv("SSL_CERT_FILE", server->GetCaBundle().c_str(), 1);
    }

    std::string Token(const std::string& type, const std::string& sessionId, const std::string& origin) const {
        testbackend::TokenClaims claims;
        claims.type = type;
        claims.sessionId = sessionId;
        claims.originStreamId = origin;
        claims.expires =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
                .count() +
            3600000;
        return server->MintToken(claims);
    }

    EventClock events;
    std::unique_ptr<testbackend::TestBackend> server;
};

Backend& SharedBackend() {
    static Backend backend;
    return backend;
}

std::shared_ptr<api::kovra::KovraServer> NewSession(const Backend& backend) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const auto utilities = std::make_shared<observable::ObservableUtilities>(disposables);
    const auto observables = std::make_shared<observable::ObservableFactory>(utilities, disposables);
    auto session = std::make_shared<api::kovra::KovraServer>(
        system::Uri(backend.server->GetBaseUri()), api::SdkContextProvider::instance_, observables,
        std::make_shared<const api::common::ObservablePropertyFactory>(observables));
    tavrin::kovra::KovraInitializeOptions options;
    options.EnableProcessTerminationSignalHandling = false;
    options.ConfigureLogging = false;
    session->Initialize(options);
    return session;
}

// One answer of a callback, waited for.
template <typename T>
class Awaited {
public:
    void Set(RequestStatus status, T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        status_ = status;
        value_ = std::move(value);
        at_ = Clock::now();
        done_ = true;
        condition_.notify_all();
    }
    bool Wait(RequestStatus* status, T* value, Clock::time_point* at) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!condition_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
            return false;
        }
        *status = status_;
        *value = value_;
        *at = at_;
        return true;
    }

private:
    std::mutex mutex_;
    std::condition_variable condition_;
    bool done_ = false;
    RequestStatus status_ = RequestStatus::kNotReady;
    T value_{};
    Clock::time_point at_;
};

double Milliseconds(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void Report(benchmark::State& state, const std::vector<std::string>& names, std::vector<std::vector<double>> steps) {
    for (size_t index = 0; index < names.size(); ++index) {
        auto& values = steps[index];
        if (values.empty()) {
            continue;
        }
        std::sort(values.begin(), values.end());
        state.counters[names[index] + "_p50_ms"] = values[values.size() / 2];
        state.counters[names[index] + "_p95_ms"] = values[std::min(values.size() - 1, values.size() * 95 / 100)];
    }
}

std::string StartSession(benchmark::State& state, const std::shared_ptr<api::kovra::KovraServer>& session,
                         Backend& backend) {
    Awaited<std::string> started;
    session->Start(
        backend.Token("auth", "", ""),
        [&started](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status, const std::string& id) {
            started.Set(status, id);
        },
        nullptr, nullptr);
    RequestStatus status;
    std::string sessionId;
    Clock::time_point at;
    if (!started.Wait(&status, &sessionId, &at) || status != RequestStatus::kOk) {
        state.SkipWithError("the session did not start");
    }
    return sessionId;
}

void BM_Start(benchmark::State& state) {
    Backend& backend = SharedBackend();
    std::vector<std::vector<double>> steps(3);
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            backend.events.Reset();
            const auto begin = Clock::now();
            const auto session = NewSession(backend);
            Awaited<std::string> started;
            session->Start(
                backend.Token("auth", "", ""),
                [&started](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status, const std::string& id) {
                    started.Set(status, id);
                },
                nullptr, nullptr);
            RequestStatus status;
            std::string sessionId;
            Clock::time_point done;
            if (!started.Wait(&status, &sessionId, &done) || status != RequestStatus::kOk) {
                state.SkipWithError("the session did not start");
                return;
            }
            const auto open = backend.events.At("OPEN");
            steps[0].push_back(Milliseconds(begin, open));
            steps[1].push_back(Milliseconds(open, done));
            steps[2].push_back(Milliseconds(begin, done));
            session->Shutdown();
        }
    }
    Report(state, {"discovery", "authentication", "total"}, std::move(steps));
}

void BM_PublishAndSubscribe(benchmark::State& state) {
    Backend& backend = SharedBackend();
    const auto session = NewSession(backend);
    const std::string sessionId = StartSession(state, session, backend);
    std::vector<std::vector<double>> publishSteps(3);
    std::vector<std::vector<double>> subscribeSteps(4);
    for (auto _ : state) {
        for (int run = 0; run < kRuns; ++run) {
            backend.events.Reset();
            Awaited<std::shared_ptr<tavrin::kovra::Publisher>> published;
            auto begin = Clock::now();
            session->Publish(backend.Token("stream", sessionId, ""), "rtmp://media.example.com/live/bench",
                             [&published](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status,
                                          const std::shared_ptr<tavrin::kovra::Publisher>& publisher) {
                                 published.Set(status, publisher);
                             },
                             {});
            RequestStatus status;
            std::shared_ptr<tavrin::kovra::Publisher> publisher;
            Clock::time_point done;
            if (!published.Wait(&status, &publisher, &done) || status != RequestStatus::kOk) {
                state.SkipWithError("the publication failed");
                return;
            }
            auto setup = backend.events.At("kovra.SetupStream");
            publishSteps[0].push_back(Milliseconds(begin, setup));
            publishSteps[1].push_back(Milliseconds(setup, done));
            publishSteps[2].push_back(Milliseconds(begin, done));

            backend.events.Reset();
            const std::string origin = publisher->GetStreamId();
            Awaited<std::shared_ptr<tavrin::kovra::MediaStream>> subscribed;
            tavrin::kovra::SubscribeOptions options;
            options.OriginStreamId = origin;
            begin = Clock::now();
            session->Subscribe(
                backend.Token("stream", sessionId, origin),
                [&subscribed](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus answer,
                              const std::shared_ptr<tavrin::kovra::MediaStream>& stream) {
                    subscribed.Set(answer, stream);
                },
                options);
            std::shared_ptr<tavrin::kovra::MediaStream> stream;
            if (!subscribed.Wait(&status, &stream, &done) || status != RequestStatus::kOk) {
                state.SkipWithError("the subscription failed");
                return;
            }
            setup = backend.events.At("kovra.SetupStream");
            const auto answered = backend.events.At("kovra.SetRemoteDescription");
            subscribeSteps[0].push_back(Milliseconds(begin, setup));
            subscribeSteps[1].push_back(Milliseconds(setup, answered));
            subscribeSteps[2].push_back(Milliseconds(answered, done));
            subscribeSteps[3].push_back(Milliseconds(begin, done));
            stream->Stop("bench");
            publisher->Stop("bench");
        }
    }
    session->Shutdown();
    Report(state, {"publish_setup", "publish_reply", "publish_total"}, std::move(publishSteps));
    Report(state, {"subscribe_setup", "subscribe_offer", "subscribe_deliver", "subscribe_total"},
           std::move(subscribeSteps));
}

BENCHMARK(BM_Start)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_PublishAndSubscribe)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace sdk
}  // namespace tavrin
