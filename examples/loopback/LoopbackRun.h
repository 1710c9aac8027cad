#pragma once

#include "ApplicationCredentials.h"
#include "EventLog.h"

#include "Sdk/Common/Disposable.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Kovra/KovraAdmin.h"
#include "Sdk/Kovra/MediaType.h"
#include "Sdk/Kovra/SourceDeviceInfo.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace kovra {
class Kovra;
class MediaStream;
class Publisher;
class Renderer;
class UserMediaStream;
}  // namespace kovra

namespace examples {

class FrameCheck;

struct LoopbackSettings {
    // The backend's base URI, where discovery starts.
    std::string backendUri;
    // The file holding the run's application id and secret.
    std::string applicationFile;
    std::chrono::seconds runTime{10};
    // When set, the rendered frames go to this Y4M file.
    std::string recordFile;
    // When set, the file where the backend keeps the figures of its last second (its "FIGURES" line),
    // read for the progress lines.
    std::string backendFiguresFile;
};

// Publishes the user's media through a backend and subscribes to it in the same session, as an
// application does, through the public API alone. Prints a line per event, and the failing step with
// what went wrong. Every wait ends by the guard's deadline; whatever was started is stopped and the
// session shut down before Run returns.
class LoopbackRun {
public:
    using Clock = std::chrono::steady_clock;

    LoopbackRun(LoopbackSettings settings, Clock::time_point guardDeadline, EventLog& log);
    LoopbackRun(const LoopbackRun&) = delete;
    LoopbackRun& operator=(const LoopbackRun&) = delete;

    // 0 when every step passed, 1 once a step failed.
    int Run();

private:
    struct State;

    bool Steps();
    bool StartSession();
    bool ChooseDevices(kovra::MediaType type, kovra::SourceDeviceInfo* chosen);
    bool IssueStreamToken(const std::string& step, const std::string& originStreamId, std::string* token);
    bool GetUserMedia(const kovra::SourceDeviceInfo& video, const kovra::SourceDeviceInfo& audio);
    bool Publish(const std::string& token);
    bool Subscribe(const std::string& token);
    // Renders the subscribed stream's video, checking each frame against the synthetic camera's pictures.
    bool Render();
    bool RunFor(std::chrono::seconds runTime);
    // "progress: ..." with the frames so far, the last PSNR and the backend's figures of the last second.
    void ReportProgress(Clock::time_point runStart);
    // Prints the frames received and matched, then a failed line for each figure out of bounds: no frame,
    // fewer than 95 % matched, a mean PSNR under 30 dB, or more than 1 s without a frame. False on any.
    bool ReportVideo();
    // Stops the streams, then the session; false when a stream did not end in time.
    bool TearDown();

    // Waits until `ready` holds; false, with the step printed as failed, at the deadline or when the
    // session reported a failure first.
    bool Await(const std::string& step, const std::function<bool()>& ready, Clock::time_point deadline);
    bool Await(const std::string& step, const std::function<bool()>& ready) {
        return Await(step, ready, guardDeadline_);
    }
    // Runs the main queue's work until the deadline or for one poll interval, whichever is sooner; a report
    // from a callback ends it early.
    static void PumpMainQueue(Clock::time_point deadline, Clock::duration interval);
    // False, with the step printed as failed, unless the status is 200.
    bool Check(const std::string& step, common::RequestStatus status);

    const LoopbackSettings settings_;
    const Clock::time_point guardDeadline_;
    EventLog& log_;
    const std::shared_ptr<State> state_;

    ApplicationCredentials credentials_;
    std::shared_ptr<kovra::Kovra> session_;
    std::shared_ptr<kovra::KovraAdmin> admin_;
    std::unique_ptr<common::Disposable> idleSubscription_;
    std::shared_ptr<kovra::Renderer> renderer_;
    const std::shared_ptr<FrameCheck> frameCheck_;
    bool initialized_ = false;
    bool started_ = false;
    // When the streams started running, and when they stopped, on the steady clock.
    Clock::time_point runStart_{};
    Clock::time_point runEnd_{};
    size_t framesAtLastProgress_ = 0;
};

}  // namespace examples
}  // namespace tavrin
