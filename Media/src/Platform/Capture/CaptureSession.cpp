#include "Platform/Capture/CaptureSession.h"

#include "Platform/Capture/CaptureDevice.h"
#include "Platform/Capture/CaptureDeviceInput.h"
#include "Platform/Capture/CaptureVideoDataOutput.h"
#include "Platform/Capture/SyntheticFrameGenerator.h"

#include <algorithm>
#include <utility>

namespace tavrin {
namespace media {
namespace platform {
namespace capture {

CaptureSession::CaptureSession()
    : supportedPresets_{kPresetHigh, kPreset1920x1080, kPreset1280x720, kPreset640x480, kPreset352x288},
      preset_(kPresetHigh) {}

void CaptureSession::BeginConfiguration() {
    std::lock_guard<std::mutex> lock(mutex_);
    ++configurationDepth_;
}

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
        if (input_) {
            output_->SetAvailablePixelFormats(input_->GetDevice()->GetAvailablePixelFormats());
        }
    }
}

void CaptureSession::RemoveOutput(const std::shared_ptr<CaptureVideoDataOutput>& output) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (output_ == output) {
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
}

void CaptureSession::StopRunning() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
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
        if (!running_ || !output_ || output_->GetPixelFormat() == 0) {
            return false;
        }
        output = output_;
        frameNumber = frameNumber_++;
    }
    output->Deliver(
        SyntheticFrameGenerator::MakeFrame(output->GetPixelFormat(), width, height, frameNumber, framesPerSecond));
    return true;
}

}  // namespace capture
}  // namespace platform
}  // namespace media
}  // namespace tavrin
