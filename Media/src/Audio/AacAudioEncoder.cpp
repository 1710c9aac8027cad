/*
 * Collects 16-bit PCM until a whole encoder frame is there, encodes it to AAC and sends a payload
 * for each frame that gives bytes; payloads that are not audio pass through. ApplyFilter compares
 * the format of each PCM payload with that of the open encoder and, when they differ, calls Close
 * and InitializeEncoder before using the bytes. inputAccumulator_ carries an unfinished frame
 * between calls, and EncodeFrame accepts it only when full. audioChannels_ and sampleRate_ are set
 * only while an encoder is open.
 */
#include "Media/Audio/AacAudioEncoder.h"

#include "Audio/AacEncoderLibrary.h"
#include "Media/Audio/AacUtilities.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <cmath>
#include <ostream>
#include <set>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::audio::AudioChannels;

namespace {

constexpr auto kAacAudioEncoderWarningWindow = std::chrono::seconds(2);
// Sizes the scratch buffer in EncodeFrame, 1536 bytes for stereo. The ADTS header has to fit in as
// well, and a longer frame fails to encode.
constexpr size_t kMaxFrameBytesPerChannel = 768;

// Narrower than the encoder library's own table, which also takes 7350 Hz.
const std::set<uint32_t> kSupportedSampleRates = {8000,  11025, 12000, 16000, 22050, 24000,
                                                  32000, 44100, 48000, 64000, 88200, 96000};

// fdk-aac's channel mode of a channel count; 0 for none.
uint32_t ChannelModeOf(AudioChannels channels) {
    switch (channels) {
        case AudioChannels::kMono:
            return 1;
        case AudioChannels::kStereo:
            return 2;
        case AudioChannels::kThree:
            return 3;
        case AudioChannels::kFour:
            return 4;
        case AudioChannels::kFive:
            return 5;
        case AudioChannels::kFiveDotOne:
            return 6;
        case AudioChannels::kEight:
            // Up to six channels the mode equals the count, but eight channels are mode 33. Each
            // number returned here must exist in the encoder library's mode table, or setting the
            // channel mode is refused.
            return 33;
        default:
            return 0;
    }
}

}  // namespace

AacAudioEncoder::AacAudioEncoder(const pipeline::audio::Audio::SampleRate& sampleRate, const AudioChannels& channels,
                                 const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                 const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                 const std::shared_ptr<const environment::ITimeProvider>& timeProvider,
                                 const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory), timeProvider_(timeProvider), logger_(logger) {
    // A failure is logged and leaves encoder_ null with the format unset, so ApplyFilter tries
    // again with the format of the next PCM payload.
    InitializeEncoder(sampleRate.value(), channels);
}

AacAudioEncoder::~AacAudioEncoder() {
    Close();
}

void AacAudioEncoder::Print(std::ostream* stream) const {
    *stream << "AacAudioEncoder[audioChannels=";
    if (audioChannels_) {
        *stream << *audioChannels_;
    } else {
        *stream << "N/A";
    }
    *stream << ", sampleRate=";
    if (sampleRate_) {
        *stream << *sampleRate_ << "Hz";
    } else {
        *stream << "N/A";
    }
    *stream << ", frameSizeInSamplesPerChannel=" << frameSizeInSamplesPerChannel_ << "]";
}

// Samples still waiting in the accumulator are discarded with the encoder, because they are in the
// old format and cannot share a frame with new ones. The frame sizes keep their old values until
// the next successful initialization.
void AacAudioEncoder::Close() {
    if (!encoder_) {
        return;
    }
    encoder_.reset();
    inputAccumulator_.reset();
    audioChannels_ = boost::none;
    sampleRate_ = boost::none;
}

// Expects that no encoder is open. The members describing the format are assigned only after every
// check has passed, so a failed attempt never looks like a usable encoder.
void AacAudioEncoder::InitializeEncoder(uint64_t sampleRate, AudioChannels channels) {
    const auto opened = AacEncoderLibrary::Open(&encoder_, static_cast<uint32_t>(channels));
    if (opened != AacEncoderLibrary::kOk || !encoder_) {
        TAVRIN_LOG(logger_, Warn) << "Aac Audio Encoder create error. Error: [" << AacUtilities::FormatErrorCode(opened)
                                  << "]";
        encoder_.reset();
        return;
    }
    // Every failure from here on closes the encoder again.
    const auto fail = [this]() { Close(); };
    // The range is tested before the narrowing cast: 4295015296 would otherwise become 48000 and
    // be accepted.
    if (sampleRate > UINT32_MAX || kSupportedSampleRates.count(static_cast<uint32_t>(sampleRate)) == 0) {
        TAVRIN_LOG(logger_, Warn) << "Unsupported sample rate [" << sampleRate << "Hz]";
        return fail();
    }
    const uint32_t mode = ChannelModeOf(channels);
    if (mode == 0) {
        TAVRIN_LOG(logger_, Warn) << "Unsupported channels values [" << channels << "]";
        return fail();
    }
    struct Setting {
        AacEncoderLibrary::Parameter parameter;
        uint32_t value;
        const char* failure;
    };
    // SetParam only stores these values and Apply opens the codec with them, so each must be
    // accepted first. Channel order 1 is WAVE order.
    const Setting settings[] = {
        {AacEncoderLibrary::Parameter::kAudioObjectType, AacEncoderLibrary::kAacLowComplexity,
         "Failed to set the Audio Object Type. Error: ["},
        {AacEncoderLibrary::Parameter::kSampleRate, static_cast<uint32_t>(sampleRate),
         "Failed to set the sampleRate. Error: ["},
        {AacEncoderLibrary::Parameter::kChannelMode, mode, "Failed to set the channel mode. Error: ["},
        {AacEncoderLibrary::Parameter::kChannelOrder, 1, "Failed to set the channel order. Error: ["},
    };
    for (const auto& setting : settings) {
        const auto result = encoder_->SetParam(setting.parameter, setting.value);
        if (result != AacEncoderLibrary::kOk) {
            TAVRIN_LOG(logger_, Warn) << setting.failure << AacUtilities::FormatErrorCode(result) << "]";
            return fail();
        }
    }
    const auto applied = encoder_->Apply();
    if (applied != AacEncoderLibrary::kOk) {
        TAVRIN_LOG(logger_, Warn) << "Failed to initialize the encoder. Error: [ "
                                  << AacUtilities::FormatErrorCode(applied) << "]";
        return fail();
    }
    // ApplyFilter divides by the frame size, so an encoder with a frame length of zero must not
    // count as open.
    if (encoder_->GetFrameLength() == 0) {
        TAVRIN_LOG(logger_, Warn) << "Failed to get encoder info. Error: [" << AacUtilities::FormatErrorCode(0) << "]";
        return fail();
    }
    frameSizeInSamplesPerChannel_ = encoder_->GetFrameLength();
    // Two bytes for each 16-bit sample: 1024 samples in two channels give 4096 bytes.
    frameSizeInBytes_ = frameSizeInSamplesPerChannel_ * static_cast<uint64_t>(channels) * 2;
    frameDuration_ = std::chrono::microseconds(static_cast<int64_t>(
        std::floor(static_cast<double>(frameSizeInSamplesPerChannel_) * 1000000.0 / static_cast<double>(sampleRate))));
    // Starts empty with room for exactly one frame, which is enough because ApplyFilter empties it
    // after every full one.
    inputAccumulator_ = bufferFactory_->CreateBuffer(0, frameSizeInBytes_);
    audioChannels_ = channels;
    sampleRate_ = sampleRate;
    TAVRIN_LOG(logger_, Info) << *this << ": successfully initialized";
}

void AacAudioEncoder::ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        sink(payload);
        return;
    }
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kPcm) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kAacAudioEncoderWarningWindow)
            << "Only input supported for Aac encoder is 16-bit PCM integers. Input received: ["
            << payload->GetMediaProtocol() << "], full payload [" << *payload << "]";
        return;
    }
    const auto& info = payload->GetPayloadInfo().GetAudioInfo();
    // An unset format means the last initialization failed. Close then does nothing, and each
    // further PCM payload makes a new attempt.
    if (!audioChannels_ || !sampleRate_ || *audioChannels_ != info.channels || *sampleRate_ != info.sampleRate) {
        Close();
        InitializeEncoder(info.sampleRate, info.channels);
    }
    if (!encoder_) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kAacAudioEncoderWarningWindow) << "AacAudioEncoder isn't operational";
        return;
    }
    const auto& data = payload->GetMediaData();
    const size_t size = data->GetSize();
    const auto pointer = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, size);
    const uint8_t* bytes = pointer->GetPointer();
    const size_t waiting = inputAccumulator_->GetSize();
    const size_t frameBytes = frameSizeInBytes_;
    // Take 48000 Hz stereo with 4096-byte frames and 3840-byte payloads. The first payload only
    // waits. The second makes 7680 bytes, which is one frame: 256 of its bytes complete the frame
    // and 3584 are kept for the third.
    if (waiting + size < frameBytes) {
        if (size != 0) {
            inputAccumulator_->CopyDataToBuffer(waiting, bytes, size);
        }
        inputAccumulator_->SetSize(waiting + size);
        TAVRIN_LOG_THROTTLED(logger_, Debug, kAacAudioEncoderWarningWindow)
            << "Need [" << frameBytes << "] bytes of input data before encoding. Added [" << size
            << "] bytes, total accumulated [" << waiting + size << "] bytes";
        return;
    }
    const size_t frames = (waiting + size) / frameBytes;
    const uint64_t channels = static_cast<uint64_t>(*audioChannels_);
    const uint64_t waitingSamples = waiting / 2 / channels;
    // The payload's time belongs to its own first sample, but the first frame begins with the
    // samples that were waiting, so it starts earlier by their length: 960 samples at 48000 Hz are
    // 20000 microseconds.
    auto timeStamp = payload->GetTimeStamp() -
                     std::chrono::microseconds(static_cast<int64_t>(std::floor(
                         static_cast<double>(waitingSamples) * 1000000.0 / static_cast<double>(*sampleRate_))));
    // Moved back by the sample count itself, so the RTP time is taken to tick once per sample: 960
    // waiting samples lower it by 960.
    uint64_t rtpTimeStamp = payload->GetRtpTimeStamp() - waitingSamples;
    size_t offset = 0;
    for (size_t frame = 0; frame < frames; ++frame) {
        const size_t accumulated = inputAccumulator_->GetSize();
        // Only the first pass can find waiting bytes; later ones start empty and take a full
        // frame. The number of passes comes from the bytes available, so each fills the
        // accumulator to exactly the size EncodeFrame demands.
        const size_t taken = std::min(size - offset, frameBytes - accumulated);
        inputAccumulator_->CopyDataToBuffer(accumulated, bytes + offset, taken);
        inputAccumulator_->SetSize(accumulated + taken);
        const auto encoded = EncodeFrame();
        // A frame that gave no bytes is dropped like an encoded one: its samples count as consumed.
        if (!encoded || encoded->GetSize() == 0) {
            TAVRIN_LOG_THROTTLED(logger_, Warn, kAacAudioEncoderWarningWindow)
                << "Error on aac frame encoding: encoded buffer size is 0";
        } else {
            pipeline::audio::AudioPayloadInfo outInfo;
            outInfo.channels = *audioChannels_;
            outInfo.sampleRate = *sampleRate_;
            outInfo.samples = frameSizeInSamplesPerChannel_;
            pipeline::PayloadBuilder builder(payload);
            builder.WithMediaData(encoded)
                .WithMediaType(pipeline::MediaType::kAudio)
                .WithMediaProtocol(pipeline::MediaProtocol::kMp4aLatm)
                .WithTimeStamp(timeStamp)
                .WithRtpTimeStamp(rtpTimeStamp)
                .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
                .WithPayloadInfo(pipeline::PayloadInfo(outInfo));
            sink(builder.BuildPayloadWithMoving());
        }
        // Both times move on even when nothing was sent, so later frames keep the times of their
        // own samples.
        rtpTimeStamp += frameSizeInSamplesPerChannel_;
        timeStamp += frameDuration_;
        inputAccumulator_->SetSize(0);
        offset += taken;
    }
    // The rest is always less than one frame, so it fits. With nothing left the accumulator simply
    // stays empty.
    if (offset < size) {
        inputAccumulator_->CopyDataToBuffer(0, bytes + offset, size - offset);
    }
    inputAccumulator_->SetSize(size - offset);
}

// Returns the ADTS frame in a buffer of its own. Null stands for input of the wrong size, a failed
// encode, or an encoder that took the samples but has no packet to give yet. The caller treats
// these alike and empties the accumulator itself.
std::shared_ptr<const memory::IBuffer> AacAudioEncoder::EncodeFrame() {
    if (inputAccumulator_->GetSize() != frameSizeInBytes_) {
        TAVRIN_LOG(logger_, Warn) << "Input media data buffer [" << inputAccumulator_->GetSize()
                                  << "] should be equal to correspondent frame size in bytes [" << frameSizeInBytes_
                                  << "]";
        return nullptr;
    }
    const uint64_t channels = static_cast<uint64_t>(*audioChannels_);
    const size_t scratchSize = channels * kMaxFrameBytesPerChannel;
    // Holds the largest frame allowed. The bytes really produced are copied to a buffer of fitting
    // size below, so the payload does not carry the spare room along.
    const auto scratch = bufferFactory_->CreateBuffer(scratchSize, scratchSize);
    const auto* input =
        reinterpret_cast<const int16_t*>(inputAccumulator_->GetDirectPointer(0, frameSizeInBytes_)->GetPointer());
    uint8_t* output = scratch->GetDirectPointer(0, scratchSize)->GetPointer();
    size_t outputBytes = 0;
    // Encode expects the samples of all channels together, 2048 for a stereo frame of 1024.
    const auto result =
        encoder_->Encode(input, frameSizeInSamplesPerChannel_ * channels, output, scratchSize, &outputBytes);
    if (result != AacEncoderLibrary::kOk) {
        TAVRIN_LOG(logger_, Warn) << "Encoding frame was failed. Error: [ " << AacUtilities::FormatErrorCode(result)
                                  << "]";
        return nullptr;
    }
    if (outputBytes == 0) {
        return nullptr;
    }
    auto encoded = bufferFactory_->CreateBuffer(outputBytes, bufferFactory_->CalculateBufferCapacity(outputBytes));
    encoded->CopyDataToBuffer(0, output, outputBytes);
    return encoded;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
