#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace pipeline {
namespace control {

// The command or notification a control payload carries, grouped by high nibble.
enum class ControlPayloadType : uint8_t {
    kSetMute = 1,
    kIsMuted = 2,
    kRequestKeyFrame = 16,
    kRequiresKeyFrame = 17,
    kLimitBitRate = 18,
    kSetFramesPerSecond = 19,
    kRequestPacket = 32,
    kMissingPacket = 33,
    kRequestSenderReport = 48,
    kFlushPackets = 49,
    kCloseOpenHandles = 50,
    kJitterUpdate = 51,
    kPlay = 64,
    kStop = 65,
    kPause = 66,
    kSeekRelative = 67,
    kEndOfStream = 68,
    kAudioStart = 69,
    kFastestSourceChanged = 70,
    kPLCTrigger = 71,
    kStallDetected = 72,
    kFillerPayloadInsertionStart = 80,
    kFillerPayloadInsertionTrigger = 81,
    kMpegTsCreateVideoDynamicPipeline = 82,
    kMpegTsCreateAudioDynamicPipeline = 83,
    kTimeStampSequenceStart = 84,
    kRtpAtTimeBase = 85,
    kNone = 255,
};

inline std::ostream& operator<<(std::ostream& stream, ControlPayloadType value) {
    switch (value) {
        case ControlPayloadType::kSetMute:
            return stream << "SetMute";
        case ControlPayloadType::kIsMuted:
            return stream << "IsMuted";
        case ControlPayloadType::kRequestKeyFrame:
            return stream << "RequestKeyFrame";
        case ControlPayloadType::kRequiresKeyFrame:
            return stream << "RequiresKeyFrame";
        case ControlPayloadType::kLimitBitRate:
            return stream << "LimitBitRate";
        case ControlPayloadType::kSetFramesPerSecond:
            return stream << "SetFramesPerSecond";
        case ControlPayloadType::kRequestPacket:
            return stream << "RequestPacket";
        case ControlPayloadType::kMissingPacket:
            return stream << "MissingPacket";
        case ControlPayloadType::kRequestSenderReport:
            return stream << "RequestSenderReport";
        case ControlPayloadType::kFlushPackets:
            return stream << "FlushPackets";
        case ControlPayloadType::kCloseOpenHandles:
            return stream << "CloseOpenHandles";
        case ControlPayloadType::kJitterUpdate:
            return stream << "JitterUpdate";
        case ControlPayloadType::kPlay:
            return stream << "Play";
        case ControlPayloadType::kStop:
            return stream << "Stop";
        case ControlPayloadType::kPause:
            return stream << "Pause";
        case ControlPayloadType::kSeekRelative:
            return stream << "SeekRelative";
        case ControlPayloadType::kEndOfStream:
            return stream << "EndOfStream";
        case ControlPayloadType::kAudioStart:
            return stream << "AudioStart";
        case ControlPayloadType::kFastestSourceChanged:
            return stream << "FastestSourceChanged";
        case ControlPayloadType::kPLCTrigger:
            return stream << "PLCTrigger";
        case ControlPayloadType::kStallDetected:
            return stream << "StallDetected";
        case ControlPayloadType::kFillerPayloadInsertionStart:
            return stream << "FillerPayloadInsertionStart";
        case ControlPayloadType::kFillerPayloadInsertionTrigger:
            return stream << "FillerPayloadInsertionTrigger";
        case ControlPayloadType::kMpegTsCreateVideoDynamicPipeline:
            return stream << "MpegTsCreateVideoDynamicPipeline";
        case ControlPayloadType::kMpegTsCreateAudioDynamicPipeline:
            return stream << "MpegTsCreateAudioDynamicPipeline";
        case ControlPayloadType::kTimeStampSequenceStart:
            return stream << "TimeStampSequenceStart";
        case ControlPayloadType::kRtpAtTimeBase:
            return stream << "RtpAtTimeBase";
        case ControlPayloadType::kNone:
            return stream << "None";
    }
    return stream << "[Unknown tavrin::pipeline::control::ControlPayloadType=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace control
}  // namespace pipeline
}  // namespace tavrin
