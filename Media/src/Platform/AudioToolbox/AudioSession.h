#pragma once

#include "Platform/AudioToolbox/OperationQueue.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// A data source of an input port: a microphone of a built-in array, with its polar patterns.
struct AudioSessionDataSource {
    std::string name;
    std::string orientation;
    std::string location;
    std::vector<std::string> supportedPolarPatterns;
    std::string preferredPolarPattern;
};

// An input port of the session.
struct AudioSessionPort {
    std::string uid;
    std::string name;
    std::string portType;
    bool hasHardwareVoiceCallProcessing = false;
    std::vector<std::shared_ptr<AudioSessionDataSource>> dataSources;
    std::shared_ptr<AudioSessionDataSource> preferredDataSource;
};

// Linux stand-in for the process-wide platform audio session: the application's settings
// (category, options, mode, preferred rate and IO buffer duration, input gain), activation, the
// hardware rate, the input ports with their data sources and polar patterns, and the route-change
// and media-services-reset notifications, delivered on the observer's queue. Every setter is
// recorded and can be told to fail; each failure comes with an error text.
class AudioSession final {
public:
    static constexpr const char* kCategoryAmbient = "AVAudioSessionCategoryAmbient";
    static constexpr const char* kCategorySoloAmbient = "AVAudioSessionCategorySoloAmbient";
    static constexpr const char* kCategoryPlayback = "AVAudioSessionCategoryPlayback";
    static constexpr const char* kCategoryPlayAndRecord = "AVAudioSessionCategoryPlayAndRecord";
    static constexpr const char* kModeDefault = "AVAudioSessionModeDefault";
    static constexpr const char* kModeVideoRecording = "AVAudioSessionModeVideoRecording";
    static constexpr const char* kPortBuiltInMic = "MicrophoneBuiltIn";
    static constexpr const char* kPortHeadsetMic = "MicrophoneWired";
    static constexpr const char* kPortLineIn = "LineIn";
    static constexpr const char* kPortUsbAudio = "USBAudio";
    static constexpr const char* kPortBluetoothHfp = "BluetoothHFP";
    static constexpr const char* kPortCarAudio = "CarAudio";
    static constexpr const char* kPortLineOut = "LineOut";
    static constexpr const char* kPortHeadphones = "Headphones";
    static constexpr const char* kPortBluetoothA2dp = "BluetoothA2DPOutput";
    static constexpr const char* kPortBluetoothLe = "BluetoothLE";
    static constexpr const char* kPortBuiltInReceiver = "Receiver";
    static constexpr const char* kPortBuiltInSpeaker = "Speaker";
    static constexpr const char* kPortHdmi = "HDMIOutput";
    static constexpr const char* kPortAirPlay = "AirPlay";
    static constexpr const char* kOrientationFront = "Front";
    static constexpr const char* kOrientationBack = "Back";
    static constexpr const char* kOrientationBottom = "Bottom";
    static constexpr const char* kOrientationTop = "Top";
    static constexpr const char* kLocationUpper = "Upper";
    static constexpr const char* kLocationLower = "Lower";
    static constexpr const char* kPolarPatternOmnidirectional = "Omnidirectional";
    static constexpr const char* kPolarPatternCardioid = "Cardioid";
    static constexpr const char* kPolarPatternSubcardioid = "Subcardioid";
    static constexpr const char* kRouteChangeNotification = "AVAudioSessionRouteChangeNotification";
    static constexpr const char* kMediaServicesWereResetNotification =
        "AVAudioSessionMediaServicesWereResetNotification";
    static constexpr const char* kRouteChangeReasonKey = "AVAudioSessionRouteChangeReasonKey";

    using UserInfo = std::map<std::string, int64_t>;
    using Block = std::function<void(const UserInfo&)>;

    static AudioSession& SharedInstance();

    // Back to a fresh device: solo ambient, no options, default mode, preferred rate and duration 0,
    // gain 1 (settable), hardware rate 48000 Hz, inactive, one built-in microphone with front and
    // bottom data sources, system version "17.0", no failures pending, no calls recorded. Observers
    // stay.
    void Reset();

    std::string GetCategory() const;
    uint64_t GetCategoryOptions() const;
    std::string GetMode() const;
    double GetPreferredSampleRate() const;
    double GetPreferredIoBufferDuration() const;
    float GetInputGain() const;
    bool IsInputGainSettable() const;
    double GetSampleRate() const;
    bool IsActive() const;
    std::string GetSystemVersion() const;

    // Each returns false with the error text when it fails.
    bool SetCategory(const std::string& category, uint64_t options, std::string* error);
    bool SetMode(const std::string& mode, std::string* error);
    bool SetPreferredSampleRate(double rate, std::string* error);
    bool SetPreferredIoBufferDuration(double duration, std::string* error);
    bool SetInputGain(float gain, std::string* error);
    bool OverrideOutputAudioPort(uint32_t port, std::string* error);
    bool SetActive(bool active, uint32_t options, std::string* error);
    bool SetPreferredInput(const std::shared_ptr<AudioSessionPort>& port, std::string* error);
    bool SetPreferredDataSource(const std::shared_ptr<AudioSessionPort>& port,
                                const std::shared_ptr<AudioSessionDataSource>& dataSource, std::string* error);
    bool SetPreferredPolarPattern(const std::shared_ptr<AudioSessionDataSource>& dataSource, const std::string& pattern,
                                  std::string* error);

    std::vector<std::shared_ptr<AudioSessionPort>> GetAvailableInputs() const;
    std::shared_ptr<AudioSessionPort> GetPreferredInput() const;

    // Observers of a notification, called on their queue; the token removes them.
    uint64_t AddObserver(const std::string& name, const std::shared_ptr<OperationQueue>& queue, Block block);
    void RemoveObserver(uint64_t token);
    size_t GetObserverCount() const;
    void PostNotification(const std::string& name, const UserInfo& userInfo);

    // Test controls.
    void SetApplicationSettings(const std::string& category, uint64_t options, const std::string& mode,
                                double preferredSampleRate, double preferredIoBufferDuration, float inputGain);
    void SetInputGainSettable(bool settable);
    void SetSampleRate(double rate);
    void SetSystemVersion(const std::string& version);
    void SetAvailableInputs(std::vector<std::shared_ptr<AudioSessionPort>> ports);
    // The next `count` calls of the selector ("setActive:error:", "setCategory:withOptions:error:",
    // "setPreferredInput:error:" ...) fail.
    void InjectFailure(const std::string& selector, uint32_t count = 1);
    std::vector<std::string> GetCalls() const;
    void ClearCalls();

private:
    AudioSession();
    bool Enter(const std::string& selector, const std::string& call, std::string* error);

    mutable std::mutex mutex_;
    std::string category_;
    uint64_t categoryOptions_ = 0;
    std::string mode_;
    double preferredSampleRate_ = 0;
    double preferredIoBufferDuration_ = 0;
    float inputGain_ = 1.0f;
    bool inputGainSettable_ = true;
    double sampleRate_ = 48000;
    bool active_ = false;
    std::string systemVersion_;
    std::vector<std::shared_ptr<AudioSessionPort>> inputs_;
    std::shared_ptr<AudioSessionPort> preferredInput_;
    std::map<std::string, uint32_t> failures_;
    std::vector<std::string> calls_;

    struct Observer {
        std::string name;
        std::weak_ptr<OperationQueue> queue;
        Block block;
    };
    std::map<uint64_t, Observer> observers_;
    uint64_t nextToken_ = 1;
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
