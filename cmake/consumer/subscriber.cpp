// subscriber <backend URI> <application file> <origin stream id> <seconds>: subscribes to a published
// stream through the installed SDK and renders its video for the seconds given, counting the frames that
// reach the renderer. Prints "RECEIVED <n> frames"; exits 0 when at least one frame arrived.
#include "ConsumerSession.h"

#include "Sdk/Kovra/FrameNotification.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/RendererStartStatus.h"
#include "Sdk/Kovra/SubscribeOptions.h"

#include <atomic>
#include <cstdlib>
#include <exception>
#include <iostream>

namespace {

namespace kovra = tavrin::kovra;
using consumer::Clock;
using tavrin::common::RequestStatus;

// The mutex covers the answer and the stream. The frame counter is atomic instead, so the frame
// callback can count without taking the lock.
struct SubscriberState {
    std::mutex mutex;
    bool answered = false;
    bool failed = false;
    std::shared_ptr<kovra::MediaStream> stream;
    std::atomic<uint64_t> frames{0};
};

int Subscribe(const std::string& backendUri, const std::string& applicationFile, const std::string& origin,
              int seconds) {
    // Limits the set-up only, up to the answer to the subscription; rendering gets its own full
    // time later. For 20 seconds of rendering the set-up may take 50.
    const auto deadline = Clock::now() + std::chrono::seconds(30 + seconds);
    const auto state = std::make_shared<SubscriberState>();
    consumer::ConsumerSession session(backendUri, applicationFile);
    if (!session.Start(deadline)) {
        std::cerr << "subscriber: the session did not start" << std::endl;
        return 1;
    }
    // A subscription's token names the stream it is for.
    const std::string token = session.IssueStreamToken(origin, deadline);
    if (token.empty()) {
        std::cerr << "subscriber: no stream token" << std::endl;
        return 1;
    }
    kovra::SubscribeOptions options;
    options.OriginStreamId = origin;
    // The callbacks get a weak reference, so one that runs after Subscribe has returned finds no
    // state and does nothing.
    const std::weak_ptr<SubscriberState> weakState = state;
    session.Get().Subscribe(
        token,
        [weakState](const std::shared_ptr<kovra::Kovra>&, RequestStatus status,
                    const std::shared_ptr<kovra::MediaStream>& stream) {
            if (const auto state = weakState.lock()) {
                std::lock_guard<std::mutex> lock(state->mutex);
                state->answered = true;
                // A missing stream is a failure even when the status is Ok.
                state->failed = status != RequestStatus::kOk || !stream;
                state->stream = stream;
            }
        },
        options);
    const bool answered = consumer::PumpUntil(
        [state] {
            std::lock_guard<std::mutex> lock(state->mutex);
            return state->answered;
        },
        deadline);
    // The reference is copied out under the lock, and the rest works on the copy without holding
    // the mutex during SDK calls. It stays null after a failure or when no answer came.
    std::shared_ptr<kovra::MediaStream> stream;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        stream = state->failed ? nullptr : state->stream;
    }
    // The check for video tracks is what makes the front() below valid, as front() on an empty
    // list is undefined.
    if (!answered || !stream || stream->GetVideoTracks().empty()) {
        std::cerr << "subscriber: no stream with video" << std::endl;
        return 1;
    }
    kovra::RendererOptions rendererOptions;
    rendererOptions.useNullAudioDevice = true;
    const auto renderer = stream->CreateRenderer(rendererOptions);
    // Start answers BadRequest until the render-surface callback is set.
    renderer->SetRenderSurfaceReadyCallback([](const std::shared_ptr<kovra::Renderer>&, const void*) {});
    renderer->SetFrameReadyCallback(stream->GetVideoTracks().front(), [weakState](const kovra::FrameNotification&) {
        if (const auto state = weakState.lock()) {
            // Counts notifications only and does not read the picture, so the result says that
            // frames arrived, not that they were right.
            ++state->frames;
        }
    });
    const auto started = renderer->Start();
    if (started != kovra::RendererStartStatus::Ok) {
        std::cerr << "subscriber: the renderer did not start (" << static_cast<int>(started) << ")" << std::endl;
        return 1;
    }
    // The condition is never true, so the pump runs for the full time, whatever the number of
    // frames.
    consumer::PumpUntil([] { return false; }, Clock::now() + std::chrono::seconds(seconds));
    // Rendering is stopped before the counter is read, and the renderer before the stream it draws
    // from.
    renderer->Stop();
    stream->Stop("ended");
    const uint64_t frames = state->frames.load();
    std::cout << "RECEIVED " << frames << " frames" << std::endl;
    {
        std::lock_guard<std::mutex> lock(state->mutex);
        // The renderer and the local stream reference are declared after the session and are
        // destroyed before it. The state is older than the session and would keep its reference
        // longer, so that one is dropped by hand.
        state->stream.reset();
    }
    return frames > 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 5) {
        std::cerr << "usage: subscriber <backend URI> <application file> <origin stream id> <seconds>" << std::endl;
        return 2;
    }
    // Holds for every way out that throws; only a normal return from Subscribe replaces it.
    int status = 1;
    try {
        status = Subscribe(argv[1], argv[2], argv[3], std::atoi(argv[4]));
    } catch (const std::exception& error) {
        std::cerr << "subscriber: " << error.what() << std::endl;
    }
    // Comes after the try block on purpose: by then the session, renderer and stream inside
    // Subscribe are gone, whether it returned or threw.
    consumer::LetSdkThreadsEnd();
    return status;
}
