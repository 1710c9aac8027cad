#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

class CaptureDeviceInput;
class CaptureVideoDataOutput;

// Linux stand-in for the platform's capture session: at most one input and one output, batched
// configuration, a preset, and a running state. A session runs only with an input whose camera is
// still connected.
class CaptureSession {
public:
    static constexpr const char* kPresetHigh = "AVCaptureSessionPresetHigh";
    static constexpr const char* kPreset1920x1080 = "AVCaptureSessionPreset1920x1080";
    static constexpr const char* kPreset1280x720 = "AVCaptureSessionPreset1280x720";
    static constexpr const char* kPreset640x480 = "AVCaptureSessionPreset640x480";
    static constexpr const char* kPreset352x288 = "AVCaptureSessionPreset352x288";
    // Posted on the default notification centre, with the session as its object.
    static constexpr const char* kRuntimeErrorNotification = "AVCaptureSessionRuntimeErrorNotification";

    CaptureSession();
    // Stops the frame clock.
    ~CaptureSession();

    CaptureSession(const CaptureSession&) = delete;
    CaptureSession& operator=(const CaptureSession&) = delete;

    void BeginConfiguration();
    void CommitConfiguration();
    // Begin calls not yet committed.
    int GetConfigurationDepth() const;

    bool CanAddInput(const std::shared_ptr<CaptureDeviceInput>& input) const;
    void AddInput(const std::shared_ptr<CaptureDeviceInput>& input);
    void RemoveInput(const std::shared_ptr<CaptureDeviceInput>& input);
    std::vector<std::shared_ptr<CaptureDeviceInput>> GetInputs() const;

    bool CanAddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) const;
    void AddOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
    void RemoveOutput(const std::shared_ptr<CaptureVideoDataOutput>& output);
    std::vector<std::shared_ptr<CaptureVideoDataOutput>> GetOutputs() const;

    // The presets this session accepts; all of them unless a test narrows them.
    void SetSupportedPresets(std::vector<std::string> presets);
    bool CanSetSessionPreset(const std::string& preset) const;
    void SetSessionPreset(const std::string& preset);
    std::string GetSessionPreset() const;

    // A camera that generates frames by itself then delivers them at its frame duration, in its
    // active format's size (the preset's size without one), until the session stops.
    void StartRunning();
    void StopRunning();
    bool IsRunning() const;
    // What a camera failing while the session runs makes the platform do: post the runtime-error
    // notification for this session.
    void PostRuntimeError() const;

    // Captures the next frame of the synthetic camera, in the output's pixel format, and hands it to
    // the output; false when the session is not running or has no output with a format.
    bool CaptureFrame(size_t width, size_t height, int32_t framesPerSecond);

    // The size of a preset's frames; 1280 by 720 for the high preset.
    static void GetPresetDimensions(const std::string& preset, size_t* width, size_t* height);

private:
    void RunFrameClock();
    void StopFrameClock();

    mutable std::mutex mutex_;
    int configurationDepth_ = 0;
    std::shared_ptr<CaptureDeviceInput> input_;
    std::shared_ptr<CaptureVideoDataOutput> output_;
    std::vector<std::string> supportedPresets_;
    std::string preset_;
    bool running_ = false;
    uint32_t frameNumber_ = 0;
    std::condition_variable clockCondition_;
    bool clockStopping_ = false;
    std::thread clock_;
};

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
