/*
 * Models an application's audio session in memory, with its settings, input ports, notification
 * observers, call log and scripted failures. The platform-style setters pass through Enter, which
 * logs the call and may make it fail, and they store the new value only afterwards, so a failed
 * call leaves the setting unchanged. A second group of setters writes state directly, for
 * arranging a situation without leaving a trace in the log. One mutex guards the session's own
 * state; notifications are handed to the observers' queues as operations.
 */
#include "Platform/AudioToolbox/AudioSession.h"

#include <algorithm>
#include <sstream>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

AudioSession& AudioSession::SharedInstance() {
    static AudioSession session;
    return session;
}

// Construction goes through Reset, so a fresh session and a reset one start from the same values.
AudioSession::AudioSession() {
    Reset();
}

// Builds new port and data source objects each time, so preferences set on the old ones do not
// carry over, and pointers handed out earlier no longer refer to the session's inputs. Observers
// and the token counter are left alone.
void AudioSession::Reset() {
    auto front = std::make_shared<AudioSessionDataSource>();
    front->name = "Front";
    front->orientation = kOrientationFront;
    front->location = kLocationUpper;
    front->supportedPolarPatterns = {kPolarPatternOmnidirectional, kPolarPatternCardioid};
    auto bottom = std::make_shared<AudioSessionDataSource>();
    bottom->name = "Bottom";
    bottom->orientation = kOrientationBottom;
    bottom->location = kLocationLower;
    bottom->supportedPolarPatterns = {kPolarPatternOmnidirectional};
    auto builtIn = std::make_shared<AudioSessionPort>();
    builtIn->uid = "Built-In Microphone";
    builtIn->name = "iPhone Microphone";
    builtIn->portType = kPortBuiltInMic;
    builtIn->dataSources = {bottom, front};

    // The new objects are not shared yet while they are built, so the lock is needed only from
    // here on.
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = kCategorySoloAmbient;
    categoryOptions_ = 0;
    mode_ = kModeDefault;
    preferredSampleRate_ = 0;
    preferredIoBufferDuration_ = 0;
    inputGain_ = 1.0f;
    inputGainSettable_ = true;
    sampleRate_ = 48000;
    active_ = false;
    systemVersion_ = "17.0";
    inputs_ = {builtIn};
    preferredInput_.reset();
    failures_.clear();
    calls_.clear();
}

// The caller must already hold mutex_. The call is logged before the failure check, so failed
// calls show up in GetCalls too. A failure count of 2 fails the next two calls of the selector,
// then the entry is erased and later calls succeed. The error text is written only on failure and
// only if the caller passed a place for it.
bool AudioSession::Enter(const std::string& selector, const std::string& call, std::string* error) {
    calls_.push_back(call);
    const auto failure = failures_.find(selector);
    if (failure == failures_.end()) {
        return true;
    }
    if (--failure->second == 0) {
        failures_.erase(failure);
    }
    if (error != nullptr) {
        *error = "The operation couldn\u2019t be completed. (" + selector + " failed.)";
    }
    return false;
}

std::string AudioSession::GetCategory() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return category_;
}

uint64_t AudioSession::GetCategoryOptions() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return categoryOptions_;
}

std::string AudioSession::GetMode() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mode_;
}

double AudioSession::GetPreferredSampleRate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return preferredSampleRate_;
}

double AudioSession::GetPreferredIoBufferDuration() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return preferredIoBufferDuration_;
}

float AudioSession::GetInputGain() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inputGain_;
}

bool AudioSession::IsInputGainSettable() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inputGainSettable_;
}

double AudioSession::GetSampleRate() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return sampleRate_;
}

bool AudioSession::IsActive() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return active_;
}

std::string AudioSession::GetSystemVersion() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return systemVersion_;
}

bool AudioSession::SetCategory(const std::string& category, uint64_t options, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Failures are looked up by the bare selector, while the log entry also carries the arguments;
    // the two strings serve different purposes and must not be swapped.
    if (!Enter("setCategory:withOptions:error:", "setCategory:" + category + " withOptions:" + std::to_string(options),
               error)) {
        return false;
    }
    category_ = category;
    categoryOptions_ = options;
    return true;
}

bool AudioSession::SetMode(const std::string& mode, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enter("setMode:error:", "setMode:" + mode, error)) {
        return false;
    }
    mode_ = mode;
    return true;
}

bool AudioSession::SetPreferredSampleRate(double rate, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // The stream's default formatting keeps the log short: 48000 is logged as "48000", where
    // std::to_string would give "48000.000000". Tests comparing log entries depend on this form.
    std::ostringstream call;
    call << "setPreferredSampleRate:" << rate;
    if (!Enter("setPreferredSampleRate:error:", call.str(), error)) {
        return false;
    }
    preferredSampleRate_ = rate;
    return true;
}

bool AudioSession::SetPreferredIoBufferDuration(double duration, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream call;
    call << "setPreferredIOBufferDuration:" << duration;
    if (!Enter("setPreferredIOBufferDuration:error:", call.str(), error)) {
        return false;
    }
    preferredIoBufferDuration_ = duration;
    return true;
}

bool AudioSession::SetInputGain(float gain, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::ostringstream call;
    call << "setInputGain:" << gain;
    // When the gain is not settable, Enter is not reached: nothing is logged, no pending failure
    // is used up and the error text stays untouched.
    if (!inputGainSettable_ || !Enter("setInputGain:error:", call.str(), error)) {
        return false;
    }
    inputGain_ = gain;
    return true;
}

// The port is not stored, so the log entry and the result are the only effects.
bool AudioSession::OverrideOutputAudioPort(uint32_t port, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    return Enter("overrideOutputAudioPort:error:", "overrideOutputAudioPort:" + std::to_string(port), error);
}

bool AudioSession::SetActive(bool active, uint32_t options, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Activation and deactivation have different selectors, so a failure injected for one does not
    // affect the other. The log entry has the same form for both and shows the options even when
    // activating.
    const std::string selector = active ? "setActive:error:" : "setActive:withOptions:error:";
    if (!Enter(selector,
               std::string("setActive:") + (active ? "YES" : "NO") + " withOptions:" + std::to_string(options),
               error)) {
        return false;
    }
    active_ = active;
    return true;
}

// A null port is accepted: it is logged as "nil" and clears the preference.
bool AudioSession::SetPreferredInput(const std::shared_ptr<AudioSessionPort>& port, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enter("setPreferredInput:error:", "setPreferredInput:" + (port ? port->uid : std::string("nil")), error)) {
        return false;
    }
    preferredInput_ = port;
    return true;
}

// The port must not be null, but a null data source is allowed and clears the choice. The port
// object is shared, so the change shows in each copy of the list from GetAvailableInputs that
// holds it.
bool AudioSession::SetPreferredDataSource(const std::shared_ptr<AudioSessionPort>& port,
                                          const std::shared_ptr<AudioSessionDataSource>& dataSource,
                                          std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enter("setPreferredDataSource:error:",
               "setPreferredDataSource:" + (dataSource ? dataSource->name : std::string("nil")), error)) {
        return false;
    }
    port->preferredDataSource = dataSource;
    return true;
}

// The data source must not be null. The pattern is checked after Enter, so an unsupported one is
// still logged and can use up a pending failure. With the default inputs, cardioid is accepted for
// "Front" and refused for "Bottom", which keeps its earlier preference.
bool AudioSession::SetPreferredPolarPattern(const std::shared_ptr<AudioSessionDataSource>& dataSource,
                                            const std::string& pattern, std::string* error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!Enter("setPreferredPolarPattern:error:", "setPreferredPolarPattern:" + pattern, error)) {
        return false;
    }
    const auto& supported = dataSource->supportedPolarPatterns;
    if (std::find(supported.begin(), supported.end(), pattern) == supported.end()) {
        if (error != nullptr) {
            *error = "The data source does not support the polar pattern " + pattern;
        }
        return false;
    }
    dataSource->preferredPolarPattern = pattern;
    return true;
}

// The list is a copy, but its ports are the session's own objects, so changes to a port are seen
// on both sides.
std::vector<std::shared_ptr<AudioSessionPort>> AudioSession::GetAvailableInputs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return inputs_;
}

std::shared_ptr<AudioSessionPort> AudioSession::GetPreferredInput() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return preferredInput_;
}

// The queue's owner must keep it alive: PostNotification has to lock the stored reference and
// passes over an observer whose queue is gone. The returned token is what RemoveObserver needs.
uint64_t AudioSession::AddObserver(const std::string& name, const std::shared_ptr<OperationQueue>& queue, Block block) {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t token = nextToken_++;
    observers_[token] = Observer{name, queue, std::move(block)};
    return token;
}

// An unknown token is ignored. A notification already queued can still run afterwards, because its
// operation holds its own copy of the block.
void AudioSession::RemoveObserver(uint64_t token) {
    std::lock_guard<std::mutex> lock(mutex_);
    observers_.erase(token);
}

size_t AudioSession::GetObserverCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return observers_.size();
}

void AudioSession::PostNotification(const std::string& name, const UserInfo& userInfo) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& observer : observers_) {
        if (observer.second.name != name) {
            continue;
        }
        // An expired queue only skips the delivery; the observer stays registered and still counts
        // in GetObserverCount.
        if (const auto queue = observer.second.queue.lock()) {
            const Block block = observer.second.block;
            // The block and the user info are captured by value, so the operation depends neither
            // on the observer entry nor on the caller's arguments.
            queue->AddOperation([block, userInfo] { block(userInfo); });
        }
    }
}

// Skips Enter, so nothing is logged and injected failures are neither triggered nor used up. The
// gain is stored even when it is marked as not settable.
void AudioSession::SetApplicationSettings(const std::string& category, uint64_t options, const std::string& mode,
                                          double preferredSampleRate, double preferredIoBufferDuration,
                                          float inputGain) {
    std::lock_guard<std::mutex> lock(mutex_);
    category_ = category;
    categoryOptions_ = options;
    mode_ = mode;
    preferredSampleRate_ = preferredSampleRate;
    preferredIoBufferDuration_ = preferredIoBufferDuration;
    inputGain_ = inputGain;
}

void AudioSession::SetInputGainSettable(bool settable) {
    std::lock_guard<std::mutex> lock(mutex_);
    inputGainSettable_ = settable;
}

// This is the rate GetSampleRate reports. It is separate from the preferred rate, and setting a
// preference does not change it, so a caller can be shown a rate other than the one it asked for.
void AudioSession::SetSampleRate(double rate) {
    std::lock_guard<std::mutex> lock(mutex_);
    sampleRate_ = rate;
}

void AudioSession::SetSystemVersion(const std::string& version) {
    std::lock_guard<std::mutex> lock(mutex_);
    systemVersion_ = version;
}

// Replaces the list only; a preferred input chosen earlier stays, even if it is not among the new
// ports.
void AudioSession::SetAvailableInputs(std::vector<std::shared_ptr<AudioSessionPort>> ports) {
    std::lock_guard<std::mutex> lock(mutex_);
    inputs_ = std::move(ports);
}

// The key must be the full selector that the setter passes to Enter, such as "setMode:error:". A
// second injection for the same selector replaces the remaining count instead of adding to it.
void AudioSession::InjectFailure(const std::string& selector, uint32_t count) {
    std::lock_guard<std::mutex> lock(mutex_);
    failures_[selector] = count;
}

std::vector<std::string> AudioSession::GetCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
}

// Pending failures survive this; Reset clears both.
void AudioSession::ClearCalls() {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.clear();
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
