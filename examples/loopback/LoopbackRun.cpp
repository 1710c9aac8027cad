/*
 * Publishes a synthetic camera and audio source to a backend, subscribes to that same stream,
 * renders it and judges the rendered frames by match share, mean PSNR and longest gap. Steps walks
 * through this in a fixed order, as each stage needs what the one before left behind. Requests are
 * asynchronous: a callback stores its answer in the shared State under the mutex, and Await pumps
 * the main queue until the answer, a failure or a deadline comes. Frames take another path, from
 * the SDK's callbacks into FrameCheck, which the main thread drains while the streams run.
 * TearDown follows however Steps ended, and the exit code needs both.
 */
#include "LoopbackRun.h"

#include "FrameCheck.h"
#include "Y4mWriter.h"

#include "Common/Threading/Apple/MainQueue.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Kovra/DeviceCapability.h"
#include "Sdk/Kovra/DeviceConstraint.h"
#include "Sdk/Kovra/KovraFactory.h"
#include "Sdk/Kovra/KovraInitializeOptions.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Kovra/Publisher.h"
#include "Sdk/Kovra/Renderer.h"
#include "Sdk/Kovra/RendererOptions.h"
#include "Sdk/Kovra/StreamEndedReason.h"
#include "Sdk/Kovra/SubscribeOptions.h"
#include "Sdk/Kovra/UserMediaOptions.h"
#include "Sdk/Kovra/UserMediaStream.h"

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <fstream>
#include <iomanip>
#include <mutex>
#include <optional>
#include <sstream>

namespace tavrin {
namespace examples {

namespace {

using common::RequestStatus;
using namespace std::chrono_literals;

// How long stopping waits for each end once a step has failed: the backend may be gone.
constexpr auto kEndWaitAfterFailure = 10s;
// Waits pump the main queue, as an application's main thread does, and look at the callbacks' reports
// this often; while the streams run, the rendered frames are checked and the reports looked at less often
// (a failure reported ends the wait at once).
constexpr auto kPollInterval = 10ms;
// The frame check also wakes the run once a batch of frames waits.
constexpr auto kRunPollInterval = 1s;
constexpr auto kProgressInterval = 1s;
// What a run must reach: the share of rendered frames that match their source pictures, their mean PSNR,
// and the longest time without a frame.
constexpr double kLeastMatchedPercent = 95;
// Equal to FrameCheck::kMatchingPsnr, but applied to the mean over the compared frames, so frames
// that did not match pull it down and can fail a run whose matched share is high enough.
constexpr double kLeastMeanPsnr = 30;
constexpr auto kLongestStall = 1s;

// FrameCheck measures gaps in microseconds on the steady clock, so the bounds of the run are put
// into that unit before they are compared with arrival times.
int64_t RunSteadyMicroseconds(LoopbackRun::Clock::time_point time) {
    return std::chrono::duration_cast<std::chrono::microseconds>(time.time_since_epoch()).count();
}

// "<in> kbit/s in, <out> kbit/s out, loss <share> %" from the backend's last "FIGURES received_kbps=<x>
// sent_kbps=<y> dropped=<n> offered=<m>" line: what it sent the subscriber comes in, what it received from
// the publisher went out. Empty while the file holds no such line.
std::string DescribeBackendFigures(const std::string& path) {
    // A file that cannot be opened fails the first read and counts as holding no figures. The file
    // must begin with FIGURES; after that, words without an equals sign are skipped and a repeated
    // key overwrites the earlier value, so the last one stands.
    std::ifstream file(path);
    std::string word;
    if (!(file >> word) || word != "FIGURES") {
        return "";
    }
    // -1 marks a figure not seen yet, which keeps a genuine 0 apart from a missing one.
    double received = -1;
    double sent = -1;
    double dropped = -1;
    double offered = -1;
    while (file >> word) {
        const auto equals = word.find('=');
        if (equals == std::string::npos) {
            continue;
        }
        const std::string key = word.substr(0, equals);
        // An unknown key leaves the pointer null and its word is skipped, so further figures on
        // the line do no harm.
        double* const value = key == "received_kbps" ? &received
                              : key == "sent_kbps"   ? &sent
                              : key == "dropped"     ? &dropped
                              : key == "offered"     ? &offered
                                                     : nullptr;
        char* end = nullptr;
        // The number must fill the rest of the word: for "dropped=12" end stops at the terminator
        // and 12 is taken, while "dropped=" and "dropped=12x" are skipped and leave the figure as
        // it was.
        const double number = std::strtod(word.c_str() + equals + 1, &end);
        if (value == nullptr || end == word.c_str() + equals + 1 || *end != '\0') {
            continue;
        }
        *value = number;
    }
    // All four figures are needed, so a partly written line gives no text rather than a misleading
    // one.
    if (received < 0 || sent < 0 || dropped < 0 || offered < 0) {
        return "";
    }
    std::ostringstream text;
    // The names change sides here, because the backend's sent figure is what this program takes
    // in. With dropped=5 and offered=200 the loss is 100 * 5 / 200 = 2.5 %; with nothing offered
    // it is 0.0, which avoids dividing by zero.
    text << std::fixed << std::setprecision(1) << sent << " kbit/s in, " << received << " kbit/s out, loss "
         << (offered > 0 ? 100 * dropped / offered : 0.0) << " %";
    return text.str();
}

// The switch has no default case, so a compiler that checks switches over enums can point out a
// reason added later. A value outside the list falls through to "unknown".
std::string ReasonName(kovra::StreamEndedReason reason) {
    switch (reason) {
        case kovra::StreamEndedReason::Ended:
            return "Ended";
        case kovra::StreamEndedReason::Failed:
            return "Failed";
        case kovra::StreamEndedReason::Censored:
            return "Censored";
        case kovra::StreamEndedReason::Maintenance:
            return "Maintenance";
        case kovra::StreamEndedReason::Capacity:
            return "Capacity";
        case kovra::StreamEndedReason::AppBackground:
            return "AppBackground";
        case kovra::StreamEndedReason::Custom:
            return "Custom";
        case kovra::StreamEndedReason::Overload:
            return "Overload";
        case kovra::StreamEndedReason::KovraStop:
            return "KovraStop";
    }
    return "unknown";
}

// The cast cuts off fractions: 1999 microseconds read as "1 ms".
std::string Milliseconds(LoopbackRun::Clock::duration duration) {
    return std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(duration).count()) + " ms";
}

// Turns a value into text through its stream operator, which the type must have; used for SDK
// enums and statuses in log lines.
template <typename T>
std::string Text(const T& value) {
    std::ostringstream stream;
    stream << value;
    return stream.str();
}

}  // namespace

// What the session's callbacks reported, read by the main thread under the lock.
struct LoopbackRun::State {
    // One request's answer. An empty status means that none has come yet, and the waits test the
    // status rather than the value, because a refused request may bring an empty or null value.
    // Callbacks set both within one Update, so a reader under the lock sees them together.
    template <typename T>
    struct Answer {
        std::optional<RequestStatus> status;
        T value{};
    };

    std::mutex mutex;
    // Set by an event that ends the run early: the session going offline, a stream ending on its own.
    std::string failure;
    // From here on, ends and going offline are expected.
    bool stopping = false;

    Answer<std::string> authentication;
    bool online = false;
    // Optional, so that an empty device list is told apart from a list that has not arrived.
    std::optional<std::vector<kovra::SourceDeviceInfo>> devices;
    Answer<std::string> token;
    Answer<std::shared_ptr<kovra::UserMediaStream>> userMedia;
    Answer<std::shared_ptr<kovra::Publisher>> publisher;
    Answer<std::shared_ptr<kovra::MediaStream>> subscriber;
    bool publisherEnded = false;
    bool subscriberEnded = false;

    // Applies a change under the lock and releases it before stopping the pump, so the woken main
    // thread need not wait for the mutex. The mutex is not recursive: the change must not call
    // Update or FailUnlessStopping itself.
    template <typename Change>
    void Update(Change&& change) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            change();
        }
        // The main thread looks at the change now rather than at the end of its pump.
        threading::apple::MainQueue::Instance().Stop();
    }

    // Keeps the first failure only: when the session goes offline and both streams then end, the
    // log names the session. The stopping flag is read under the same lock that TearDown sets it
    // under, so an end that comes after it is not taken for a failure.
    void FailUnlessStopping(const std::string& what) {
        Update([&] {
            if (!stopping && failure.empty()) {
                failure = what;
            }
        });
    }
};

// The wake function stops the pump, so RunFor gets to Process before its slice is over. The frame
// check sits in a shared pointer because its callbacks hold it weakly. The log is captured by
// reference in the session's callbacks and must outlive them.
LoopbackRun::LoopbackRun(LoopbackSettings settings, Clock::time_point guardDeadline, EventLog& log)
    : settings_(std::move(settings)),
      guardDeadline_(guardDeadline),
      log_(log),
      state_(std::make_shared<State>()),
      frameCheck_(std::make_shared<FrameCheck>([] { threading::apple::MainQueue::Instance().Stop(); })) {}

// An exception from either half becomes a logged failure. TearDown has its own try block because
// Steps may fail or throw with the session already started and streams open.
int LoopbackRun::Run() {
    bool passed = false;
    try {
        passed = Steps();
    } catch (const std::exception& error) {
        log_.Fail("running", error.what());
    }
    bool tornDown = false;
    try {
        tornDown = TearDown();
    } catch (const std::exception& error) {
        log_.Fail("stopping", error.what());
    }
    return passed && tornDown ? 0 : 1;
}

// Stops at the first stage that fails, which has logged its reason by then. It cleans up nothing
// itself: the members and flags it has set by that point tell TearDown what there is to stop.
bool LoopbackRun::Steps() {
    std::string error;
    if (!ApplicationCredentials::TryRead(settings_.applicationFile, &credentials_, &error)) {
        log_.Fail("reading the application", error);
        return false;
    }
    log_.Say("application " + credentials_.applicationId + " (its secret stays unprinted)");
    try {
        session_ = kovra::KovraFactory::CreateKovra(settings_.backendUri);
    } catch (const std::exception& error) {
        log_.Fail("creating the session", error.what());
        return false;
    }
    // The session may come wrapped in a decorator, and the cast needs the object inside. Start and
    // the token requests go through admin_, the other calls through session_, and TearDown lets go
    // of both.
    admin_ = std::dynamic_pointer_cast<kovra::KovraAdmin>(sdk::api::TransparentDecoratorHelper::Unwrap(session_));
    if (!admin_) {
        log_.Fail("creating the session", "the session has no administrative requests");
        return false;
    }
    kovra::KovraInitializeOptions options;
    // The program prints its own lines and ends on its own guard: the SDK neither logs to the console nor
    // takes over the termination signals.
    options.ConfigureLogging = false;
    options.EnableProcessTerminationSignalHandling = false;
    session_->Initialize(options);
    // Set only once Initialize has returned, so TearDown does not shut down a session whose
    // initialization threw.
    initialized_ = true;
    log_.Say("initialized for " + settings_.backendUri);

    const std::weak_ptr<State> weakState = state_;
    EventLog& log = log_;
    // Kept in a member so that TearDown can end the subscription before it stops the session. The
    // weak state serves here only to tell whether the run still exists before the log is used.
    idleSubscription_ =
        session_->GetObservableIsIdleStatus()->Subscribe([weakState, &log](const common::ObservableChange<bool>& idle) {
            if (weakState.lock()) {
                log.Say(std::string("idle: ") + (idle.value ? "yes" : "no"));
            }
        });

    if (!StartSession()) {
        return false;
    }
    kovra::SourceDeviceInfo video;
    kovra::SourceDeviceInfo audio;
    if (!ChooseDevices(kovra::MediaType::Video, &video) || !ChooseDevices(kovra::MediaType::Audio, &audio)) {
        return false;
    }
    std::string publishToken;
    if (!IssueStreamToken("publish token", "", &publishToken) || !GetUserMedia(video, audio) ||
        !Publish(publishToken)) {
        return false;
    }
    // The subscribe token is issued for the published stream's id, so it can be requested only
    // after Publish has succeeded. Publish returns true only with a publisher present, hence the
    // use without a null check.
    std::string originStreamId;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        originStreamId = state_->publisher.value->GetStreamId();
    }
    std::string subscribeToken;
    if (!IssueStreamToken("subscribe token", originStreamId, &subscribeToken) || !Subscribe(subscribeToken)) {
        return false;
    }
    // Each stage runs only if the one before passed, so a run cut short by a failure prints no
    // video figures and is judged by that failure alone.
    return Render() && RunFor(settings_.runTime) && ReportVideo();
}

// Waits in two stages, first for the answer to authentication and then for the session to be
// online. A refusal is thus reported at once with its status, instead of as a timeout while
// waiting to go online.
bool LoopbackRun::StartSession() {
    const std::weak_ptr<State> weakState = state_;
    EventLog& log = log_;
    const auto startedAt = Clock::now();
    admin_->Start(
        credentials_.applicationId, credentials_.secret,
        [weakState, &log, startedAt](const std::shared_ptr<kovra::Kovra>&, RequestStatus status,
                                     const std::string& sessionId) {
            if (const auto state = weakState.lock()) {
                if (status == RequestStatus::kOk) {
                    log.Say("authenticated, session " + sessionId + ", in " + Milliseconds(Clock::now() - startedAt));
                }
                state->Update([&] {
                    state->authentication.status = status;
                    state->authentication.value = sessionId;
                });
            }
        },
        [weakState, &log](const std::shared_ptr<kovra::Kovra>&) {
            if (const auto state = weakState.lock()) {
                log.Say("online");
                state->Update([&] { state->online = true; });
            }
        },
        [weakState, &log](const std::shared_ptr<kovra::Kovra>&) {
            if (const auto state = weakState.lock()) {
                log.Say("offline");
                state->FailUnlessStopping("the session went offline");
            }
        });
    // Set as soon as the request is made, not when it is answered: TearDown then calls Stop even
    // when authentication was refused or timed out.
    started_ = true;
    const auto answered = [this] {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->authentication.status.has_value();
    };
    if (!Await("starting", answered)) {
        return false;
    }
    RequestStatus status;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // The optional holds a value here, since Await returned true only after seeing it set.
        status = *state_->authentication.status;
    }
    if (!Check("starting", status)) {
        return false;
    }
    // The online callback may have come before this wait begins. The flag is not cleared again, so
    // Await then returns at once.
    return Await("going online", [this] {
        std::lock_guard<std::mutex> lock(state_->mutex);
        return state_->online;
    });
}

// Takes the first synthetic device of the given type. *chosen is written only on success.
bool LoopbackRun::ChooseDevices(kovra::MediaType type, kovra::SourceDeviceInfo* chosen) {
    const std::string kind = type == kovra::MediaType::Video ? "video" : "audio";
    const std::weak_ptr<State> weakState = state_;
    // Both device types share this slot. Without the reset, the audio call would find the video
    // list still there and choose from it without waiting.
    state_->Update([this] { state_->devices.reset(); });
    session_->EnumerateSourceDevices(
        [weakState](const std::shared_ptr<kovra::Kovra>&, const std::vector<kovra::SourceDeviceInfo>& devices) {
            if (const auto state = weakState.lock()) {
                state->Update([&] { state->devices = devices; });
            }
        },
        type);
    if (!Await("listing " + kind + " devices", [this] {
            std::lock_guard<std::mutex> lock(state_->mutex);
            return state_->devices.has_value();
        })) {
        return false;
    }
    std::vector<kovra::SourceDeviceInfo> devices;
    {
        // Copies the list so that the log lines and the search below work without holding the
        // lock.
        std::lock_guard<std::mutex> lock(state_->mutex);
        devices = *state_->devices;
    }
    std::string names;
    for (const auto& device : devices) {
        names += (names.empty() ? "" : ", ") + device.name + " (" + Text(device.deviceType) + ")";
    }
    log_.Say(kind + " devices: " + (names.empty() ? "none" : names));
    // The synthetic devices make deterministic media; they are listed when synthetic sources are in use.
    const auto synthetic = std::find_if(devices.begin(), devices.end(), [](const kovra::SourceDeviceInfo& device) {
        return device.deviceType == kovra::SourceDeviceType::Synthetic;
    });
    if (synthetic == devices.end()) {
        log_.Fail("choosing the " + kind + " device",
                  "no synthetic device is listed (is TAVRIN_SYNTHETIC_MEDIA_SOURCE=1 set?)");
        return false;
    }
    *chosen = *synthetic;
    log_.Say(kind + " device chosen: " + chosen->name);
    return true;
}

// An empty originStreamId requests the token for publishing, a stream's id the one for subscribing
// to it. Needs the session id that StartSession stored.
bool LoopbackRun::IssueStreamToken(const std::string& step, const std::string& originStreamId, std::string* token) {
    const std::weak_ptr<State> weakState = state_;
    std::string sessionId;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Clears the slot, which both tokens share. Otherwise the second call would see the first
        // one's status and hand back the publish token. For the same reason, two requests must not
        // overlap.
        state_->token = State::Answer<std::string>();
        sessionId = state_->authentication.value;
    }
    admin_->IssueStreamToken(
        credentials_.applicationId, credentials_.secret, sessionId,
        [weakState](const std::shared_ptr<kovra::Kovra>&, const RequestStatus& status, const std::string& issued) {
            if (const auto state = weakState.lock()) {
                state->Update([&] {
                    state->token.status = status;
                    state->token.value = issued;
                });
            }
        },
        originStreamId, {});
    if (!Await(step, [this] {
            std::lock_guard<std::mutex> lock(state_->mutex);
            return state_->token.status.has_value();
        })) {
        return false;
    }
    RequestStatus status;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // The token is moved out before the status is checked, so the caller may use *token only
        // when this method returns true.
        status = *state_->token.status;
        *token = std::move(state_->token.value);
    }
    if (!Check(step, status)) {
        return false;
    }
    log_.Say(step + " issued" + (originStreamId.empty() ? "" : " for stream " + originStreamId));
    return true;
}

bool LoopbackRun::GetUserMedia(const kovra::SourceDeviceInfo& video, const kovra::SourceDeviceInfo& audio) {
    kovra::UserMediaOptions options;
    // Exact constraints pin the capture to the chosen devices. FrameCheck regenerates the
    // synthetic camera's pictures, so frames from another camera would have nothing to match.
    options.video.capabilityConstraints[kovra::DeviceCapability::DeviceId] = {
        kovra::DeviceConstraint(kovra::ConstraintType::Exact, video.id)};
    options.audio.capabilityConstraints[kovra::DeviceCapability::DeviceId] = {
        kovra::DeviceConstraint(kovra::ConstraintType::Exact, audio.id)};
    const std::weak_ptr<State> weakState = state_;
    session_->GetUserMedia(options, [weakState](const std::shared_ptr<kovra::Kovra>&, RequestStatus status,
                                                const std::shared_ptr<kovra::UserMediaStream>& userMedia) {
        if (const auto state = weakState.lock()) {
            state->Update([&] {
                state->userMedia.status = status;
                state->userMedia.value = userMedia;
            });
        }
    });
    if (!Await("getting user media", [this] {
            std::lock_guard<std::mutex> lock(state_->mutex);
            return state_->userMedia.status.has_value();
        })) {
        return false;
    }
    RequestStatus status;
    std::shared_ptr<kovra::UserMediaStream> userMedia;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        status = *state_->userMedia.status;
        userMedia = state_->userMedia.value;
    }
    if (!Check("getting user media", status)) {
        return false;
    }
    // A missing user media and one without a stream end in the same failure below. Publish relies
    // on this check when it takes the stream without testing for null.
    const auto stream = userMedia ? userMedia->GetMediaStream() : nullptr;
    if (!stream) {
        log_.Fail("getting user media", "the user media has no media stream");
        return false;
    }
    log_.Say("user media: " + std::to_string(stream->GetVideoTracks().size()) + " video and " +
             std::to_string(stream->GetAudioTracks().size()) + " audio tracks");
    // The first captured frame dates the source frames, for the time from capture to render.
    if (!stream->GetVideoTracks().empty()) {
        // Set before publishing, so the check sees early captures. Without them the frame duration
        // would have to come from the rendered frames, which give it only while none is missing,
        // and the capture to render time would read 0.
        userMedia->SetFrameReadyCallback(stream->GetVideoTracks().front(), FrameCheck::CaptureCallback(frameCheck_));
    }
    return true;
}

// Publishes the captured stream and leaves the publisher in the state, where Steps, Subscribe and
// TearDown pick it up.
bool LoopbackRun::Publish(const std::string& token) {
    std::shared_ptr<kovra::MediaStream> stream;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        stream = state_->userMedia.value->GetMediaStream();
    }
    // The state holds the publisher and the publisher holds the callbacks set below. A strong
    // pointer in them would close a circle that keeps both alive.
    const std::weak_ptr<State> weakState = state_;
    EventLog& log = log_;
    const auto startedAt = Clock::now();
    session_->Publish(
        token, stream,
        [weakState, &log](const std::shared_ptr<kovra::Kovra>&, RequestStatus status,
                          const std::shared_ptr<kovra::Publisher>& publisher) {
            const auto state = weakState.lock();
            if (!state) {
                return;
            }
            // Set here, so that no change between the answer and the main thread's turn is missed.
            if (publisher) {
                publisher->SetDataQualityChangedCallback([weakState, &log](const std::shared_ptr<kovra::Publisher>&,
                                                                           const kovra::DataQualityStatus& quality,
                                                                           const kovra::DataQualityReason& reason) {
                    if (weakState.lock()) {
                        log.Say("publisher data quality: " + Text(quality) + ", limited by " + Text(reason));
                    }
                });
                publisher->SetPublisherEndedCallback([weakState, &log](const std::shared_ptr<kovra::Publisher>&,
                                                                       kovra::StreamEndedReason reason,
                                                                       const std::string& description) {
                    if (const auto state = weakState.lock()) {
                        log.Say("publisher ended: " + ReasonName(reason) + " (" + description + ")");
                        // Two separate updates, since each takes the lock itself. The flag is what
                        // TearDown waits for; the failure matters only when the stream ends while
                        // the run still needs it, and is dropped once stopping is set.
                        state->Update([&] { state->publisherEnded = true; });
                        state->FailUnlessStopping("the published stream ended (" + description + ")");
                    }
                });
            }
            // Comes after the callbacks are set: the status is what releases the waiting main
            // thread, which then finds a publisher that already reports its end.
            state->Update([&] {
                state->publisher.status = status;
                state->publisher.value = publisher;
            });
        },
        {});
    if (!Await("publishing", [this] {
            std::lock_guard<std::mutex> lock(state_->mutex);
            return state_->publisher.status.has_value();
        })) {
        return false;
    }
    RequestStatus status;
    std::shared_ptr<kovra::Publisher> publisher;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        status = *state_->publisher.status;
        publisher = state_->publisher.value;
    }
    if (!Check("publishing", status)) {
        return false;
    }
    // A good status does not prove that an object came with it, and later steps use the stored
    // publisher unchecked.
    if (!publisher) {
        log_.Fail("publishing", "status 200 without a publisher");
        return false;
    }
    log_.Say("publisher: status 200, stream " + publisher->GetStreamId() + ", set up in " +
             Milliseconds(Clock::now() - startedAt));
    return true;
}

// Subscribes to the stream this run published, which closes the loop. The token must have been
// issued for that same stream id.
bool LoopbackRun::Subscribe(const std::string& token) {
    std::string originStreamId;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        originStreamId = state_->publisher.value->GetStreamId();
    }
    const std::weak_ptr<State> weakState = state_;
    EventLog& log = log_;
    kovra::SubscribeOptions options;
    options.OriginStreamId = originStreamId;
    const auto startedAt = Clock::now();
    session_->Subscribe(
        token,
        [weakState, &log](const std::shared_ptr<kovra::Kovra>&, RequestStatus status,
                          const std::shared_ptr<kovra::MediaStream>& stream) {
            const auto state = weakState.lock();
            if (!state) {
                return;
            }
            if (stream) {
                // Set before the answer is stored, as for the publisher, so an end that follows
                // immediately is still reported.
                stream->SetStreamEndedCallback([weakState, &log](const std::shared_ptr<kovra::MediaStream>&,
                                                                 kovra::StreamEndedReason reason,
                                                                 const std::string& description) {
                    if (const auto state = weakState.lock()) {
                        log.Say("subscriber ended: " + ReasonName(reason) + " (" + description + ")");
                        // Releases the wait in TearDown; the call after it turns an end during the
                        // run into a failure.
                        state->Update([&] { state->subscriberEnded = true; });
                        state->FailUnlessStopping("the subscribed stream ended (" + description + ")");
                    }
                });
            }
            state->Update([&] {
                state->subscriber.status = status;
                state->subscriber.value = stream;
            });
        },
        options);
    if (!Await("subscribing", [this] {
            std::lock_guard<std::mutex> lock(state_->mutex);
            return state_->subscriber.status.has_value();
        })) {
        return false;
    }
    RequestStatus status;
    std::shared_ptr<kovra::MediaStream> stream;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        status = *state_->subscriber.status;
        stream = state_->subscriber.value;
    }
    if (!Check("subscribing", status)) {
        return false;
    }
    if (!stream) {
        log_.Fail("subscribing", "status 200 without a stream");
        return false;
    }
    log_.Say("subscriber: status 200, stream of " + originStreamId + ", " +
             std::to_string(stream->GetVideoTracks().size()) + " video and " +
             std::to_string(stream->GetAudioTracks().size()) + " audio tracks, set up in " +
             Milliseconds(Clock::now() - startedAt));
    return true;
}

// Everything that watches the frames is in place before Start, so the first rendered frame is
// already checked and recorded. Only the first video track is looked at.
bool LoopbackRun::Render() {
    std::shared_ptr<kovra::MediaStream> stream;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        stream = state_->subscriber.value;
    }
    if (stream->GetVideoTracks().empty()) {
        log_.Fail("rendering", "the subscribed stream has no video track");
        return false;
    }
    // The audio is not played out; the video renders into the display, which decodes it, and every decoded
    // frame passes the frame check on its way.
    kovra::RendererOptions options;
    options.useNullAudioDevice = true;
    // Kept in a member, so the renderer lives on after this method until TearDown stops it.
    renderer_ = stream->CreateRenderer(options);
    if (!renderer_) {
        log_.Fail("rendering", "the stream made no renderer");
        return false;
    }
    EventLog& log = log_;
    renderer_->SetRenderSurfaceReadyCallback(
        [&log](const std::shared_ptr<kovra::Renderer>&, const void*) { log.Say("render surface ready"); });
    renderer_->SetFrameReadyCallback(stream->GetVideoTracks().front(), FrameCheck::Callback(frameCheck_));
    if (!settings_.recordFile.empty()) {
        // Record reports only a failure to close the writer before, and there is none yet. Trouble
        // with the new writer shows in ReportVideo, through GetRecordingError or when the
        // recording is closed.
        std::string unused;
        frameCheck_->Record(std::make_unique<Y4mWriter>(settings_.recordFile), &unused);
    }
    const auto status = renderer_->Start();
    if (status != kovra::RendererStartStatus::Ok) {
        log_.Fail("rendering", "the renderer did not start (status " + std::to_string(static_cast<int>(status)) + ")");
        return false;
    }
    log_.Say("renderer: started, video into the display");
    return true;
}

// Checks the limits one after another without stopping at the first one missed, so a single run
// shows every figure that fell short.
bool LoopbackRun::ReportVideo() {
    // Must come before any figure is read: it matches the frames still queued, and a short run may
    // only now get its frame duration.
    frameCheck_->Finish();
    const size_t received = frameCheck_->Received();
    const size_t matched = frameCheck_->Matched();
    // Divided as a double to keep the fraction: 1000500 microseconds give 1000.5 ms, which is over
    // the 1000 ms limit, where whole milliseconds would give 1000 and pass. The span also covers
    // the wait for the first frame and the time after the last.
    const double gap = static_cast<double>(frameCheck_->LongestGapMicroseconds(RunSteadyMicroseconds(runStart_),
                                                                               RunSteadyMicroseconds(runEnd_))) /
                       1000;
    std::ostringstream line;
    line << "video: " << received << " frames received, " << matched << " matched their source pictures, mean PSNR "
         << std::fixed << std::setprecision(1) << frameCheck_->MeanPsnr() << " dB, capture to render p50 "
         << frameCheck_->CaptureToRenderMilliseconds(50) << " ms, p95 " << frameCheck_->CaptureToRenderMilliseconds(95)
         << " ms, longest gap " << gap << " ms";
    log_.Say(line.str());
    bool passed = true;
    const auto fail = [this, &passed](const std::string& figure, const std::string& detail) {
        log_.Fail(figure, detail);
        passed = false;
    };
    // Without frames the share would divide by zero and the other limits would say nothing more,
    // so this one failure stands for them.
    if (received == 0) {
        fail("rendering", "no video frame was rendered");
    } else {
        // The limit itself passes: 950 of 1000 frames give 95 %, while 949 give 94.9 % and fail.
        // Received includes frames still kept for want of a frame duration, so frames that were
        // never matched count against the share.
        const double percent = 100 * static_cast<double>(matched) / static_cast<double>(received);
        if (percent < kLeastMatchedPercent) {
            std::ostringstream detail;
            detail << matched << " of " << received << " frames (" << std::fixed << std::setprecision(1) << percent
                   << " %) matched their source pictures, fewer than " << kLeastMatchedPercent << " %";
            fail("matched frames", detail.str());
        }
        if (frameCheck_->MeanPsnr() < kLeastMeanPsnr) {
            std::ostringstream detail;
            detail << std::fixed << std::setprecision(1) << frameCheck_->MeanPsnr() << " dB, under " << kLeastMeanPsnr
                   << " dB";
            fail("mean PSNR", detail.str());
        }
        if (gap > static_cast<double>(std::chrono::milliseconds(kLongestStall).count())) {
            std::ostringstream detail;
            detail << "no frame for " << std::fixed << std::setprecision(1) << gap << " ms, more than "
                   << std::chrono::milliseconds(kLongestStall).count() << " ms";
            fail("video stall", detail.str());
        }
    }
    if (const auto* recording = frameCheck_->GetRecording()) {
        // The reason and both counts are copied first, because Record(nullptr) below takes the
        // writer out of the frame check and the pointer must not be used afterwards.
        const std::string error = frameCheck_->GetRecordingError();
        const size_t written = recording->GetWritten();
        const size_t leftOut = recording->GetLeftOut();
        std::string closing;
        const bool closed = frameCheck_->Record(nullptr, &closing);
        if (!error.empty() || !closed) {
            // An error from writing comes before one from closing, as the earlier cause.
            fail("recording", error.empty() ? closing : error);
        } else {
            log_.Say("recorded " + std::to_string(written) + " frames to " + settings_.recordFile +
                     (leftOut == 0 ? "" : ", " + std::to_string(leftOut) + " of another size left out"));
        }
    }
    return passed;
}

// Returns true when the time is up and false when a callback reported a failure. The guard
// deadline caps the run: with 60 s asked for and 40 s left, it lasts 40 s.
bool LoopbackRun::RunFor(std::chrono::seconds runTime) {
    log_.Say("running for " + std::to_string(runTime.count()) + " s");
    runStart_ = Clock::now();
    runEnd_ = runStart_;
    framesAtLastProgress_ = 0;
    const auto until = std::min(guardDeadline_, runStart_ + runTime);
    auto nextProgress = runStart_ + kProgressInterval;
    while (Clock::now() < until) {
        {
            std::unique_lock<std::mutex> lock(state_->mutex);
            if (!state_->failure.empty()) {
                const std::string failure = state_->failure;
                // Released before logging, so that callbacks wanting to store something do not
                // wait for the log.
                lock.unlock();
                runEnd_ = Clock::now();
                log_.Fail("running", failure);
                return false;
            }
        }
        // Sleeps until the next progress line or the end, whichever is nearer. A state change or a
        // waiting batch of frames ends the sleep early, so each pass has to check the failure and
        // the clock again.
        PumpMainQueue(std::min(until, nextProgress), kRunPollInterval);
        // Runs on the main thread, which also reads the figures for the progress lines and the
        // final report.
        frameCheck_->Process();
        if (Clock::now() >= nextProgress) {
            ReportProgress(runStart_);
            // Counts on from the time that was due, not from now, so delays do not add up: a line
            // printed late at 2.3 s is still followed by one due at 3 s.
            nextProgress += kProgressInterval;
        }
    }
    // Ends the span over which ReportVideo looks for gaps, so teardown time is not counted as a
    // stall.
    runEnd_ = Clock::now();
    return true;
}

// The count in brackets is the growth since the last line: 60 frames after 30 print as "60 frames
// (+30)". The backend's figures file is read afresh each time.
void LoopbackRun::ReportProgress(Clock::time_point runStart) {
    const size_t received = frameCheck_->Received();
    std::ostringstream line;
    line << "progress: " << std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - runStart).count() << " s, "
         << received << " frames (+" << received - framesAtLastProgress_ << "), last PSNR " << std::fixed
         << std::setprecision(1) << frameCheck_->LastPsnr() << " dB";
    framesAtLastProgress_ = received;
    if (!settings_.backendFiguresFile.empty()) {
        const std::string figures = DescribeBackendFigures(settings_.backendFiguresFile);
        line << ", " << (figures.empty() ? "no backend figures yet" : figures);
    }
    log_.Say(line.str());
}

// Takes things down from the consuming end: renderer, subscriber, publisher, then the session.
// Each part is skipped if Steps never got to it, so this works from whatever point Steps stopped
// at.
bool LoopbackRun::TearDown() {
    std::shared_ptr<kovra::MediaStream> subscriber;
    std::shared_ptr<kovra::Publisher> publisher;
    bool failed = false;
    {
        std::lock_guard<std::mutex> lock(state_->mutex);
        // Set before anything is stopped. From here the ends caused below are not recorded as
        // failures, and Await no longer gives up over a failure from the run, which would cut
        // short both waits.
        state_->stopping = true;
        failed = !state_->failure.empty();
        subscriber = state_->subscriber.value;
        publisher = state_->publisher.value;
    }
    if (renderer_) {
        renderer_->Stop();
        renderer_.reset();
    }
    bool passed = true;
    // Worked out anew for each wait, so after a failure each stream gets its own 10 s, up to 20 s
    // for both, but never beyond the guard.
    const auto endDeadline = [this, failed] {
        return failed ? std::min(guardDeadline_, Clock::now() + kEndWaitAfterFailure) : guardDeadline_;
    };
    if (subscriber) {
        log_.Say("stopping the subscriber");
        subscriber->Stop("ended");
        // The flag stays set once a stream has ended, so if that happened during the run this wait
        // is over at once.
        passed = Await(
                     "stopping the subscriber",
                     [this] {
                         std::lock_guard<std::mutex> lock(state_->mutex);
                         return state_->subscriberEnded;
                     },
                     endDeadline()) &&
                 passed;
    }
    if (publisher) {
        log_.Say("stopping the publisher");
        publisher->Stop("ended");
        // Await stands to the left of the && on purpose: the publisher is waited for even when the
        // subscriber timed out. The other way round, a false value would skip the wait.
        passed = Await(
                     "stopping the publisher",
                     [this] {
                         std::lock_guard<std::mutex> lock(state_->mutex);
                         return state_->publisherEnded;
                     },
                     endDeadline()) &&
                 passed;
    }
    idleSubscription_.reset();
    // The run's own references to the streams go before the session stops, both the local copies
    // and those in the state. The latter are cleared under the lock because callbacks write the
    // same fields.
    subscriber.reset();
    publisher.reset();
    state_->Update([this] {
        state_->subscriber.value.reset();
        state_->publisher.value.reset();
        state_->userMedia.value.reset();
    });
    // Stop depends on Start having been called and Shutdown on Initialize, so a session that was
    // initialized but not started is only shut down.
    if (started_) {
        session_->Stop();
        log_.Say("stopped");
    }
    if (initialized_) {
        session_->Shutdown();
        log_.Say("shut down");
    }
    admin_.reset();
    session_.reset();
    return passed;
}

// Tests for the answer first, so one that is already there counts even if a failure was reported
// or the deadline has passed. The function passed in takes the state's mutex itself and must be
// called without it held.
bool LoopbackRun::Await(const std::string& step, const std::function<bool()>& ready, Clock::time_point deadline) {
    while (true) {
        if (ready()) {
            return true;
        }
        std::unique_lock<std::mutex> lock(state_->mutex);
        if (!state_->failure.empty() && !state_->stopping) {
            const std::string failure = state_->failure;
            lock.unlock();
            log_.Fail(step, failure);
            return false;
        }
        lock.unlock();
        if (Clock::now() >= deadline) {
            // When the guard comes before the 10 s limit, the caller's deadline is the guard's own
            // value, so comparing the two tells which limit ran out.
            log_.Fail(step, deadline == guardDeadline_ ? "no answer within the guard" : "no answer in time");
            return false;
        }
        PumpMainQueue(deadline, kPollInterval);
    }
}

// Pumps for the interval or the time left, whichever is shorter: with 4 ms to the deadline and an
// interval of 10 ms it pumps for 4 ms. Past the deadline the slice is zero or negative and the
// queue is not run at all.
void LoopbackRun::PumpMainQueue(Clock::time_point deadline, Clock::duration interval) {
    const auto slice = std::min<Clock::duration>(interval, deadline - Clock::now());
    if (slice > Clock::duration::zero()) {
        threading::apple::MainQueue::Instance().RunFor(std::chrono::duration_cast<std::chrono::microseconds>(slice));
    }
}

// Logs the failure itself, with the status as a number, so callers only have to return false.
bool LoopbackRun::Check(const std::string& step, RequestStatus status) {
    if (status == RequestStatus::kOk) {
        return true;
    }
    log_.Fail(step, "status " + std::to_string(static_cast<int>(status)));
    return false;
}

}  // namespace examples
}  // namespace tavrin
