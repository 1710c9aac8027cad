// publisher <backend URI> <application file> <seconds>: publishes the synthetic camera and microphone
// (TAVRIN_SYNTHETIC_MEDIA_SOURCE=1) through the installed SDK, prints "PUBLISHING <stream id>" and keeps
// publishing until its standard input closes or the seconds have passed. Exits 0 when the stream was
// published and did not end before it was stopped.
#include "ConsumerSession.h"

#include "Sdk/Kovra/DeviceCapability.h"
#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/SourceDeviceInfo.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <poll.h>
#include <unistd.h>

#include <cstdlib>
#include <exception>
#include <iostream>
#include <vector>

namespace {

namespace kovra = tavrin::kovra;
using consumer::Clock;
using tavrin::common::RequestStatus;

// What the SDK's callbacks report, shared with them: they may run after the caller has returned.
struct PublisherState {
    std::mutex mutex;
    // Unset until an enumeration has answered. An empty list is an answer too, so a wait on
    // has_value() ends even when no device is listed.
    std::optional<std::vector<kovra::SourceDeviceInfo>> devices;
    // Shared by the user media request and the publish request, which run one after the other; it
    // has to be cleared between them.
    bool answered = false;
    bool failed = false;
    bool ended = false;
    std::shared_ptr<kovra::UserMediaStream> userMedia;
    std::shared_ptr<kovra::Publisher> publisher;

    // Runs the condition with the mutex held and hands back its result. Writers go through it as
    // well and return a value only to fit the signature. The mutex is not recursive, so a
    // condition must not call Holds again.
    bool Holds(const std::function<bool(PublisherState&)>& condition) {
        std::lock_guard<std::mutex> lock(mutex);
        return condition(*this);
    }
};

// The synthetic device of the kind, or none.
std::string SyntheticDevice(kovra::Kovra& session, kovra::MediaType type, const std::shared_ptr<PublisherState>& state,
                            Clock::time_point deadline) {
    // The same state serves the video and then the audio enumeration. Without this reset the
    // second wait would be satisfied at once by the list left from the first.
    state->Holds([](PublisherState& s) { return (s.devices.reset(), true); });
    session.EnumerateSourceDevices(
        [state](const std::shared_ptr<kovra::Kovra>&, const std::vector<kovra::SourceDeviceInfo>& listed) {
            state->Holds([&listed](PublisherState& s) { return (s.devices = listed, true); });
        },
        type);
    if (!consumer::PumpUntil([state] { return state->Holds([](PublisherState& s) { return s.devices.has_value(); }); },
                             deadline)) {
        return "";
    }
    // A late callback may still replace the list, so the lock is held for the whole walk through
    // it.
    std::lock_guard<std::mutex> lock(state->mutex);
    for (const auto& device : *state->devices) {
        if (device.deviceType == kovra::SourceDeviceType::Synthetic) {
            return device.id;
        }
    }
    return "";
}

// True once standard input has closed.
bool InputClosed() {
    // A timeout of 0 makes this a mere look, so it can be asked on each turn of the pump without
    // holding it up.
    pollfd input{STDIN_FILENO, POLLIN, 0};
    if (::poll(&input, 1, 0) <= 0) {
        return false;
    }
    char byte;
    // Input that is ready is either data or the end. One byte is taken per call, so typed text is
    // used up and ignored, while a read of 0 bytes (end of file) or an error counts as closed.
    return ::read(STDIN_FILENO, &byte, 1) <= 0;
}

int Publish(const std::string& backendUri, const std::string& applicationFile, int seconds) {
    // One deadline covers the whole set-up: session, devices, user media, token and publishing.
    // With 60 seconds asked for, these steps share 90. The publishing time itself is measured
    // afresh further down.
    const auto deadline = Clock::now() + std::chrono::seconds(30 + seconds);
    const auto state = std::make_shared<PublisherState>();
    consumer::ConsumerSession session(backendUri, applicationFile);
    if (!session.Start(deadline)) {
        std::cerr << "publisher: the session did not start" << std::endl;
        return 1;
    }
    kovra::UserMediaOptions options;
    // Each kind is pinned to its synthetic device by an Exact constraint on the device id. An
    // empty id means that the enumeration timed out or listed no synthetic device; both end the
    // run here.
    for (const auto type : {kovra::MediaType::Video, kovra::MediaType::Audio}) {
        const std::string device = SyntheticDevice(session.Get(), type, state, deadline);
        if (device.empty()) {
            std::cerr << "publisher: no synthetic device (is TAVRIN_SYNTHETIC_MEDIA_SOURCE=1 set?)" << std::endl;
            return 1;
        }
        (type == kovra::MediaType::Video ? options.video : options.audio)
            .capabilityConstraints[kovra::DeviceCapability::DeviceId] = {
            kovra::DeviceConstraint(kovra::ConstraintType::Exact, device)};
    }
    const auto answered = [state] { return state->Holds([](PublisherState& s) { return s.answered; }); };
    session.Get().GetUserMedia(options, [state](const std::shared_ptr<kovra::Kovra>&, RequestStatus status,
                                                const std::shared_ptr<kovra::UserMediaStream>& stream) {
        // Capturing by reference is fine here, since Holds runs the lambda before the callback
        // returns.
        state->Holds([&](PublisherState& s) {
            s.answered = true;
            // An Ok status without a stream counts as a failure too, because the stream is
            // dereferenced later without another check.
            s.failed = status != RequestStatus::kOk || !stream;
            s.userMedia = stream;
            return true;
        });
    });
    // The failed flag is looked at only after the wait has succeeded; before an answer it is still
    // false and says nothing.
    if (!consumer::PumpUntil(answered, deadline) || state->Holds([](PublisherState& s) { return s.failed; })) {
        std::cerr << "publisher: no user media" << std::endl;
        return 1;
    }
    const std::string token = session.IssueStreamToken("", deadline);
    if (token.empty()) {
        std::cerr << "publisher: no stream token" << std::endl;
        return 1;
    }
    // Still true from the user media request; left so, the next wait would end before the publish
    // request had answered.
    state->Holds([](PublisherState& s) { return (s.answered = false, true); });
    // The state holds the publisher, and the publisher is given a callback that refers to the
    // state. A strong capture there would tie the two in a cycle that keeps both alive.
    const std::weak_ptr<PublisherState> weakState = state;
    session.Get().Publish(
        token, state->userMedia->GetMediaStream(),
        [weakState](const std::shared_ptr<kovra::Kovra>&, RequestStatus status,
                    const std::shared_ptr<kovra::Publisher>& published) {
            // Holds the state for the length of the callback. It is null when the answer comes
            // after Publish has given up and returned.
            const auto state = weakState.lock();
            if (!state) {
                return;
            }
            // Set at once, so that an end between the answer and the caller's turn is not missed.
            if (published) {
                published->SetPublisherEndedCallback([weakState](const std::shared_ptr<kovra::Publisher>&,
                                                                 kovra::StreamEndedReason, const std::string&) {
                    if (const auto state = weakState.lock()) {
                        state->Holds([](PublisherState& s) { return (s.ended = true); });
                    }
                });
            }
            state->Holds([&](PublisherState& s) {
                s.answered = true;
                s.failed = status != RequestStatus::kOk || !published;
                s.publisher = published;
                return true;
            });
        },
        {});
    if (!consumer::PumpUntil(answered, deadline) || state->Holds([](PublisherState& s) { return s.failed; })) {
        std::cerr << "publisher: not published" << std::endl;
        return 1;
    }
    std::cout << "PUBLISHING " << state->publisher->GetStreamId() << std::endl;
    const auto ended = [state] { return state->Holds([](PublisherState& s) { return s.ended; }); };
    // A fresh clock starts here, so slow set-up does not shorten the publishing time. Whichever
    // comes first ends the wait: the stream's end, closed input or the time limit.
    consumer::PumpUntil([&ended] { return ended() || InputClosed(); }, Clock::now() + std::chrono::seconds(seconds));
    // Read before Stop, because the stop is expected to raise the ended callback as well;
    // afterwards the two cases could not be told apart.
    const bool endedOnItsOwn = ended();
    state->publisher->Stop("ended");
    // Gives the ended callback up to 10 s to arrive. The result is not used: a missing callback
    // does not change the exit code.
    consumer::PumpUntil(ended, Clock::now() + std::chrono::seconds(10));
    std::cout << (endedOnItsOwn ? "ENDED before it was stopped" : "STOPPED") << std::endl;
    // The state was created before the session and so outlives it. Dropping the SDK objects here
    // releases the state's references while the session still exists.
    state->Holds([](PublisherState& s) {
        s.publisher.reset();
        s.userMedia.reset();
        return true;
    });
    return endedOnItsOwn ? 1 : 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: publisher <backend URI> <application file> <seconds>" << std::endl;
        return 2;
    }
    // Stays 1 when Publish throws, so an exception is reported as a failed run.
    int status = 1;
    try {
        status = Publish(argv[1], argv[2], std::atoi(argv[3]));
    } catch (const std::exception& error) {
        std::cerr << "publisher: " << error.what() << std::endl;
    }
    // Reached after a normal return and after a caught exception alike, when the session and the
    // other locals of Publish have already been destroyed.
    consumer::LetSdkThreadsEnd();
    return status;
}
