/*
 * Turns 16-bit PCM audio payloads into Opus payloads with libopus and passes other media types
 * through unchanged. ApplyFilter drives the work: it has TrySetupEncoderIfNecessary create or
 * replace the encoder when the channels or sample rate differ from the current ones, checks the
 * frame, encodes it and hands the result to the sink with its timestamp rescaled to the 48 kHz RTP
 * clock of Opus. The setters store a value and apply it to a live encoder, while setup applies the
 * stored values to a new one. The atomic opusEncoder_ owns the encoder; null means the next audio
 * payload must create one.
 */
#include "Media/Audio/OpusAudioEncoder.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Logging/LoggingVerbosityHelper.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Media/Audio/OpusUtilities.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"

#include <opus/opus.h>

#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

using logging::LoggingVerbosityHelper;
using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::audio::Audio;
using pipeline::audio::AudioChannels;
using pipeline::audio::AudioPayloadInfo;

namespace {

// Caps the coded bandwidth at what the input rate can carry, since PCM holds no content above half
// its sample rate. Each limit is inclusive: 16000 gives wideband and 24000 superwideband. The
// pairs mirror the table in OpusUtilities::TryGetSampleRateFromEncodedPacket, so change both
// together.
int MaxBandwidthForSampleRate(uint64_t sampleRate) {
    if (sampleRate <= 8000) {
        return OPUS_BANDWIDTH_NARROWBAND;
    }
    if (sampleRate <= 12000) {
        return OPUS_BANDWIDTH_MEDIUMBAND;
    }
    if (sampleRate <= 16000) {
        return OPUS_BANDWIDTH_WIDEBAND;
    }
    if (sampleRate <= 24000) {
        return OPUS_BANDWIDTH_SUPERWIDEBAND;
    }
    return OPUS_BANDWIDTH_FULLBAND;
}

// Destroys a fresh encoder unless dismissed, so that a setting that throws leaves none behind.
class EncoderGuard {
public:
    explicit EncoderGuard(OpusEncoder* encoder) : encoder_(encoder) {}
    ~EncoderGuard() {
        if (encoder_ != nullptr) {
            opus_encoder_destroy(encoder_);
        }
    }
    // A copy would destroy the same encoder a second time.
    EncoderGuard(const EncoderGuard&) = delete;
    EncoderGuard& operator=(const EncoderGuard&) = delete;
    // Gives up ownership, after which the destructor does nothing.
    void Dismiss() { encoder_ = nullptr; }

private:
    OpusEncoder* encoder_;
};

}  // namespace

OpusAudioEncoder::OpusAudioEncoder(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                   const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                   const std::shared_ptr<OpusUtilities>& opusUtilities,
                                   const std::shared_ptr<logging::Logger>& logger)
    : bufferFactory_(bufferFactory), payloadFactory_(payloadFactory), opusUtilities_(opusUtilities), logger_(logger) {}

// Takes the pointer out before destroying the encoder, so the member no longer refers to it.
OpusAudioEncoder::~OpusAudioEncoder() {
    OpusEncoder* encoder = opusEncoder_.exchange(nullptr, std::memory_order_acq_rel);
    if (encoder != nullptr) {
        opus_encoder_destroy(encoder);
    }
}

// The value is stored even when no encoder exists yet, because setup reads it back for the next
// encoder it creates. An existing encoder gets it at once, without being rebuilt.
void OpusAudioEncoder::SetBitRate(const BitsPerSecond& bitRate) {
    bitRate_.store(bitRate, std::memory_order_release);
    OpusEncoder* encoder = opusEncoder_.load(std::memory_order_acquire);
    if (encoder != nullptr) {
        ApplyBitRate(encoder, bitRate);
    }
}

// Follows the same pattern as SetBitRate: stored for later encoders, applied directly to a current
// one. The value also decides whether forward error correction is on.
void OpusAudioEncoder::SetPacketLossPercent(unsigned long packetLossPercent) {
    packetLossPercent_.store(packetLossPercent, std::memory_order_release);
    OpusEncoder* encoder = opusEncoder_.load(std::memory_order_acquire);
    if (encoder != nullptr) {
        ApplyPacketLossPercent(encoder, packetLossPercent);
    }
}

// Handles one payload at a time and depends on the timestamps and encoder state left by the
// previous one. The timestamp fields change only after a successful encode, so a frame that fails
// a check leaves them as they were.
void OpusAudioEncoder::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                   const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != MediaType::kAudio) {
        sink(payload);
        return;
    }
    TAVRIN_CHECK(payload->GetMediaProtocol() == MediaProtocol::kPcm,
                 "Only input supported for Opus encoder is 16-bit PCM integers. Input received: ["
                     << payload->GetMediaProtocol() << "], full payload [" << *payload << "]");

    bool encoderWasSetUp = false;
    // When no encoder can be created the payload is dropped: the sink is not called for it.
    if (!TrySetupEncoderIfNecessary(payload, &encoderWasSetUp)) {
        TAVRIN_DEBUG_ASSERT(
            false, "Unable to setup encoder for incoming payload: " << LoggingVerbosityHelper::Verbose << *payload);
        return;
    }

    const auto& mediaData = payload->GetMediaData();
    const size_t size = mediaData->GetSize();
    // This counts samples per channel, which is also how opus_encode expects its frame size.
    const uint64_t samples = payload->GetPayloadInfo().GetAudioInfo().samples;
    // The frame limit is converted to samples at the encoder's rate, so the permitted count grows
    // with the sample rate. The optional has a value here because setup has just succeeded.
    const uint64_t maximumSamples = Audio::GetNumberOfSamplesPositive(OpusUtilities::kWebRtcOpusMaxEncodeFrameSize,
                                                                      Audio::Hertz(*encoderSampleRate_));
    TAVRIN_CHECK(samples <= maximumSamples, "Input frame is too large for Opus encoder. Input frame size in samples: "
                                                << samples << ", max allowed: " << maximumSamples << " full payload ["
                                                << *payload << "]");
    // opus_encode reads samples x channels interleaved samples whatever the data holds.
    const uint64_t requiredSize = samples * static_cast<uint64_t>(*encoderAudioChannels_) * sizeof(opus_int16);
    // For example, 960 samples in stereo need 960 x 2 x 2 = 3840 bytes. Longer data passes, but
    // only the part described by the audio info is encoded.
    TAVRIN_CHECK(size >= requiredSize, "PCM data of [" << size << "] bytes is shorter than the [" << requiredSize
                                                       << "] bytes of its audio info, full payload [" << *payload
                                                       << "]");
    const auto pcm = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(mediaData, 0, size);

    // The output gets as many bytes as the PCM input, and the same number is given to opus_encode
    // as its limit, so the packet cannot outgrow the buffer. A 960-sample mono frame allows 1920
    // bytes; the buffer is cut to the real packet length further down.
    auto output = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
    uint8_t* outputBytes = size == 0 ? nullptr : output->GetDirectPointer(0, size)->GetPointer();
    // Returns the packet length in bytes, or a negative libopus error code.
    const opus_int32 result = opus_encode(opusEncoder_.load(std::memory_order_acquire),
                                          reinterpret_cast<const opus_int16*>(pcm->GetPointer()),
                                          static_cast<int>(samples), outputBytes, static_cast<opus_int32>(size));
    TAVRIN_CHECK(result >= 0, "Opus Audio Encode Error, error code is [" << opusUtilities_->FormatErrorCode(result)
                                                                         << "] full payload [" << *payload << "]");

    const uint64_t rtpTimeStamp = payload->GetRtpTimeStamp();
    // The first encoded payload has no predecessor, so its delta stays 0 and the output timestamp
    // keeps its starting value.
    uint64_t delta = 0;
    if (lastInputRtpTimeStamp_.has_value()) {
        delta = rtpTimeStamp - *lastInputRtpTimeStamp_;
        TAVRIN_DEBUG_ASSERT(rtpTimeStamp >= *lastInputRtpTimeStamp_,
                            "[" << *this << "] expects incoming payloads' RTP timestamp to monotonically increase. "
                                << "Received payload [" << LoggingVerbosityHelper::Verbose << *payload
                                << "] with RTP timestamp that is smaller than its predecessor's ["
                                << *lastInputRtpTimeStamp_ << "] with difference ["
                                << (*lastInputRtpTimeStamp_ - rtpTimeStamp) << "]");
    }
    // Input timestamps advance in input samples, output timestamps in 48 kHz ticks. At 16000 Hz
    // the multiplier is 3, so a step of 320 becomes 960. Adding scaled steps, rather than scaling
    // the whole timestamp, keeps the output continuous when a new sample rate brings another
    // multiplier. A frame lost to a failed check is covered by the next delta: from 320 to 960
    // adds 640 x 3 = 1920.
    outputRtpTimeStamp_ += rtpTimeStampMultiplier_ * delta;
    lastInputRtpTimeStamp_ = rtpTimeStamp;

    // Trims the buffer from the PCM size to the bytes that libopus wrote.
    output->SetSize(static_cast<size_t>(result));
    AudioPayloadInfo info;
    // The sample count and rate still describe the input, unlike the timestamp: a 20 ms frame at
    // 16000 Hz reports 320 samples while the RTP time moves by 960.
    info.channels = *encoderAudioChannels_;
    info.sampleRate = *encoderSampleRate_;
    info.samples = samples;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(std::move(output))
        .WithMediaType(MediaType::kAudio)
        .WithMediaProtocol(MediaProtocol::kOpus)
        .WithRtpTimeStamp(outputRtpTimeStamp_)
        .WithMarker(pipeline::MediaMarker::kNone)
        .WithPayloadInfo(pipeline::PayloadInfo(info));
    const auto encoded = builder.BuildPayloadWithMoving();
    // Logged once for each encoder setup rather than for each frame.
    if (encoderWasSetUp) {
        TAVRIN_LOG(logger_, Info) << *this << ": produced first compressed payload after encoder was set up: "
                                  << LoggingVerbosityHelper::Verbose << *encoded;
    }
    sink(encoded);
}

// Leaves a matching encoder in place and otherwise builds a new one from the payload's audio info
// and the stored settings. Returns false if libopus cannot create it, while a setting that libopus
// rejects raises a check. The out flag becomes true only when a new encoder was installed.
bool OpusAudioEncoder::TrySetupEncoderIfNecessary(const std::shared_ptr<pipeline::Payload>& payload,
                                                  bool* encoderWasSetUp) {
    const AudioPayloadInfo& info = payload->GetPayloadInfo().GetAudioInfo();
    *encoderWasSetUp = false;
    // The recorded channels and rate are optionals, and an empty one equals no value, so it cannot
    // match by accident.
    if (opusEncoder_.load(std::memory_order_acquire) != nullptr && encoderAudioChannels_ == info.channels &&
        encoderSampleRate_ == info.sampleRate) {
        return true;
    }
    // A libopus encoder is bound to the rate and channels it was created with, so a format change
    // needs a new one. The member stays null until the new encoder is configured; if creation or a
    // setting fails, the next audio payload tries again.
    OpusEncoder* previous = opusEncoder_.exchange(nullptr, std::memory_order_acq_rel);
    if (previous != nullptr) {
        opus_encoder_destroy(previous);
    }

    // This is only the starting choice: with a non-zero stored bit rate, ApplyBitRate selects the
    // application again below.
    const int application = info.channels == AudioChannels::kStereo ? OPUS_APPLICATION_AUDIO : OPUS_APPLICATION_VOIP;
    int error = OPUS_OK;
    OpusEncoder* encoder = opus_encoder_create(static_cast<opus_int32>(info.sampleRate),
                                               static_cast<int>(info.channels), application, &error);
    if (error != OPUS_OK || encoder == nullptr) {
        TAVRIN_DEBUG_ASSERT(false,
                            "Opus Audio Encoder Create error [" << opusUtilities_->FormatErrorCode(error) << "]");
        return false;
    }
    // Covers the settings below, each of which can raise a check while opusEncoder_ does not yet
    // hold the encoder.
    EncoderGuard guard(encoder);

    error = opus_encoder_ctl(encoder, OPUS_SET_MAX_BANDWIDTH(MaxBandwidthForSampleRate(info.sampleRate)));
    TAVRIN_CHECK(error == OPUS_OK, "Error Setting Opus Max Bandwidth at Sample Rate ["
                                       << info.sampleRate << "]. Error: " << opusUtilities_->FormatErrorCode(error));
    ApplyPacketLossPercent(encoder, packetLossPercent_.load(std::memory_order_acquire));
    const uint64_t complexity = complexity_.load(std::memory_order_acquire);
    error = opus_encoder_ctl(encoder, OPUS_SET_COMPLEXITY(static_cast<opus_int32>(complexity)));
    TAVRIN_CHECK(error == OPUS_OK, "Failed to set Opus complexity to ["
                                       << complexity << "]. Error: [" << opusUtilities_->FormatErrorCode(error) << "]");
    error = opus_encoder_ctl(encoder, OPUS_SET_DTX(dtx_.load(std::memory_order_acquire) ? 1 : 0));
    TAVRIN_CHECK(error == OPUS_OK, "Error Setting Opus DTX. Error: [" << opusUtilities_->FormatErrorCode(error) << "]");
    const BitsPerSecond bitRate = bitRate_.load(std::memory_order_acquire);
    // Zero means that no bit rate was requested, which leaves libopus to its own default and keeps
    // the application chosen at creation.
    if (bitRate != 0) {
        // Still the previous encoder's channels: the application follows the bit rate alone here.
        ApplyBitRate(encoder, bitRate);
    }

    opusEncoder_.store(encoder, std::memory_order_release);
    // The next call compares its payload with these values, and ApplyBitRate and Print read them
    // too.
    encoderAudioChannels_ = info.channels;
    encoderSampleRate_ = info.sampleRate;
    rtpTimeStampMultiplier_ = opusUtilities_->GetRtpTimeStampMultiplier(info.sampleRate);
    *encoderWasSetUp = true;
    guard.Dismiss();
    return true;
}

// Sets the application along with the bit rate because the choice depends on it: from 96000
// upwards it is general audio whatever the channels, while recorded mono at 64000 gets the speech
// mode.
void OpusAudioEncoder::ApplyBitRate(OpusEncoder* encoder, const BitsPerSecond& bitRate) {
    int application = OPUS_APPLICATION_VOIP;
    if (encoderAudioChannels_ == AudioChannels::kStereo || bitRate >= 96000) {
        application = OPUS_APPLICATION_AUDIO;
    }
    int error = opus_encoder_ctl(encoder, OPUS_SET_APPLICATION(application));
    TAVRIN_CHECK(error == OPUS_OK, "Failed to set Opus application type to [" << application << "]. Error: ["
                                                                              << opusUtilities_->FormatErrorCode(error)
                                                                              << "]");
    error = opus_encoder_ctl(encoder, OPUS_SET_BITRATE(static_cast<opus_int32>(bitRate)));
    TAVRIN_CHECK(error == OPUS_OK, "Failed to set Opus bit rate to [" << bitRate << "]. Error: ["
                                                                      << opusUtilities_->FormatErrorCode(error) << "]");
    TAVRIN_LOG(logger_, Info) << *this << ": changed audio bitrate to =[" << bitRate << "]";
}

// Couples error correction to the expected loss: 0 switches it off, and 5 switches it on and tells
// libopus to plan for 5 percent. The redundancy costs bits, so it is spent only when loss is
// expected. libopus accepts 0 to 100 and the check reports anything else.
void OpusAudioEncoder::ApplyPacketLossPercent(OpusEncoder* encoder, unsigned long percent) {
    int error = opus_encoder_ctl(encoder, OPUS_SET_INBAND_FEC(percent != 0 ? 1 : 0));
    TAVRIN_CHECK(error == OPUS_OK, "Error Setting Opus Forward Error Correction. Error: ["
                                       << opusUtilities_->FormatErrorCode(error) << "]");
    error = opus_encoder_ctl(encoder, OPUS_SET_PACKET_LOSS_PERC(static_cast<opus_int32>(percent)));
    TAVRIN_CHECK(error == OPUS_OK, "Failed to set Opus packet loss percentage to ["
                                       << percent << "]. Error: [" << opusUtilities_->FormatErrorCode(error) << "]");
}

void OpusAudioEncoder::Print(std::ostream* stream) const {
    *stream << "OpusAudioEncoder[this=" << static_cast<const void*>(this) << ", encoderAudioChannels=";
    if (encoderAudioChannels_.has_value()) {
        *stream << *encoderAudioChannels_;
    } else {
        *stream << "N/A";
    }
    *stream << ", encoderSampleRate=";
    if (encoderSampleRate_.has_value()) {
        *stream << *encoderSampleRate_ << "Hz";
    } else {
        *stream << "N/A";
    }
    *stream << ", rtpTimeStampMultiplier=" << rtpTimeStampMultiplier_;
    OpusEncoder* encoder = opusEncoder_.load(std::memory_order_acquire);
    // Without an installed encoder, which includes the time during setup, the stored settings are
    // printed. Otherwise libopus is asked, and its answer can differ: with no bit rate requested
    // the stored value is 0, while the encoder reports the rate it picked itself.
    if (encoder == nullptr) {
        *stream << ", bitRate=" << bitRate_.load(std::memory_order_acquire)
                << ", packetLossPercent=" << packetLossPercent_.load(std::memory_order_acquire)
                << ", complexity=" << complexity_.load(std::memory_order_acquire)
                << ", dtx=" << (dtx_.load(std::memory_order_acquire) ? 1 : 0) << "]";
        return;
    }
    // One variable serves all the queries, so each value must be printed before the next query
    // overwrites it.
    opus_int32 value = 0;
    int error = opus_encoder_ctl(encoder, OPUS_GET_BITRATE(&value));
    TAVRIN_CHECK(error == OPUS_OK,
                 "Failed to get Opus bit rate. Error: [" << opusUtilities_->FormatErrorCode(error) << "]");
    *stream << ", bitRate=" << value;
    error = opus_encoder_ctl(encoder, OPUS_GET_PACKET_LOSS_PERC(&value));
    TAVRIN_CHECK(error == OPUS_OK, "Failed to get Opus packet loss percentage. Error: ["
                                       << opusUtilities_->FormatErrorCode(error) << "]");
    *stream << ", packetLossPercent=" << value;
    error = opus_encoder_ctl(encoder, OPUS_GET_COMPLEXITY(&value));
    TAVRIN_CHECK(error == OPUS_OK,
                 "Failed to get Opus complexity. Error: [" << opusUtilities_->FormatErrorCode(error) << "]");
    *stream << ", complexity=" << value;
    error = opus_encoder_ctl(encoder, OPUS_GET_DTX(&value));
    TAVRIN_CHECK(error == OPUS_OK, "Failed to get Opus DTX. Error: [" << opusUtilities_->FormatErrorCode(error) << "]");
    *stream << ", dtx=" << (value == 1 ? 1 : 0) << "]";
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
