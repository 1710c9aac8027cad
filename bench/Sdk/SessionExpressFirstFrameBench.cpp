// What the session Express object adds to publishing and subscribing with media, on loopback against the
// backend program (its forwarding legs carry the media, in a process of its own). Two Express objects made
// from the program's URI, the application's credentials in the environment, publish the synthetic camera and
// subscribe to it; in the same run two sessions of the public factory do the same by hand, with the
// session's own calls (user media, publish, subscribe, renderer). Each benchmark times:
//   publish        the call to the publisher handed to the application (user media included on both sides),
//                  over a run of publications, each stopped before the next
//   first_frame    the subscribe call to the first picture the subscriber's renderer delivers, over a run of
//                  subscriptions to the last publication once it runs steadily (each waits for a key frame)
// The Express runs take their stream tokens from the options, like the session runs (issued by the admin
// routes before the clock starts), so the difference is the Express layer's own; "AdminTokens" runs let the
// Express object request them itself, the admin round trips included.
// Counters: p50 and p95 of each, in ms.
#include "Api/Authentication/AdminApi.h"
#include "Api/Express/KovraExpressOptionsBuilder.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "Sdk/Express/ExpressPublisher.h"
#include "Sdk/Express/ExpressSubscriber.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Kovra/DeviceCapability.h"
#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/Kovra.h"
#include "Sdk/Kovra/KovraFactory.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/SubscribeOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include "Common/Logging/Logger.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Uri.h"
#include "Common/Threading/Apple/MainQueue.h"

#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace sdk {
namespace {

using ExpressBenchClock = std::chrono::steady_clock;
using tavrin::common::RequestStatus;

constexpr int kExpressBenchRuns = 20;
constexpr auto kExpressBenchTimeout = std::chrono::seconds(20);

// The backend program, started once; stops when its input closes.
class ExpressBenchBackendProgram {
public:
    ExpressBenchBackendProgram() {
        int in[2];
        int out[2];
        if (pipe(in) != 0 || pipe(out) != 0) {
            return;
        }
        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(out[1], 2);
            close(in[1]);
            close(out[0]);
            char* const argv[] = {const_cast<char*>(TAVRIN_TEST_BACKEND_PROGRAM), nullptr};
            execv(TAVRIN_TEST_BACKEND_PROGRAM, argv);
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        input_ = in[1];
        output_ = fdopen(out[0], "r");
        std::string application;
        char line[4096];
        while (application.empty() && output_ != nullptr && std::fgets(line, sizeof(line), output_) != nullptr) {
            std::string text(line);
            text.erase(text.find_last_not_of("\r\n") + 1);
            const auto value = [&text](const std::string& key) {
                return text.rfind(key, 0) == 0 ? text.substr(key.size()) : std::string();
            };
            baseUri_ = baseUri_.empty() ? value("BASE_URI ") : baseUri_;
            caBundle_ = caBundle_.empty() ? value("CA_BUNDLE ") : caBundle_;
            application = value("APPLICATION ");
        }
        std::ifstream file(application);
        std::string entry;
        while (std::getline(file, entry)) {
            const auto equals = entry.find('=');
            const std::string key = equals == std::string::npos ? "" : entry.substr(0, equals);
            if (key == "applicationId") {
                applicationId_ = entry.substr(equals + 1);
            } else if (key == "secret") {
                secret_ = entry.substr(equals + 1);
            }
        }
        // Its event lines are read all along, so that it never blocks on a full pipe.
        drain_ = std::thread([this] {
            char rest[4096];
            while (output_ != nullptr && std::fgets(rest, sizeof(rest), output_) != nullptr) {
            }
        });
    }
    ~ExpressBenchBackendProgram() {
        if (input_ >= 0) {
            close(input_);
        }
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            if (drain_.joinable()) {
                drain_.join();
            }
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        if (output_ != nullptr) {
            std::fclose(output_);
        }
    }

    bool IsRunning() const {
        return !baseUri_.empty() && !caBundle_.empty() && !applicationId_.empty() && !secret_.empty();
    }
    const std::string& GetBaseUri() const { return baseUri_; }
    const std::string& GetCaBundle() const { return caBundle_; }
    const std::string& GetApplicationId() const { return applicationId_; }
    const std::string& GetSecret() const { return secret_; }

private:
    pid_t pid_ = -1;
    int input_ = -1;
    FILE* output_ = nullptr;
    std::thread drain_;
    std::string baseUri_;
    std::string caBundle_;
    std::string applicationId_;
    std::string secret_;
};

// Runs the main queue, as an application's main thread does, until the condition holds or time is up.
bool ExpressBenchPumpUntil(const std::function<bool()>& condition) {
    const auto deadline = ExpressBenchClock::now() + kExpressBenchTimeout;
    while (!condition()) {
        if (ExpressBenchClock::now() >= deadline) {
            return false;
        }
        threading::apple::MainQueue::Instance().RunFor(std::chrono::milliseconds(1));
    }
    return true;
}

// One answer of a callback with the instant it came.
template <typename T>
class ExpressBenchAnswer {
public:
    void Set(RequestStatus status, T value) {
        std::lock_guard<std::mutex> lock(mutex_);
        if (done_) {
            return;
        }
        status_ = status;
        value_ = std::move(value);
        at_ = ExpressBenchClock::now();
        done_ = true;
    }
    // The value once it came with Ok, in time; null otherwise.
    T Await(ExpressBenchClock::time_point* at) {
        if (!ExpressBenchPumpUntil([this] {
                std::lock_guard<std::mutex> lock(mutex_);
                return done_;
            })) {
            return T{};
        }
        std::lock_guard<std::mutex> lock(mutex_);
        *at = at_;
        return status_ == RequestStatus::kOk ? value_ : T{};
    }

    // Drops the value: the callbacks that hold this answer may outlive the run (an Express callback is kept
    // for restarts as long as its publisher or subscriber lives).
    void Clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        value_ = T{};
    }

private:
    std::mutex mutex_;
    bool done_ = false;
    RequestStatus status_ = RequestStatus::kNotReady;
    T value_{};
    ExpressBenchClock::time_point at_;
};

double ExpressBenchMilliseconds(ExpressBenchClock::time_point from, ExpressBenchClock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

void ExpressBenchReport(benchmark::State& state, std::vector<double> publish, std::vector<double> firstFrame) {
    const auto percentiles = [&state](const std::string& name, std::vector<double>* values) {
        if (values->empty()) {
            return;
        }
        std::sort(values->begin(), values->end());
        state.counters[name + "_p50_ms"] = (*values)[values->size() / 2];
        state.counters[name + "_p95_ms"] = (*values)[std::min(values->size() - 1, values->size() * 95 / 100)];
    };
    percentiles("publish", &publish);
    percentiles("first_frame", &firstFrame);
}

tavrin::kovra::KovraInitializeOptions ExpressBenchInitialization() {
    tavrin::kovra::KovraInitializeOptions options;
    options.EnableProcessTerminationSignalHandling = false;
    options.ConfigureLogging = false;
    return options;
}

tavrin::kovra::UserMediaOptions ExpressBenchCamera() {
    tavrin::kovra::UserMediaOptions options;
    options.audio.enabled = false;
    options.video.enabled = true;
    options.video.capabilityConstraints[tavrin::kovra::DeviceCapability::DeviceId] = {
        tavrin::kovra::DeviceConstraint(tavrin::kovra::ConstraintType::Exact, "Synthetic#syntheticVideo")};
    return options;
}

// Starts rendering the stream's video; the first picture's instant goes to `first`.
std::shared_ptr<tavrin::kovra::Renderer> ExpressBenchRender(
    std::shared_ptr<tavrin::kovra::Renderer> renderer, const std::shared_ptr<tavrin::kovra::MediaStreamTrack>& track,
    const std::shared_ptr<ExpressBenchAnswer<bool>>& first) {
    renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<tavrin::kovra::Renderer>&, const void*) {});
    renderer->SetFrameReadyCallback(
        track, [first](const tavrin::kovra::FrameNotification&) { first->Set(RequestStatus::kOk, true); });
    return renderer->Start() == tavrin::kovra::RendererStartStatus::Ok ? renderer : nullptr;
}

// The backend program, started once for the whole run: its end at exit logs nothing.
const ExpressBenchBackendProgram& SharedExpressBenchBackendProgram() {
    static const ExpressBenchBackendProgram program;
    return program;
}

// For one benchmark: the environment an application would give the SDK, the admin client that issues the
// runs' tokens, two Express objects and two sessions, all online; all gone before the benchmark returns.
class ExpressBenchSetup {
public:
    ExpressBenchSetup() : program_(SharedExpressBenchBackendProgram()) {
        if (!program_.IsRunning()) {
            return;
        }
        setenv("SSL_CERT_FILE", program_.GetCaBundle().c_str(), 1);
        setenv("TAVRIN_APPLICATION_ID", program_.GetApplicationId().c_str(), 1);
        setenv("TAVRIN_SECRET", program_.GetSecret().c_str(), 1);
        setenv("TAVRIN_SYNTHETIC_MEDIA_SOURCE", "1", 1);
        for (auto* express : {&publishingExpress, &subscribingExpress}) {
            api::express::KovraExpressOptionsBuilder builder;
            builder.WithKovraUri(program_.GetBaseUri()).WithKovraInitializationOptions(ExpressBenchInitialization());
            *express = tavrin::express::KovraExpressFactory::CreateKovraExpressWithOptionalKovraInstance(
                builder.BuildKovraExpressOptions(), nullptr);
            if (!*express) {
                return;
            }
            std::atomic<bool> online{false};
            (*express)->WaitForOnline([&online] { online = true; });
            if (!ExpressBenchPumpUntil([&online] { return online.load(); })) {
                return;
            }
        }
        context_ = api::SdkContextProvider::instance_->GetOrCreateContext(api::SdkContext::Options::kDefault, nullptr);
        if (!api::authentication::AdminApi::TryCreate(
                system::Uri(program_.GetBaseUri()), boost::none, boost::none, {}, boost::none, boost::none, boost::none,
                false, api::authentication::AdminApi::Services::FromContext(*context_),
                std::make_shared<logging::Logger>("AdminApi", boost::none, false), &admin_)) {
            return;
        }
        for (auto* session : {&publishingSession, &subscribingSession}) {
            *session = tavrin::kovra::KovraFactory::CreateKovra(program_.GetBaseUri());
            (*session)->Initialize(ExpressBenchInitialization());
            ExpressBenchAnswer<std::string> started;
            std::atomic<bool> online{false};
            (*session)->Start(
                Token(admin_->CreateAuthenticationToken()),
                [&started](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status, const std::string& id) {
                    started.Set(status, id);
                },
                [&online](const std::shared_ptr<tavrin::kovra::Kovra>&) { online = true; }, nullptr);
            ExpressBenchClock::time_point at;
            if (started.Await(&at).empty() || !ExpressBenchPumpUntil([&online] { return online.load(); })) {
                return;
            }
        }
        ready_ = true;
    }
    ~ExpressBenchSetup() {
        for (auto* express : {&publishingExpress, &subscribingExpress}) {
            if (*express) {
                const auto session = (*express)->GetKovra();
                express->reset();
                session->Shutdown();
            }
        }
        for (auto* session : {&publishingSession, &subscribingSession}) {
            if (*session) {
                (*session)->Shutdown();
                session->reset();
            }
        }
        admin_.reset();
        context_.reset();
        // The context stops its threads once the last of its users is gone; the process may not end before.
        const auto deadline = ExpressBenchClock::now() + kExpressBenchTimeout;
        while (api::SdkContext::GetLiveContextCount() > 0 && ExpressBenchClock::now() < deadline) {
            threading::apple::MainQueue::Instance().RunFor(std::chrono::milliseconds(10));
        }
        for (const char* name :
             {"TAVRIN_APPLICATION_ID", "TAVRIN_SECRET", "TAVRIN_SYNTHETIC_MEDIA_SOURCE", "SSL_CERT_FILE"}) {
            unsetenv(name);
        }
    }

    bool IsReady() const { return ready_; }

    // A stream token the admin routes issue, as an application's server asks for it; empty on failure.
    std::string PublishingToken(const std::shared_ptr<tavrin::kovra::Kovra>& session) {
        return Token(admin_->CreateStreamTokenForPublishing(session->GetSessionId(), {}));
    }
    std::string SubscribingToken(const std::shared_ptr<tavrin::kovra::Kovra>& session, const std::string& origin) {
        return Token(admin_->CreateStreamTokenForSubscribing(session->GetSessionId(), {}, origin, {}));
    }

    std::shared_ptr<tavrin::express::KovraExpress> publishingExpress;
    std::shared_ptr<tavrin::express::KovraExpress> subscribingExpress;
    std::shared_ptr<tavrin::kovra::Kovra> publishingSession;
    std::shared_ptr<tavrin::kovra::Kovra> subscribingSession;

private:
    static std::string Token(const std::shared_ptr<api::authentication::AdminApi::TokenObservable>& request) {
        const auto answer = std::make_shared<ExpressBenchAnswer<std::string>>();
        auto subscription = request->Subscribe(observable::Subscriber<std::string, RequestStatus>(
            [answer](const std::string& token) { answer->Set(RequestStatus::kOk, token); }, [] {},
            [answer](const RequestStatus& status) { answer->Set(status, ""); }));
        ExpressBenchClock::time_point at;
        return answer->Await(&at);
    }

    const ExpressBenchBackendProgram& program_;
    std::shared_ptr<api::SdkContext> context_;
    std::shared_ptr<api::authentication::AdminApi> admin_;
    bool ready_ = false;
};

// A publication of the camera and its publisher, however it was made.
struct ExpressBenchPublication {
    std::function<std::string()> streamId;
    std::function<void()> stop;
};

// Times `runs` publications (each stopped but the last, which is returned) and then `runs` subscriptions to
// the last one, each to its first picture. The subscriptions start once the publication runs steadily, so
// that each waits for a key frame the same way.
template <typename Publish, typename Subscribe>
void ExpressBenchMeasure(benchmark::State& state, const Publish& publish, const Subscribe& subscribe) {
    std::vector<double> publishTimes;
    std::vector<double> firstFrameTimes;
    for (auto _ : state) {
        ExpressBenchPublication publication;
        for (int run = 0; run < kExpressBenchRuns; ++run) {
            if (publication.stop) {
                publication.stop();
            }
            ExpressBenchClock::time_point begin;
            ExpressBenchClock::time_point done;
            if (!publish(&begin, &done, &publication)) {
                state.SkipWithError("the publication failed");
                return;
            }
            publishTimes.push_back(ExpressBenchMilliseconds(begin, done));
        }
        const auto steady = ExpressBenchClock::now() + std::chrono::milliseconds(500);
        ExpressBenchPumpUntil([steady] { return ExpressBenchClock::now() >= steady; });
        for (int run = 0; run < kExpressBenchRuns; ++run) {
            ExpressBenchClock::time_point begin;
            ExpressBenchClock::time_point first;
            if (!subscribe(publication.streamId(), &begin, &first)) {
                state.SkipWithError("no picture rendered");
                publication.stop();
                return;
            }
            firstFrameTimes.push_back(ExpressBenchMilliseconds(begin, first));
        }
        publication.stop();
    }
    ExpressBenchReport(state, std::move(publishTimes), std::move(firstFrameTimes));
}

void BM_ExpressPublishAndSubscribeToFirstFrame(benchmark::State& state) {
    const bool adminTokens = state.range(0) != 0;
    ExpressBenchSetup setup;
    if (!setup.IsReady()) {
        state.SkipWithError("the backend program or the Express objects did not start");
        return;
    }
    const auto publish = [&setup, adminTokens](ExpressBenchClock::time_point* begin,
                                               ExpressBenchClock::time_point* done,
                                               ExpressBenchPublication* publication) {
        auto options = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
        options->WithMediaConstraints(ExpressBenchCamera());
        if (!adminTokens) {
            options->WithStreamToken(setup.PublishingToken(setup.publishingExpress->GetKovra()));
        }
        const auto published =
            std::make_shared<ExpressBenchAnswer<std::shared_ptr<tavrin::express::ExpressPublisher>>>();
        *begin = ExpressBenchClock::now();
        setup.publishingExpress->Publish(
            options->BuildPublishOptions(),
            [published](const RequestStatus& status,
                        const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
                published->Set(status, publisher);
            });
        const auto publisher = published->Await(done);
        published->Clear();
        if (!publisher) {
            return false;
        }
        *publication = ExpressBenchPublication{[publisher] { return publisher->GetStreamId(); },
                                               [publisher] { publisher->Stop("bench"); }};
        return true;
    };
    const auto subscribe = [&setup, adminTokens](const std::string& origin, ExpressBenchClock::time_point* begin,
                                                 ExpressBenchClock::time_point* first) {
        auto options = tavrin::express::KovraExpressFactory::CreateSubscribeOptionsBuilder();
        options->WithStreamId(origin);
        if (!adminTokens) {
            options->WithStreamToken(setup.SubscribingToken(setup.subscribingExpress->GetKovra(), origin));
        }
        const auto subscribed =
            std::make_shared<ExpressBenchAnswer<std::shared_ptr<tavrin::express::ExpressSubscriber>>>();
        const auto rendered = std::make_shared<ExpressBenchAnswer<bool>>();
        *begin = ExpressBenchClock::now();
        setup.subscribingExpress->Subscribe(
            options->BuildSubscribeOptions(),
            [subscribed](const RequestStatus& status,
                         const std::shared_ptr<tavrin::express::ExpressSubscriber>& subscriber,
                         const std::shared_ptr<tavrin::kovra::Renderer>&) { subscribed->Set(status, subscriber); });
        ExpressBenchClock::time_point at;
        const auto subscriber = subscribed->Await(&at);
        subscribed->Clear();
        std::shared_ptr<tavrin::kovra::Renderer> renderer;
        if (subscriber && subscriber->GetVideoTracks().size() == 1) {
            tavrin::kovra::RendererOptions devices;
            devices.useNullAudioDevice = true;
            renderer =
                ExpressBenchRender(subscriber->CreateRenderer(devices), subscriber->GetVideoTracks().front(), rendered);
        }
        const bool shown = renderer && rendered->Await(first);
        if (renderer) {
            renderer->Stop();
        }
        if (subscriber) {
            subscriber->Stop("bench");
        }
        return shown;
    };
    ExpressBenchMeasure(state, publish, subscribe);
}

// The reference: the same set-up made with the session's own calls.
void BM_SessionPublishAndSubscribeToFirstFrame(benchmark::State& state) {
    ExpressBenchSetup setup;
    if (!setup.IsReady()) {
        state.SkipWithError("the backend program or the sessions did not start");
        return;
    }
    const auto publish = [&setup](ExpressBenchClock::time_point* begin, ExpressBenchClock::time_point* done,
                                  ExpressBenchPublication* publication) {
        const std::string token = setup.PublishingToken(setup.publishingSession);
        const auto published = std::make_shared<ExpressBenchAnswer<std::shared_ptr<tavrin::kovra::Publisher>>>();
        const auto camera = std::make_shared<ExpressBenchAnswer<std::shared_ptr<tavrin::kovra::UserMediaStream>>>();
        *begin = ExpressBenchClock::now();
        setup.publishingSession->GetUserMedia(
            ExpressBenchCamera(),
            [published, camera, token](const std::shared_ptr<tavrin::kovra::Kovra>& session, RequestStatus status,
                                       const std::shared_ptr<tavrin::kovra::UserMediaStream>& stream) {
                camera->Set(status, stream);
                if (status != RequestStatus::kOk || !stream) {
                    published->Set(status, nullptr);
                    return;
                }
                session->Publish(token, stream->GetMediaStream(),
                                 [published](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus answer,
                                             const std::shared_ptr<tavrin::kovra::Publisher>& publisher) {
                                     published->Set(answer, publisher);
                                 },
                                 {});
            });
        const auto publisher = published->Await(done);
        published->Clear();
        ExpressBenchClock::time_point at;
        const auto stream = camera->Await(&at);
        camera->Clear();
        if (!publisher) {
            if (stream) {
                stream->GetMediaStream()->Stop("bench");
            }
            return false;
        }
        *publication = ExpressBenchPublication{[publisher] { return publisher->GetStreamId(); },
                                               [publisher, stream] {
                                                   publisher->Stop("bench");
                                                   stream->GetMediaStream()->Stop("bench");
                                               }};
        return true;
    };
    const auto subscribe = [&setup](const std::string& origin, ExpressBenchClock::time_point* begin,
                                    ExpressBenchClock::time_point* first) {
        const std::string token = setup.SubscribingToken(setup.subscribingSession, origin);
        tavrin::kovra::SubscribeOptions options;
        options.OriginStreamId = origin;
        const auto subscribed = std::make_shared<ExpressBenchAnswer<std::shared_ptr<tavrin::kovra::MediaStream>>>();
        const auto rendered = std::make_shared<ExpressBenchAnswer<bool>>();
        *begin = ExpressBenchClock::now();
        setup.subscribingSession->Subscribe(
            token,
            [subscribed](const std::shared_ptr<tavrin::kovra::Kovra>&, RequestStatus status,
                         const std::shared_ptr<tavrin::kovra::MediaStream>& stream) {
                subscribed->Set(status, stream);
            },
            options);
        ExpressBenchClock::time_point at;
        const auto stream = subscribed->Await(&at);
        subscribed->Clear();
        std::shared_ptr<tavrin::kovra::Renderer> renderer;
        if (stream && stream->GetVideoTracks().size() == 1) {
            tavrin::kovra::RendererOptions devices;
            devices.useNullAudioDevice = true;
            renderer = ExpressBenchRender(stream->CreateRenderer(devices), stream->GetVideoTracks().front(), rendered);
        }
        const bool shown = renderer && rendered->Await(first);
        if (renderer) {
            renderer->Stop();
        }
        if (stream) {
            stream->Stop("bench");
        }
        return shown;
    };
    ExpressBenchMeasure(state, publish, subscribe);
}

BENCHMARK(BM_SessionPublishAndSubscribeToFirstFrame)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ExpressPublishAndSubscribeToFirstFrame)
    ->ArgName("AdminTokens")
    ->Arg(0)
    ->Arg(1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace
}  // namespace sdk
}  // namespace tavrin
