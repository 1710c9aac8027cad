/*
 * Holds one input and one output under a single mutex and moves synthetic frames from camera to
 * output. Starting with a connected, frame-generating camera launches a clock thread, which works
 * out size and rate for each tick and calls CaptureFrame; that method can also be called directly.
 * CaptureFrame numbers the frame and passes it to the output, which queues it for its delegate.
 * The input should be added before the output, since adding the output is what copies the camera's
 * pixel formats and creates the connection.
 */
#include "Platform/Capture/CaptureSession.h"

#include "Platform/Capture/CaptureConnection.h"
#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceInput.h"
#include "Platform/Capture/CaptureVideoDataOutput.h"
#include "Platform/Capture/NotificationCenter.h"
#include "Platform/Capture/SyntheticFrameGenerator.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

CaptureSession::CaptureSession()
    : supportedPresets_{kPresetHigh, kPreset1920x1080, kPreset1280x720, kPreset640x480, kPreset352x288},
      preset_(kPresetHigh) {}

// Destroying a std::thread that is still joinable terminates the process, so the clock has to be
// stopped before the members go.
CaptureSession::~CaptureSession() {
    StopRunning();
}

void CaptureSession::BeginConfiguration() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++configurationDepth_;
}

// Only a depth is kept: setters take effect at once, even between begin and commit. A commit
// without a matching begin is ignored, so the depth stays at zero or above.
void CaptureSession::CommitConfiguration() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (configurationDepth_ > 0) {
        --configurationDepth_;
    }
}

int CaptureSession::GetConfigurationDepth() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return configurationDepth_;
}

bool CaptureSession::CanAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return input && !input_;
}

// A null input, or a second one while the first is still set, is dropped silently; CanAddInput
// tells the caller beforehand.
void CaptureSession::AddInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (input && !input_) {
        input_ = input;
    }
}

void CaptureSession::RemoveInput(const std::shared_ptr<CaptureDeviceInput>& input) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (input_ == input) {
        input_.reset();
    }
}

std::vector<std::shared_ptr<CaptureDeviceInput>> CaptureSession::GetInputs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!input_) {
        return {};
    }
    return {input_};
}

bool CaptureSession::CanAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return output && !output_;
}

void CaptureSession::AddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (output && !output_) {
        output_ = output;
        // Reads the camera through the input, so an output added while there is none gets no
        // formats or connection here.
        if (input_) {
            output_->SetAvailablePixelFormats(input_->GetDevice()->GetAvailablePixelFormats());
            output_->SetConnection(
                std::make_shared<CaptureConnection>(input_->GetDevice()->SupportsVideoOrientation()));
        }
    }
}

void CaptureSession::RemoveOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (output_ == output) {
        // The caller may keep the output after removal, so its connection is cleared before the
        // session lets go of it.
        output_->SetConnection(nullptr);
        output_.reset();
    }
}

std::vector<std::shared_ptr<CaptureVideoDataOutput>> CaptureSession::GetOutputs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!output_) {
        return {};
    }
    return {output_};
}

void CaptureSession::SetSupportedPresets(std::vector<std::string> presets) {
    std::lock_guard<std::mutex> lock(mutex_);
    supportedPresets_ = std::move(presets);
}

bool CaptureSession::CanSetSessionPreset(const std::string& preset) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return std::find(supportedPresets_.begin(), supportedPresets_.end(), preset) != supportedPresets_.end();
}

// An unsupported preset leaves the current one in place. The test is repeated here instead of
// calling CanSetSessionPreset, which would lock the same non-recursive mutex again.
void CaptureSession::SetSessionPreset(const std::string& preset) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (std::find(supportedPresets_.begin(), supportedPresets_.end(), preset) != supportedPresets_.end()) {
        preset_ = preset;
    }
}

std::string CaptureSession::GetSessionPreset() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return preset_;
}

void CaptureSession::StartRunning() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = input_ && input_->GetDevice()->IsConnected();
    // The joinable test keeps a repeated start from launching a second clock. The stop flag is
    // cleared before the thread exists, or the new loop could see the old value and end at once.
    if (running_ && input_->GetDevice()->GeneratesFrames() && !clock_.joinable()) {
        clockStopping_ = false;
        clock_ = std::thread([this] { RunFrameClock(); });
    }
}

// Posts without holding mutex_, so an observer called from Post can use the session; running_ is
// left unchanged.
void CaptureSession::PostRuntimeError() const {
    NotificationCenter::GetDefault().Post(kRuntimeErrorNotification, this);
}

void CaptureSession::StopRunning() {
    {
        // The lock ends with this block because StopFrameClock takes the same mutex.
        std::lock_guard<std::mutex> lock(mutex_);
        running_ = false;
    }
    StopFrameClock();
}

void CaptureSession::StopFrameClock() {
    std::thread clock;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        clockStopping_ = true;
        // Moving the thread out under the lock means that of two concurrent stops only one gets a
        // joinable thread. The join must happen unlocked, since the clock needs mutex_ to leave
        // its wait and finish.
        clock = std::move(clock_);
    }
    clockCondition_.notify_all();
    if (clock.joinable()) {
        // A thread cannot join itself, so a stop made from the clock's own thread detaches it
        // instead.
        if (clock.get_id() == std::this_thread::get_id()) {
            clock.detach();
        } else {
            clock.join();
        }
    }
}

void CaptureSession::RunFrameClock() {
    auto next = std::chrono::steady_clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    // Size and duration are read again on each pass, so a changed preset, format or frame duration
    // applies from the next frame.
    while (!clockStopping_) {
        size_t width = 0;
        size_t height = 0;
        GetPresetDimensions(preset_, &width, &height);
        MediaTime duration = MediaTime::Make(1, 30);
        if (input_) {
            const auto& device = input_->GetDevice();
            if (const auto format = device->GetActiveFormat()) {
                width = format->width;
                height = format->height;
            }
            const auto active = device->GetActiveVideoMinFrameDuration();
            if (active.valid && active.value > 0) {
                duration = active;
            }
        }
        // A duration of 1/30 s gives 30. One of 3 s rounds to 0, which is raised to 1 in the call
        // below.
        const auto framesPerSecond = static_cast<int32_t>(std::lround(1.0 / duration.Seconds()));
        // CaptureFrame locks mutex_ itself, so holding it across the call would deadlock.
        lock.unlock();
        CaptureFrame(width, height, framesPerSecond > 0 ? framesPerSecond : 1);
        lock.lock();
        // Deadlines advance from the previous deadline, not from the current time, so capture time
        // does not add up as drift. At 1/30 s each step is 33333 microseconds. The wait ends early
        // when a stop is signalled.
        next += std::chrono::microseconds(duration.Microseconds());
        clockCondition_.wait_until(lock, next, [this] { return clockStopping_; });
    }
}

void CaptureSession::GetPresetDimensions(const std::string& preset, size_t* width, size_t* height) {
    if (preset == kPreset1920x1080) {
        *width = 1920;
        *height = 1080;
    } else if (preset == kPreset640x480) {
        *width = 640;
        *height = 480;
    } else if (preset == kPreset352x288) {
        *width = 352;
        *height = 288;
    } else {
        *width = 1280;
        *height = 720;
    }
}

bool CaptureSession::IsRunning() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

bool CaptureSession::CaptureFrame(size_t width, size_t height, int32_t framesPerSecond) {
    std::shared_ptr<CaptureVideoDataOutput> output;
    uint32_t frameNumber = 0;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Refused frames return before the counter moves, so frame numbers have no gaps from them.
        if (!running_ || !output_ || output_->GetPixelFormat() == 0) {
            return false;
        }
        output = output_;
        frameNumber = frameNumber_++;
    }
    // The local shared_ptr keeps the output alive if it is removed meanwhile, and the frame is
    // made without blocking other session calls.
    output->Deliver(
        SyntheticFrameGenerator::MakeFrame(output->GetPixelFormat(), width, height, frameNumber, framesPerSecond));
    return true;
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
