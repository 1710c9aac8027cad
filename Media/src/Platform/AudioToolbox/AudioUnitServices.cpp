/*
 * Offers the C-style audio graph, audio unit and converter calls as thin wrappers over
 * AudioUnitGraph, AudioUnitInstance and AudioConverterInstance. Most wrappers first pass a text of
 * the call to Enter, which records it in the shared AudioHardware object and asks for an injected
 * fault; a fault ends the call before the object is touched. Otherwise a null handle gives
 * kAudio_ParamError and a valid one receives the call. Graphs and converters are created here with
 * new and belong to the caller until the matching dispose call, while units belong to their graph.
 */
#include "Platform/AudioToolbox/AudioUnitServices.h"

#include "Platform/AudioToolbox/AudioConverterInstance.h"
#include "Platform/AudioToolbox/AudioHardware.h"
#include "Platform/AudioToolbox/AudioUnitGraph.h"
#include "Platform/AudioToolbox/AudioUnitInstance.h"

#include <sstream>

namespace tavrin {
namespace media {
namespace platform {
namespace audiotoolbox {

namespace {

// Records the call and returns the fault injected for it, if any.
OSStatus Enter(const std::string& call, const std::string& faultKey) {
    // The general key is asked first, then the full text of the call. A fault can thus be set for
    // every use of a function or property, or for one exact combination of unit, scope, element
    // and value. When the general key yields a fault, the exact one is not asked for.
    auto& hardware = AudioHardware::Instance();
    hardware.RecordCall(call);
    const OSStatus fault = hardware.TakeFault(faultKey);
    return fault != noErr ? fault : hardware.TakeFault(call);
}

OSStatus Enter(const std::string& call) {
    auto& hardware = AudioHardware::Instance();
    hardware.RecordCall(call);
    return hardware.TakeFault(call);
}

// Accepts null because callers build the text before they check their handles, so a call with a
// bad handle is still recorded.
std::string UnitText(AudioUnit unit) {
    return unit == nullptr ? std::string("null") : FourCharText(unit->GetDescription().componentSubType);
}

// Builds the function name, the unit's subtype, then property, scope and element as decimal
// numbers, separated by single spaces. Faults are looked up by this exact text, so a change of
// layout would stop existing keys from matching.
std::string PropertyCall(const char* name, AudioUnit unit, uint32_t property, uint32_t scope, uint32_t element) {
    std::ostringstream text;
    text << name << ' ' << UnitText(unit) << ' ' << property << ' ' << scope << ' ' << element;
    return text.str();
}

// Names a function and one property or parameter on any unit: for id 8, "AudioUnitSetProperty 8".
std::string FaultKey(const char* name, uint32_t id) {
    return std::string(name) + ' ' + std::to_string(id);
}

}  // namespace

OSStatus NewAUGraph(AUGraph* graph) {
    // Enter returns noErr, which is zero, when there is no fault, so the branch is taken only for
    // a real one. Here that leaves the caller's pointer unwritten and nothing allocated.
    if (const OSStatus fault = Enter("NewAUGraph")) {
        return fault;
    }
    if (graph == nullptr) {
        return kAudio_ParamError;
    }
    *graph = new AudioUnitGraph();
    return noErr;
}

OSStatus DisposeAUGraph(AUGraph graph) {
    // On an injected fault the graph is not deleted and still belongs to the caller.
    if (const OSStatus fault = Enter("DisposeAUGraph")) {
        return fault;
    }
    // The graph holds its units through unique_ptr, so unit handles obtained from it are invalid
    // from here on. A null graph is accepted, as deleting null does nothing.
    delete graph;
    return noErr;
}

OSStatus AUGraphAddNode(AUGraph graph, const AudioComponentDescription* description, AUNode* node) {
    const std::string call = "AUGraphAddNode " + (description == nullptr ? std::string("null")
                                                                         : FourCharText(description->componentSubType));
    // The recorded text carries the subtype, while the bare function name serves as the general
    // fault key, so adding one kind of node can fail while others succeed.
    if (const OSStatus fault = Enter(call, "AUGraphAddNode")) {
        return fault;
    }
    return graph == nullptr || description == nullptr ? kAudio_ParamError : graph->AddNode(*description, node);
}

OSStatus AUGraphRemoveNode(AUGraph graph, AUNode node) {
    // The unit is looked up before the removal, because the record needs its subtype and the node
    // is gone afterwards.
    const AudioUnit unit = graph == nullptr ? nullptr : graph->GetUnit(node);
    if (const OSStatus fault = Enter("AUGraphRemoveNode " + UnitText(unit), "AUGraphRemoveNode")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->RemoveNode(node);
}

OSStatus AUGraphConnectNodeInput(AUGraph graph, AUNode source, uint32_t sourceOutput, AUNode destination,
                                 uint32_t destinationInput) {
    std::ostringstream call;
    // The text holds both subtypes and the destination input, but not sourceOutput, so connections
    // that differ only in that number share one record text and one fault key.
    call << "AUGraphConnectNodeInput " << UnitText(graph == nullptr ? nullptr : graph->GetUnit(source)) << ' '
         << UnitText(graph == nullptr ? nullptr : graph->GetUnit(destination)) << ' ' << destinationInput;
    if (const OSStatus fault = Enter(call.str(), "AUGraphConnectNodeInput")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError
                            : graph->ConnectNodeInput(source, sourceOutput, destination, destinationInput);
}

OSStatus AUGraphDisconnectNodeInput(AUGraph graph, AUNode destination, uint32_t destinationInput) {
    if (const OSStatus fault = Enter("AUGraphDisconnectNodeInput")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->DisconnectNodeInput(destination, destinationInput);
}

OSStatus AUGraphNodeInfo(AUGraph graph, AUNode node, AudioComponentDescription* description, AudioUnit* unit) {
    // This lookup serves only the record; NodeInfo finds the node again for the result.
    const AudioUnit known = graph == nullptr ? nullptr : graph->GetUnit(node);
    if (const OSStatus fault = Enter("AUGraphNodeInfo " + UnitText(known), "AUGraphNodeInfo")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->NodeInfo(node, description, unit);
}

OSStatus AUGraphSetNodeInputCallback(AUGraph graph, AUNode node, uint32_t input,
                                     const AURenderCallbackStruct* callback) {
    // Just the function name is recorded, so a fault set for it applies to whichever node and
    // input are passed.
    if (const OSStatus fault = Enter("AUGraphSetNodeInputCallback")) {
        return fault;
    }
    return graph == nullptr || callback == nullptr ? kAudio_ParamError
                                                   : graph->SetNodeInputCallback(node, input, *callback);
}

// This and the other calls that change the graph's state only record, test for a fault and
// forward. The rules on their order are left to AudioUnitGraph, and its status is returned
// unchanged.
OSStatus AUGraphOpen(AUGraph graph) {
    if (const OSStatus fault = Enter("AUGraphOpen")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->Open();
}

OSStatus AUGraphClose(AUGraph graph) {
    if (const OSStatus fault = Enter("AUGraphClose")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->Close();
}

OSStatus AUGraphUpdate(AUGraph graph, bool* updated) {
    if (const OSStatus fault = Enter("AUGraphUpdate")) {
        return fault;
    }
    if (updated != nullptr) {
        *updated = true;
    }
    return graph == nullptr ? kAudio_ParamError : graph->Update();
}

OSStatus AUGraphInitialize(AUGraph graph) {
    if (const OSStatus fault = Enter("AUGraphInitialize")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->Initialize();
}

OSStatus AUGraphUninitialize(AUGraph graph) {
    if (const OSStatus fault = Enter("AUGraphUninitialize")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->Uninitialize();
}

OSStatus AUGraphStart(AUGraph graph) {
    // A fault here means Start is not reached, so the graph's running state stays as it was.
    if (const OSStatus fault = Enter("AUGraphStart")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->Start();
}

OSStatus AUGraphStop(AUGraph graph) {
    if (const OSStatus fault = Enter("AUGraphStop")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->Stop();
}

OSStatus AUGraphIsRunning(AUGraph graph, bool* running) {
    // Even this query is recorded and can fail, in which case the caller's flag is not written.
    if (const OSStatus fault = Enter("AUGraphIsRunning")) {
        return fault;
    }
    return graph == nullptr ? kAudio_ParamError : graph->IsRunning(running);
}

OSStatus AudioUnitGetPropertyInfo(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                                  AudioUnitElement element, uint32_t* size, bool* writable) {
    // Two keys are offered: the full text with unit, scope and element, and the shorter one with
    // just the property number.
    if (const OSStatus fault = Enter(PropertyCall("AudioUnitGetPropertyInfo", unit, property, scope, element),
                                     FaultKey("AudioUnitGetPropertyInfo", property))) {
        return fault;
    }
    return unit == nullptr ? kAudio_ParamError : unit->GetPropertyInfo(property, scope, element, size, writable);
}

OSStatus AudioUnitGetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, void* data, uint32_t* size) {
    if (const OSStatus fault = Enter(PropertyCall("AudioUnitGetProperty", unit, property, scope, element),
                                     FaultKey("AudioUnitGetProperty", property))) {
        return fault;
    }
    return unit == nullptr ? kAudio_ParamError : unit->GetProperty(property, scope, element, data, size);
}

OSStatus AudioUnitSetProperty(AudioUnit unit, AudioUnitPropertyID property, AudioUnitScope scope,
                              AudioUnitElement element, const void* data, uint32_t size) {
    std::string call = PropertyCall("AudioUnitSetProperty", unit, property, scope, element);
    // Only 4-byte values are added to the text, so setting a switch to 1 ends in " =1" and can be
    // told apart from setting it to 0. Structs such as stream formats are recorded without their
    // contents.
    if (size == 4 && data != nullptr) {
        call += " =" + std::to_string(*static_cast<const uint32_t*>(data));
    }
    if (const OSStatus fault = Enter(call, FaultKey("AudioUnitSetProperty", property))) {
        return fault;
    }
    return unit == nullptr ? kAudio_ParamError : unit->SetProperty(property, scope, element, data, size);
}

OSStatus AudioUnitSetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue value, uint32_t) {
    std::ostringstream call;
    // The value is written in the stream's default float format, so 1.0f appears as " =1" and 0.5f
    // as " =0.5". A fault key for an exact call must use the same form.
    call << "AudioUnitSetParameter " << UnitText(unit) << ' ' << parameter << ' ' << scope << ' ' << element << " ="
         << value;
    if (const OSStatus fault = Enter(call.str(), FaultKey("AudioUnitSetParameter", parameter))) {
        return fault;
    }
    return unit == nullptr ? kAudio_ParamError : unit->SetParameter(parameter, scope, element, value);
}

OSStatus AudioUnitGetParameter(AudioUnit unit, AudioUnitParameterID parameter, AudioUnitScope scope,
                               AudioUnitElement element, AudioUnitParameterValue* value) {
    // Unlike AudioUnitSetParameter, this neither records the call nor asks for a fault.
    return unit == nullptr ? kAudio_ParamError : unit->GetParameter(parameter, scope, element, value);
}

OSStatus AudioUnitRender(AudioUnit unit, AudioUnitRenderActionFlags*, const AudioTimeStamp*, uint32_t bus,
                         uint32_t frames, AudioBufferList* list) {
    // Only bus 1, the input element, can be rendered through this call. The graph renders its
    // playout chain by its own methods.
    if (unit == nullptr || bus != 1) {
        return kAudio_ParamError;
    }
    // Capture needs an IO unit whose input was switched on through the EnableIO property; it is
    // off by default.
    if (!unit->IsIoUnit() || !unit->IsInputEnabled()) {
        return kAudioUnitErr_CannotDoInCurrentContext;
    }
    // The format comes from the render state, which is made when the graph is initialised, and not
    // from the stored property. The flags and the time stamp are not used.
    return AudioHardware::Instance().RenderCapture(unit->GetRenderState().outputFormat, frames, list);
}

OSStatus AudioConverterNew(const AudioStreamBasicDescription* source, const AudioStreamBasicDescription* destination,
                           AudioConverterRef* converter) {
    if (const OSStatus fault = Enter("AudioConverterNew")) {
        return fault;
    }
    // All three pointers are checked before the kernel is created, so these failures allocate
    // nothing.
    if (source == nullptr || destination == nullptr || converter == nullptr) {
        return kAudio_ParamError;
    }
    OSStatus status = noErr;
    // Create reports failure by a null kernel and puts the reason in status, which goes back to
    // the caller. On success the kernel moves into the new instance, which the caller must release
    // with AudioConverterDispose.
    auto kernel = SampleConverter::Create(*source, *destination, &status);
    if (!kernel) {
        return status;
    }
    *converter = new AudioConverterInstance(std::move(kernel));
    return noErr;
}

OSStatus AudioConverterSetProperty(AudioConverterRef converter, uint32_t property, uint32_t size, const void* data) {
    // The property number is part of the only text used, for example "AudioConverterSetProperty
    // 5", so there is no key that covers all properties at once.
    if (const OSStatus fault = Enter(FaultKey("AudioConverterSetProperty", property))) {
        return fault;
    }
    return converter == nullptr ? kAudio_ParamError : converter->SetProperty(property, size, data);
}

OSStatus AudioConverterReset(AudioConverterRef converter) {
    if (const OSStatus fault = Enter("AudioConverterReset")) {
        return fault;
    }
    return converter == nullptr ? kAudio_ParamError : converter->Reset();
}

OSStatus AudioConverterFillComplexBuffer(AudioConverterRef converter, AudioConverterComplexInputDataProc procedure,
                                         void* userData, uint32_t* packets, AudioBufferList* output,
                                         AudioStreamPacketDescription*) {
    // Asks for a fault directly instead of through Enter, so conversions can be made to fail but
    // are not added to the recorded calls.
    if (const OSStatus fault = AudioHardware::Instance().TakeFault("AudioConverterFillComplexBuffer")) {
        return fault;
    }
    // The instance receives the input procedure with its userData; the packet count is passed by
    // pointer. The packet descriptions are ignored.
    return converter == nullptr ? kAudio_ParamError
                                : converter->FillComplexBuffer(procedure, userData, packets, output);
}

OSStatus AudioConverterDispose(AudioConverterRef converter) {
    if (const OSStatus fault = Enter("AudioConverterDispose")) {
        return fault;
    }
    // As with graphs, a fault above leaves the converter alive and owned by the caller, and null
    // is accepted.
    delete converter;
    return noErr;
}

}  // namespace audiotoolbox
}  // namespace platform
}  // namespace media
}  // namespace tavrin
