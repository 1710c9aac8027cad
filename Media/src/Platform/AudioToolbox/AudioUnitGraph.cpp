/*
 * Runs a pull-driven audio graph: each cycle asks whatever feeds the IO unit for frames, and the
 * request recurses through mixers and converters down to the client's callbacks. The calls go
 * Open, Initialize, Start, and back through Stop, Uninitialize and Close. Cycles come either from
 * the graph's own clock thread or from a caller stepping them by hand, and both hold mutex_ for
 * the whole cycle. The mutex is recursive, so a callback may call back into the graph on the same
 * thread. Formats are checked and buffers sized in Initialize, while connections are looked up
 * again on each pull.
 */
#include "Platform/AudioToolbox/AudioUnitGraph.h"

#include "Platform/AudioToolbox/AudioHardware.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

namespace {

constexpr OSStatus kTooManyFramesToProcess = -10874;
constexpr OSStatus kCannotDoInCurrentContext = kAudioUnitErr_CannotDoInCurrentContext;
// Frames of one slice of the IO unit's output.
constexpr uint32_t kPlayoutSliceFrames = 4096;

// Rates are compared exactly, with no tolerance. The packet fields are left out, so formats that
// differ only there count as equal.
bool SameFormat(const AudioStreamBasicDescription& a, const AudioStreamBasicDescription& b) {
    return a.mSampleRate == b.mSampleRate && a.mFormatID == b.mFormatID && a.mFormatFlags == b.mFormatFlags &&
           a.mChannelsPerFrame == b.mChannelsPerFrame && a.mBitsPerChannel == b.mBitsPerChannel &&
           a.mBytesPerFrame == b.mBytesPerFrame;
}

// The comparison includes the sample rate, so a mixer must also run at the default format's rate.
bool IsFloatPlanarStereo(const AudioStreamBasicDescription& format) {
    return SameFormat(format, AudioUnitInstance::DefaultFormat());
}

// A list over the planes, each holding `frames` frames of the format.
void Describe(const AudioStreamBasicDescription& format, std::vector<std::vector<uint8_t>>& planes, uint32_t frames,
              size_t offsetFrames, AudioBufferList* list) {
    const uint32_t planeBytes = PlaneBytesPerFrame(format);
    list->mNumberBuffers = static_cast<uint32_t>(planes.size());
    for (size_t p = 0; p < planes.size(); ++p) {
        // A single plane carries all the channels, mono or interleaved; with several planes each
        // buffer holds one channel. The list points into the planes and is valid only until they
        // are resized.
        list->mBuffers[p].mNumberChannels = planes.size() == 1 ? format.mChannelsPerFrame : 1;
        list->mBuffers[p].mDataByteSize = planeBytes * frames;
        list->mBuffers[p].mData = planes[p].data() + offsetFrames * planeBytes;
    }
}

// Zero bytes are silence for both float and signed integer PCM, so the format isn't needed here.
// Each buffer's mDataByteSize has to be right, since it sets how much is cleared.
void ZeroList(AudioBufferList* list) {
    for (uint32_t b = 0; b < list->mNumberBuffers; ++b) {
        if (list->mBuffers[b].mData != nullptr) {
            std::memset(list->mBuffers[b].mData, 0, list->mBuffers[b].mDataByteSize);
        }
    }
}

}  // namespace

// The clock thread uses this object, and destroying a std::thread that is still joinable would
// terminate the process.
AudioUnitGraph::~AudioUnitGraph() {
    Stop();
}

OSStatus AudioUnitGraph::AddNode(const AudioComponentDescription& description, AUNode* node) {
    // Type, subtype and manufacturer must match as a set; the component flags take no part.
    const bool known = description.componentManufacturer == kAudioUnitManufacturer_Apple &&
                       ((description.componentType == kAudioUnitType_Output &&
                         (description.componentSubType == kAudioUnitSubType_RemoteIO ||
                          description.componentSubType == kAudioUnitSubType_VoiceProcessingIO)) ||
                        (description.componentType == kAudioUnitType_Mixer &&
                         description.componentSubType == kAudioUnitSubType_MultiChannelMixer) ||
                        (description.componentType == kAudioUnitType_FormatConverter &&
                         description.componentSubType == kAudioUnitSubType_AUConverter));
    if (!known || node == nullptr) {
        return kAudio_ParamError;
    }
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // A graph takes a single IO unit, because a cycle is driven by the one FindIoNode returns. The
    // test relies on 0 never being a node's number.
    if (description.componentType == kAudioUnitType_Output && FindIoNode() != 0) {
        return kAUGraphErr_OutputNodeErr;
    }
    *node = nextNode_++;
    nodes_[*node] = std::make_unique<AudioUnitInstance>(description);
    return noErr;
}

OSStatus AudioUnitGraph::RemoveNode(AUNode node) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (nodes_.count(node) == 0) {
        return kAUGraphErr_NodeNotFound;
    }
    // An initialized graph counts on its nodes staying put: RunCycle looks up the IO node without
    // checking that it exists.
    if (initialized_) {
        return kCannotDoInCurrentContext;
    }
    // The key is the destination with its input, the value the source with its output, so the node
    // is looked for at both ends. Going on from erase's result avoids advancing an iterator that
    // has just been invalidated.
    for (auto it = connections_.begin(); it != connections_.end();) {
        it = (it->first.first == node || it->second.first == node) ? connections_.erase(it) : std::next(it);
    }
    for (auto it = inputCallbacks_.begin(); it != inputCallbacks_.end();) {
        it = it->first.first == node ? inputCallbacks_.erase(it) : std::next(it);
    }
    // This destroys the unit, so pointers handed out by NodeInfo or GetUnit for this node end
    // here.
    nodes_.erase(node);
    return noErr;
}

OSStatus AudioUnitGraph::ConnectNodeInput(AUNode source, uint32_t sourceOutput, AUNode destination,
                                          uint32_t destinationInput) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (nodes_.count(source) == 0 || nodes_.count(destination) == 0) {
        return kAUGraphErr_NodeNotFound;
    }
    // A source has output 0 only, the IO unit can't feed another node, and an input takes one
    // connection. Replacing a connection therefore needs DisconnectNodeInput first.
    if (source == destination || sourceOutput != 0 || nodes_[source]->IsIoUnit() ||
        connections_.count({destination, destinationInput}) != 0) {
        return kAUGraphErr_InvalidConnection;
    }
    connections_[{destination, destinationInput}] = {source, sourceOutput};
    return noErr;
}

OSStatus AudioUnitGraph::DisconnectNodeInput(AUNode destination, uint32_t destinationInput) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (nodes_.count(destination) == 0) {
        return kAUGraphErr_NodeNotFound;
    }
    // Both maps are cleared, so the input falls silent whichever way it was fed. An input that had
    // no source also returns noErr.
    connections_.erase({destination, destinationInput});
    inputCallbacks_.erase({destination, destinationInput});
    return noErr;
}

OSStatus AudioUnitGraph::NodeInfo(AUNode node, AudioComponentDescription* description, AudioUnit* unit) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = nodes_.find(node);
    if (found == nodes_.end()) {
        return kAUGraphErr_NodeNotFound;
    }
    // The description can be read at any time, but a unit is handed out only while the graph is
    // open.
    if (!open_ && unit != nullptr) {
        return kCannotDoInCurrentContext;
    }
    if (description != nullptr) {
        *description = found->second->GetDescription();
    }
    if (unit != nullptr) {
        *unit = found->second.get();
    }
    return noErr;
}

OSStatus AudioUnitGraph::SetNodeInputCallback(AUNode node, uint32_t input, const AURenderCallbackStruct& callback) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (nodes_.count(node) == 0) {
        return kAUGraphErr_NodeNotFound;
    }
    if (connections_.count({node, input}) != 0) {
        return kAUGraphErr_InvalidConnection;
    }
    // A second call for the same input replaces the first callback. Only the inputProcRefCon
    // pointer is stored, so its object must outlive the cycles that may use it.
    inputCallbacks_[{node, input}] = callback;
    return noErr;
}

OSStatus AudioUnitGraph::Open() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Units already exist from AddNode on; opening just unlocks access to them and lets Initialize
    // proceed.
    open_ = true;
    return noErr;
}

OSStatus AudioUnitGraph::Close() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (initialized_) {
        return kCannotDoInCurrentContext;
    }
    open_ = false;
    return noErr;
}

OSStatus AudioUnitGraph::Update() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    // Nothing has to be applied, since FindSource reads the current connections and callbacks on
    // each pull.
    return open_ ? noErr : kCannotDoInCurrentContext;
}

size_t AudioUnitGraph::GetNodeCount() const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return nodes_.size();
}

AudioUnit AudioUnitGraph::GetUnit(AUNode node) const {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    const auto found = nodes_.find(node);
    return found == nodes_.end() ? nullptr : found->second.get();
}

// Takes no lock itself; callers hold mutex_. Returns 0 when there is no IO unit.
AUNode AudioUnitGraph::FindIoNode() const {
    for (const auto& node : nodes_) {
        if (node.second->IsIoUnit()) {
            return node.first;
        }
    }
    return 0;
}

AudioUnitGraph::Source AudioUnitGraph::FindSource(AUNode node, uint32_t input) const {
    Source source;
    // A connection wins over a callback set on the same input. With neither, the source stays
    // empty and Pull turns it into silence. The source's output number isn't passed on, since only
    // output 0 can be connected.
    const auto connection = connections_.find({node, input});
    if (connection != connections_.end()) {
        source.node = connection->second.first;
        return source;
    }
    const auto callback = inputCallbacks_.find({node, input});
    if (callback != inputCallbacks_.end()) {
        source.callback = callback->second;
    }
    return source;
}

OSStatus AudioUnitGraph::PrepareUnit(AUNode node, AudioUnitInstance& unit) {
    auto& state = unit.GetRenderState();
    // Starting from an empty state keeps a converter or planes of an earlier initialization from
    // surviving a change of format.
    state = AudioUnitInstance::RenderState();
    const uint32_t maximumFrames = unit.GetMaximumFramesPerSlice();
    if (unit.IsIoUnit()) {
        state.inputFormat = unit.GetStreamFormat(kAudioUnitScope_Input, 0);
        state.outputFormat = unit.GetStreamFormat(kAudioUnitScope_Output, 1);
        return noErr;
    }
    state.inputFormat = unit.GetStreamFormat(kAudioUnitScope_Input, 0);
    state.outputFormat = unit.GetStreamFormat(kAudioUnitScope_Output, 0);
    if (unit.IsMixer()) {
        // The mixing loop reads and writes its planes as floats, one per channel, so other layouts
        // are refused here rather than converted.
        if (!IsFloatPlanarStereo(state.outputFormat) || !IsFloatPlanarStereo(state.inputFormat)) {
            return kAudioUnitErr_FormatNotSupported;
        }
        // Four bytes hold one float sample. The planes cover the unit's maximum slice, and Render
        // refuses longer requests before they reach them.
        state.inputPlanes.assign(2, std::vector<uint8_t>(static_cast<size_t>(maximumFrames) * 4));
        state.mixPlanes.assign(2, std::vector<float>(maximumFrames));
        return noErr;
    }
    OSStatus status = noErr;
    state.converter = SampleConverter::Create(state.inputFormat, state.outputFormat, &status);
    if (!state.converter) {
        return status;
    }
    // Room for the input of one slice at the input rate, with the resampler's look-ahead.
    const double ratio = state.inputFormat.mSampleRate / state.outputFormat.mSampleRate;
    // For 4096 output frames at 48000 Hz from 44100 Hz, 4096 * 0.91875 = 3763.2 rounds up to 3764,
    // and the 64 spare frames make 3828.
    const size_t inputFrames = static_cast<size_t>(std::ceil(maximumFrames * ratio)) + 64;
    state.inputPlanes.assign(PlaneCount(state.inputFormat),
                             std::vector<uint8_t>(inputFrames * PlaneBytesPerFrame(state.inputFormat)));
    (void)node;
    return noErr;
}

OSStatus AudioUnitGraph::Initialize() {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    if (!open_) {
        return kCannotDoInCurrentContext;
    }
    // A repeated call doesn't rebuild the render states, so changed stream formats are picked up
    // only after Uninitialize.
    if (initialized_) {
        return noErr;
    }
    const AUNode ioNode = FindIoNode();
    if (ioNode == 0) {
        return kAUGraphErr_OutputNodeErr;
    }
    // Both ends must agree exactly, because samples pass between nodes unconverted; differing
    // formats need a converter node in between. The lookups can't insert empty nodes, since
    // RemoveNode drops the connections of the node it removes.
    for (const auto& connection : connections_) {
        const auto& destination = *nodes_[connection.first.first];
        const auto& source = *nodes_[connection.second.first];
        if (!SameFormat(source.GetStreamFormat(kAudioUnitScope_Output, connection.second.second),
                        destination.GetStreamFormat(kAudioUnitScope_Input, connection.first.second))) {
            return kAudioUnitErr_FormatNotSupported;
        }
    }
    for (const auto& node : nodes_) {
        const OSStatus status = PrepareUnit(node.first, *node.second);
        // An early return leaves initialized_ false, so Start still refuses. A later attempt
        // prepares each unit afresh.
        if (status != noErr) {
            return status;
        }
    }
    auto& io = *nodes_[ioNode];
    const AudioStreamBasicDescription playout = io.GetRenderState().inputFormat;
    playoutPlanes_.assign(PlaneCount(playout),
                          std::vector<uint8_t>(static_cast<size_t>(kPlayoutSliceFrames) * PlaneBytesPerFrame(playout)));
    // The clock is paced by the playout format's rate, which turns frames into time in RunClock.
    clockRate_ = playout.mSampleRate;
    initialized_ = true;
    return noErr;
}

OSStatus AudioUnitGraph::Uninitialize() {
    // Stopped first, without the lock, which the clock thread takes for each cycle.
    Stop();
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    initialized_ = false;
    for (const auto& node : nodes_) {
        node.second->GetRenderState() = AudioUnitInstance::RenderState();
    }
    return noErr;
}

OSStatus AudioUnitGraph::Start() {
    {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        if (!initialized_) {
            return kAudioUnitErr_Uninitialized;
        }
        // The exchange lets one caller through, so concurrent or repeated starts can't create a
        // second clock thread.
        if (running_.exchange(true)) {
            return noErr;
        }
    }
    // Outside the graph's lock: a cycle stepped by hand takes the hardware's lock, then the graph's.
    AudioHardware::Instance().OnGraphStarted(this);
    // With a manual clock no thread is made, and cycles arrive through RunCycleIfRunning.
    // Otherwise the lock holds back the new thread's first cycle until clock_ is assigned, as a
    // callback in that cycle may call Stop, which reads clock_.
    if (!AudioHardware::Instance().IsManualClock()) {
        std::lock_guard<std::recursive_mutex> lock(mutex_);
        clock_ = std::thread([this] { RunClock(); });
    }
    return noErr;
}

OSStatus AudioUnitGraph::Stop() {
    // Only the caller that turns the flag off goes on to join the thread; later calls return at
    // once.
    if (!running_.exchange(false)) {
        return noErr;
    }
    AudioHardware::Instance().OnGraphStopped(this);
    if (clock_.joinable()) {
        // A callback that calls Stop runs on the clock thread itself, and a thread can't join
        // itself. It is detached instead, and its loop ends when it sees running_ cleared.
        if (clock_.get_id() == std::this_thread::get_id()) {
            clock_.detach();
        } else {
            clock_.join();
        }
    }
    // A cycle stepped by hand on another thread ends before the graph counts as stopped.
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    return noErr;
}

OSStatus AudioUnitGraph::IsRunning(bool* running) const {
    if (running == nullptr) {
        return kAudio_ParamError;
    }
    *running = running_.load();
    return noErr;
}

void AudioUnitGraph::RunClock() {
    auto next = std::chrono::steady_clock::now();
    while (running_.load()) {
        const uint32_t frames = AudioHardware::Instance().GetFramesPerCycle();
        std::unique_lock<std::recursive_mutex> lock(mutex_);
        // Checked again because Stop may have run while this thread waited for the lock.
        if (!running_.load() || !initialized_) {
            break;
        }
        RunCycle(frames);
        // Released before sleeping, or other calls on the graph would wait out the pause as well.
        lock.unlock();
        // The deadline moves on from the previous deadline, not from the present time, so a late
        // cycle is caught up instead of shifting all later ones. 480 frames at 48000 Hz add 10000
        // microseconds.
        next += std::chrono::microseconds(static_cast<int64_t>(frames * 1000000.0 / clockRate_));
        std::this_thread::sleep_until(next);
    }
}

// The caller passes its lock held. It is released only once mutex_ is taken, which leaves no gap
// between the two, and before the cycle itself, which calls into AudioHardware. False means that
// no cycle was run.
bool AudioUnitGraph::RunCycleIfRunning(uint32_t frames, std::unique_lock<std::mutex>* callerLock) {
    std::lock_guard<std::recursive_mutex> lock(mutex_);
    callerLock->unlock();
    if (!running_.load() || !initialized_) {
        return false;
    }
    RunCycle(frames);
    return true;
}

// The caller holds mutex_ and has checked initialized_, which guarantees that an IO node exists.
void AudioUnitGraph::RunCycle(uint32_t frames) {
    const AUNode ioNode = FindIoNode();
    AudioUnitInstance& io = *nodes_[ioNode];
    AudioTimeStamp outputTime;
    outputTime.mSampleTime = static_cast<double>(outputSampleTime_);
    if (io.IsOutputEnabled()) {
        // The hardware's buffer is played in slices the render chain takes.
        const AudioStreamBasicDescription& format = io.GetRenderState().inputFormat;
        const Source source = FindSource(ioNode, 0);
        // A cycle of 10000 frames is played as slices of 4096, 4096 and 1808, each stamped with
        // its own start position.
        for (uint32_t done = 0; done < frames;) {
            const uint32_t slice = std::min(frames - done, kPlayoutSliceFrames);
            AudioBufferList list;
            Describe(format, playoutPlanes_, slice, 0, &list);
            outputTime.mSampleTime = static_cast<double>(outputSampleTime_ + done);
            // A failed pull still plays its slice, as silence, so the hardware gets the full
            // number of frames.
            if (Pull(source, 0, slice, outputTime, &list) != noErr) {
                ZeroList(&list);
            }
            AudioHardware::Instance().Play(format, slice, list);
            done += slice;
        }
    }
    // Output time advances even while output is disabled, so it keeps counting the cycles run.
    outputSampleTime_ += frames;
    const AURenderCallbackStruct input = io.GetInputCallback();
    if (io.IsInputEnabled() && input.inputProc != nullptr) {
        // Skipped capture frames show up as a jump in input time: after a 480-frame cycle stamped
        // 480, a skip of 100 makes the next stamp 1060 instead of 960.
        inputSampleTime_ += AudioHardware::Instance().TakeCaptureSkip();
        AudioTimeStamp inputTime;
        inputTime.mSampleTime = static_cast<double>(inputSampleTime_);
        AudioUnitRenderActionFlags flags = 0;
        // The callback is told that input is ready on bus 1 but receives no buffer list, so it
        // must not read ioData.
        input.inputProc(input.inputProcRefCon, &flags, &inputTime, 1, frames, nullptr);
        inputSampleTime_ += frames;
    }
}

// Fills the list from a node, a callback or, with neither, zeros. A callback's status goes back to
// the caller, which decides how to cover a failure; the flags it sets are not read.
OSStatus AudioUnitGraph::Pull(const Source& source, uint32_t bus, uint32_t frames, const AudioTimeStamp& timeStamp,
                              AudioBufferList* list) {
    if (source.node != 0) {
        return Render(source.node, frames, timeStamp, list);
    }
    if (source.callback.inputProc != nullptr) {
        AudioUnitRenderActionFlags flags = 0;
        return source.callback.inputProc(source.callback.inputProcRefCon, &flags, &timeStamp, bus, frames, list);
    }
    ZeroList(list);
    return noErr;
}

OSStatus AudioUnitGraph::Render(AUNode node, uint32_t frames, const AudioTimeStamp& timeStamp, AudioBufferList* list) {
    const auto found = nodes_.find(node);
    if (found == nodes_.end()) {
        return kAUGraphErr_NodeNotFound;
    }
    AudioUnitInstance& unit = *found->second;
    // The list is cleared as well, so a caller that ignores the status doesn't pass on stale
    // samples.
    if (frames > unit.GetMaximumFramesPerSlice()) {
        ZeroList(list);
        return kTooManyFramesToProcess;
    }
    if (unit.IsMixer()) {
        return RenderMixer(node, unit, frames, timeStamp, list);
    }
    if (unit.IsConverter()) {
        return RenderConverter(node, unit, frames, timeStamp, list);
    }
    // Reached only by an IO unit, which ConnectNodeInput doesn't accept as a source.
    return kAUGraphErr_InvalidConnection;
}

OSStatus AudioUnitGraph::RenderMixer(AUNode node, AudioUnitInstance& unit, uint32_t frames,
                                     const AudioTimeStamp& timeStamp, AudioBufferList* list) {
    auto& state = unit.GetRenderState();
    for (auto& plane : state.mixPlanes) {
        std::fill(plane.begin(), plane.begin() + frames, 0.0f);
    }
    const uint32_t buses = unit.GetInputElementCount();
    for (uint32_t bus = 0; bus < buses; ++bus) {
        // A disabled bus isn't pulled at all, so its callback isn't called and its source doesn't
        // advance.
        if (!unit.IsInputBusEnabled(bus)) {
            continue;
        }
        AudioBufferList input;
        // All buses share the same input planes in turn, each pull overwriting the last. A source
        // that reports noErr must therefore have filled all its frames.
        Describe(state.inputFormat, state.inputPlanes, frames, 0, &input);
        // One failing bus is left out of the sum while the others are still heard.
        if (Pull(FindSource(node, bus), bus, frames, timeStamp, &input) != noErr) {
            continue;
        }
        const float volume = unit.GetInputVolume(bus);
        for (size_t c = 0; c < state.mixPlanes.size(); ++c) {
            const float* samples = reinterpret_cast<const float*>(state.inputPlanes[c].data());
            float* sum = state.mixPlanes[c].data();
            for (uint32_t f = 0; f < frames; ++f) {
                sum[f] += samples[f] * volume;
            }
        }
    }
    const float outputVolume = unit.GetOutputVolume();
    for (uint32_t c = 0; c < list->mNumberBuffers && c < state.mixPlanes.size(); ++c) {
        float* out = static_cast<float*>(list->mBuffers[c].mData);
        const float* sum = state.mixPlanes[c].data();
        for (uint32_t f = 0; f < frames; ++f) {
            // Clamped only after the output volume, so a sum above full scale can still come out
            // undistorted: 0.8 + 0.7 = 1.5, and at volume 0.5 the result is 0.75.
            out[f] = std::clamp(sum[f] * outputVolume, -1.0f, 1.0f);
        }
    }
    return noErr;
}

OSStatus AudioUnitGraph::RenderConverter(AUNode node, AudioUnitInstance& unit, uint32_t frames,
                                         const AudioTimeStamp& timeStamp, AudioBufferList* list) {
    auto& state = unit.GetRenderState();
    SampleConverter& converter = *state.converter;
    const Source source = FindSource(node, 0);
    uint8_t* output[AudioBufferList::kMaxBuffers] = {};
    const uint8_t* input[AudioBufferList::kMaxBuffers] = {};
    const uint32_t outputPlaneBytes = PlaneBytesPerFrame(state.outputFormat);
    // Capacity in frames, the upper limit for a single pull from the source.
    const size_t inputCapacity = state.inputPlanes[0].size() / PlaneBytesPerFrame(state.inputFormat);
    uint32_t written = 0;
    // A round may yield fewer frames than needed while the resampler fills up. The limit of 16
    // ends the loop even if the converter keeps returning nothing.
    for (int round = 0; round < 16 && written < frames; ++round) {
        for (uint32_t b = 0; b < list->mNumberBuffers; ++b) {
            output[b] = static_cast<uint8_t*>(list->mBuffers[b].mData) + written * outputPlaneBytes;
        }
        if (converter.Resamples()) {
            // What the resampler holds back from the last slice comes first.
            const int drained = converter.Convert(nullptr, 0, output, static_cast<int>(frames - written));
            written += static_cast<uint32_t>(std::max(drained, 0));
            if (written >= frames) {
                break;
            }
            // The drain may have advanced `written`, so the output pointers are set again to avoid
            // overwriting its frames.
            for (uint32_t b = 0; b < list->mNumberBuffers; ++b) {
                output[b] = static_cast<uint8_t*>(list->mBuffers[b].mData) + written * outputPlaneBytes;
            }
        }
        // For 512 frames at 48000 Hz from 44100 Hz, 512 * 0.91875 = 470.4, so 471 are pulled.
        // Later rounds ask for as many again, not just for the remainder; the surplus comes out
        // through the drain above.
        const double ratio = state.inputFormat.mSampleRate / state.outputFormat.mSampleRate;
        // Input is pulled in slices of the whole request, as the platform's converter does.
        const uint32_t wanted =
            static_cast<uint32_t>(std::min<double>(inputCapacity, std::max(1.0, std::ceil(frames * ratio))));
        AudioBufferList pulled;
        Describe(state.inputFormat, state.inputPlanes, wanted, 0, &pulled);
        const OSStatus status = Pull(source, 0, wanted, timeStamp, &pulled);
        // A failed pull is converted as silence, so the failure doesn't reach the node that asked.
        if (status != noErr) {
            ZeroList(&pulled);
        }
        for (uint32_t b = 0; b < pulled.mNumberBuffers; ++b) {
            input[b] = state.inputPlanes[b].data();
        }
        const int converted =
            converter.Convert(input, static_cast<int>(wanted), output, static_cast<int>(frames - written));
        if (converted < 0) {
            break;
        }
        written += static_cast<uint32_t>(converted);
    }
    // Whatever is missing after an error or the last round becomes silence: with 500 of 512 frames
    // written, the final 12 are cleared in each buffer.
    if (written < frames) {
        for (uint32_t b = 0; b < list->mNumberBuffers; ++b) {
            std::memset(static_cast<uint8_t*>(list->mBuffers[b].mData) + written * outputPlaneBytes, 0,
                        (frames - written) * outputPlaneBytes);
        }
    }
    return noErr;
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
