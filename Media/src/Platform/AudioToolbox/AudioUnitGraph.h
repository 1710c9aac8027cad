#pragma once

#include "Platform/AudioToolbox/AudioToolboxTypes.h"
#include "Platform/AudioToolbox/AudioUnitInstance.h"

#include <atomic>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>
#include <vector>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// Linux stand-in for the platform's audio unit graph. Its IO unit is driven by the shared audio
// hardware: a clocked real-time thread, or cycles stepped by hand. Each cycle pulls the render chain
// connected to the IO unit's output (converters through libswresample, the mixer summing its enabled
// buses with their volumes and clipping) and hands the frames to the loudspeaker; then, with input
// enabled, it calls the IO unit's input callback, whose render of the input element yields the
// microphone's frames.
class AudioUnitGraph final {
public:
    AudioUnitGraph() = default;
    ~AudioUnitGraph();
    AudioUnitGraph(const AudioUnitGraph&) = delete;
    AudioUnitGraph& operator=(const AudioUnitGraph&) = delete;

    OSStatus AddNode(const AudioComponentDescription& description, AUNode* node);
    OSStatus RemoveNode(AUNode node);
    OSStatus ConnectNodeInput(AUNode source, uint32_t sourceOutput, AUNode destination, uint32_t destinationInput);
    OSStatus DisconnectNodeInput(AUNode destination, uint32_t destinationInput);
    OSStatus NodeInfo(AUNode node, AudioComponentDescription* description, AudioUnit* unit);
    OSStatus SetNodeInputCallback(AUNode node, uint32_t input, const AURenderCallbackStruct& callback);
    OSStatus Open();
    OSStatus Close();
    OSStatus Update();
    OSStatus Initialize();
    OSStatus Uninitialize();
    OSStatus Start();
    OSStatus Stop();
    OSStatus IsRunning(bool* running) const;

    bool IsOpen() const { return open_; }
    bool IsInitialized() const { return initialized_; }
    size_t GetNodeCount() const;
    AudioUnit GetUnit(AUNode node) const;

    // One IO cycle of `frames` frames, if the graph runs; takes the graph's lock and then releases
    // the caller's lock. False when it does not run.
    bool RunCycleIfRunning(uint32_t frames, std::unique_lock<std::mutex>* callerLock);

private:
    struct Source {
        AUNode node = 0;
        AURenderCallbackStruct callback;
    };

    AUNode FindIoNode() const;
    Source FindSource(AUNode node, uint32_t input) const;
    void RunCycle(uint32_t frames);
    void RunClock();
    OSStatus Render(AUNode node, uint32_t frames, const AudioTimeStamp& timeStamp, AudioBufferList* list);
    OSStatus Pull(const Source& source, uint32_t bus, uint32_t frames, const AudioTimeStamp& timeStamp,
                  AudioBufferList* list);
    OSStatus RenderMixer(AUNode node, AudioUnitInstance& unit, uint32_t frames, const AudioTimeStamp& timeStamp,
                         AudioBufferList* list);
    OSStatus RenderConverter(AUNode node, AudioUnitInstance& unit, uint32_t frames, const AudioTimeStamp& timeStamp,
                             AudioBufferList* list);
    OSStatus PrepareUnit(AUNode node, AudioUnitInstance& unit);

    mutable std::recursive_mutex mutex_;
    std::map<AUNode, std::unique_ptr<AudioUnitInstance>> nodes_;
    std::map<std::pair<AUNode, uint32_t>, std::pair<AUNode, uint32_t>> connections_;
    std::map<std::pair<AUNode, uint32_t>, AURenderCallbackStruct> inputCallbacks_;
    AUNode nextNode_ = 1;
    bool open_ = false;
    bool initialized_ = false;
    std::atomic<bool> running_{false};
    std::thread clock_;
    double clockRate_ = 44100;
    uint64_t outputSampleTime_ = 0;
    uint64_t inputSampleTime_ = 0;
    // The IO unit's output of one cycle.
    std::vector<std::vector<uint8_t>> playoutPlanes_;
};

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
