#pragma once

#include "Platform/AudioToolbox/AudioToolboxTypes.h"

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

// The platform's audio unit graph, unit and converter calls over the Linux stand-ins. Each call
// (but the render calls of the IO thread) is recorded by the audio hardware and fails with a status
// injected there for its name ("AUGraphStart"), or for its name and property
// ("AudioUnitSetProperty 2003").
OSStatus NewAUGraph(AUGraph* graph);
OSStatus DisposeAUGraph(AUGraph graph);
OSStatus AUGraphAddNode(AUGraph graph, const AudioComponentDescription* description, AUNode* node);
OSStatus AUGraphRemoveNode(AUGraph graph, AUNode node);
OSStatus AUGraphConnectNodeInput(AUGraph graph, AUNode source, uint32_t sourceOutput, AUNode destination,
                                 uint32_t destinationInput);
OSStatus AUGraphDisconnectNodeInput(AUGraph graph, AUNode destination, uint32_t destinationInput);
OSStatus AUGraphNodeInfo(AUGraph graph, AUNode node, AudioComponentDescription* description, AudioUnit* unit);
OSStatus AUGraphSetNodeInputCallback(AUGraph graph, AUNode node, uint32_t input,
                                     const AURenderCallbackStruct* callback);
OSStatus AUGraphOpen(AUGraph graph);
OSStatus AUGraphClose(AUGraph graph);
OSStatus AUGraphUpdate(AUGraph graph, bool* updated);
OSStatus AUGraphInitialize(AUGraph graph);
OSStatus AUGraphUninitialize(AUGraph graph);
OSStatus AUGraphStart(AUGraph graph);
OSStatus AUGraphStop(AUGraph graph);
OSStatus AUGraphIsRunning(AUGraph graph, bool* running);

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                                  AudioUnitElement element, uint32_t* size, bool* writable);
OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, void* data, uint32_t* size);
OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, uint32_t size);
OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, uint32_t bufferOffsetInFrames);
OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* value);
// Renders the IO unit's captured frames (bus 1) into the caller's buffers; IO thread, not recorded.
OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags* flags, const AudioTimeStamp* timeStamp,
                         uint32_t bus, uint32_t frames, AudioBufferList* list);

OSStatus AudioConverterNew(const AudioStreamBasicDescription* source, const AudioStreamBasicDescription* destination,
                           AudioConverterRef* converter);
OSStatus AudioConverterSetProperty(AudioConverterRef converter, uint32_t property, uint32_t size, const void* data);
OSStatus AudioConverterReset(AudioConverterRef converter);
OSStatus AudioConverterFillComplexBuffer(AudioConverterRef converter, AudioConverterComplexInputDataProc procedure,
                                         void* userData, uint32_t* packets, AudioBufferList* output,
                                         AudioStreamPacketDescription* descriptions);
OSStatus AudioConverterDispose(AudioConverterRef converter);

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
