/*
 * Decodes Opus packets to 16-bit PCM and keeps the output continuous on the RTP time line.
 * ApplyFilter compares a packet's time stamp with the next one expected: older packets are
 * dropped, gaps are filled first, and then the packet itself is decoded. DecodeFrame serves normal
 * decoding, error correction and concealment, and it creates the decoder from the first audio
 * packet. Both paths share the expected time stamp, the libopus state and the recovery frame size,
 * so calls must arrive one at a time and in stream order.
 */
#include "Media/Audio/OpusAudioDecoder.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Media/Audio/IAudioSignalGenerator.h"
#include "Media/Audio/IAudioSignalGeneratorFactory.h"
#include "Media/Audio/OpusUtilities.h"
#include "Media/Audio/SampleRateOverride.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadBuilder.h"

#include <opus/opus.h>

#include <cmath>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using pipeline::Payload;
using pipeline::audio::Audio;
using pipeline::audio::AudioPayloadInfo;

namespace {

// When present, this value replaces the sample rate of the packet for creating the decoder, for
// the time stamp multiplier and for the rate reported on the output.
constexpr char kSampleRateOverrideVariable[] = "TAVRIN_AUDIO_PLAYBACK_SAMPLE_RATE_OVERRIDE";
// Gaps longer than this are not filled.
constexpr std::chrono::microseconds kMaximumGapDuration{30000000};
constexpr std::chrono::seconds kLogInterval{2};

// Received packets and time stamps that cannot be decoded or placed on the time line.
system::InputDropCounter opusDecoderEmptyPackets("opus-empty-packet");
system::InputDropCounter opusDecoderUndecodablePackets("opus-undecodable-packet");
system::InputDropCounter opusDecoderLateTimeStamps("opus-late-timestamp");
system::InputDropCounter opusDecoderGapsTooLarge("opus-gap-too-large");
// Counts recoveries that ended past the arriving packet as well as those that stayed short of it.
system::InputDropCounter opusDecoderUnfillableGaps("opus-unfillable-gap");
system::InputDropCounter opusDecoderFailedRecoveries("opus-recovery-failed");
system::InputDropCounter opusDecoderFramesTooLong("opus-frame-too-long");

}  // namespace

OpusAudioDecoder::OpusAudioDecoder(const std::chrono::microseconds& frameDuration, const MediaProtocol& mediaProtocol,
                                   const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                   const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
                                   const std::shared_ptr<OpusUtilities>& opusUtilities,
                                   const std::shared_ptr<IAudioSignalGeneratorFactory>& audioSignalGeneratorFactory,
                                   const std::shared_ptr<logging::Logger>& logger)
    : frameDuration_(frameDuration),
      mediaProtocol_(mediaProtocol),
      bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      opusUtilities_(opusUtilities),
      audioSignalGeneratorFactory_(audioSignalGeneratorFactory),
      logger_(logger) {
    // DecodeFrame has libopus write 16-bit integers into the buffer, so another output format
    // would mislabel the data.
    TAVRIN_CHECK(mediaProtocol_ == MediaProtocol::kPcm,
                 "Currently only PulseCodeModulationS16 (PCM) is supported but OpusAudioDecoder was configured for ["
                     << mediaProtocol_ << "]");
}

OpusAudioDecoder::~OpusAudioDecoder() {
    if (decoder_ != nullptr) {
        opus_decoder_destroy(decoder_);
        decoder_ = nullptr;
    }
}

// This runs inside log messages, also before the first packet, so values that depend on a decoder
// may still be absent.
void OpusAudioDecoder::Print(std::ostream* stream) const {
    *stream << "OpusAudioDecoder[CurrentDecoderSampleRate=";
    if (currentDecoderSampleRate_.has_value()) {
        *stream << *currentDecoderSampleRate_ << "Hz";
    } else {
        *stream << "N/A";
    }
    *stream << ", CurrentDecoderAudioChannels=";
    if (currentDecoderAudioChannels_.has_value()) {
        *stream << *currentDecoderAudioChannels_;
    } else {
        *stream << "N/A";
    }
    *stream << ", NextRtpTimeStampExpectedToBeReceived=" << nextRtpTimeStampExpectedToBeReceived_
            << ", RtpTimeStampMultiplier=";
    if (rtpTimeStampMultiplier_.has_value()) {
        *stream << *rtpTimeStampMultiplier_;
    } else {
        *stream << "N/A";
    }
    *stream << ", lastOutputRtpTimeStamp=";
    if (lastOutputRtpTimeStamp_.has_value()) {
        *stream << *lastOutputRtpTimeStamp_;
    } else {
        *stream << "N/A";
    }
    *stream << "]";
}

void OpusAudioDecoder::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                   const pipeline::SharedPayloadSinkHandler& sink) {
    if (payload->GetMediaType() != MediaType::kAudio) {
        // The payload type and the type of its info are both tested before the control info is
        // read. Other control payloads are forwarded like all payloads that are not audio.
        if (payload->GetMediaType() == MediaType::kControl &&
            payload->GetPayloadInfo().GetMediaType() == MediaType::kControl &&
            payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                pipeline::control::ControlPayloadType::kPLCTrigger) {
            HandlePlcTrigger(payload, sink);
            return;
        }
        sink(payload);
        return;
    }
    const uint64_t rtpTimeStamp = payload->GetRtpTimeStamp();
    // Output for this stretch has already been sent, either decoded or concealed, so a late packet
    // would make the time line run backwards.
    if (rtpTimeStamp < nextRtpTimeStampExpectedToBeReceived_) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kLogInterval)
            << "[" << *this << "]: Received payload [" << *payload
            << "] whose time stamp is smaller than the next RTP time stamp expected ["
            << nextRtpTimeStampExpectedToBeReceived_ << "], will drop.";
        return;
    }
    // Gaps are filled only after a successful decode. Before that, or after a failed recovery,
    // there is no continuous signal to extend, and the packet is decoded at its own time stamp.
    if (isDecoderStateValid_ && rtpTimeStamp != nextRtpTimeStampExpectedToBeReceived_) {
        size_t produced = 0;
        if (!TryProcessPayloadWithPacketLoss(payload, sink, &produced)) {
            TAVRIN_LOG(logger_, Info) << *this << " unable to ProcessPayloadWithPacketLoss [" << *payload
                                      << "], so dropping payload and resetting decoder state.";
            // This packet is dropped as well. The next one that is not late skips gap filling and
            // starts the time line again.
            isDecoderStateValid_ = false;
            return;
        }
        // Sample counts are turned into RTP units by the multiplier: with a multiplier of 3, 320
        // samples advance the time stamp by 960.
        nextRtpTimeStampExpectedToBeReceived_ += *rtpTimeStampMultiplier_ * produced;
        TAVRIN_DEBUG_ASSERT(
            rtpTimeStamp == nextRtpTimeStampExpectedToBeReceived_,
            *this << " nextRtpTimeStampExpectedToBeReceived must equal timestamp of this payload [" << *payload << "]");
    }
    const uint64_t samples =
        DecodeFrame(payload, sink, OpusErrorCorrectionMode::NoErrorCorrection, rtpTimeStamp, payload->GetTimeStamp());
    if (samples > 0) {
        isDecoderStateValid_ = true;
        // The expectation is rebuilt from the packet's own time stamp, so earlier rounding cannot
        // add up. If decoding fails it stays where it was, and a following packet then sees the
        // lost stretch as a gap.
        nextRtpTimeStampExpectedToBeReceived_ = rtpTimeStamp + *rtpTimeStampMultiplier_ * samples;
    } else {
        TAVRIN_LOG(logger_, Info) << *this << " unable to ProcessPayloadNormally [" << *payload
                                  << "], so dropping payload.";
    }
}

// Conceals the number of samples named by the trigger, starting at the expected time stamp. Moving
// that expectation forward means a real packet that turns up later for the same stretch is dropped
// by ApplyFilter.
void OpusAudioDecoder::HandlePlcTrigger(const std::shared_ptr<Payload>& payload,
                                        const pipeline::SharedPayloadSinkHandler& sink) {
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval) << *this << " received PLC trigger: Payload " << *payload;
    const uint64_t requested = payload->GetPayloadInfo().GetControlInfo().GetUint64Value();
    // DecodeFrame reads its frame size from this field, so it must be set before the call. The
    // value also remains the frame size for later gap recovery, until another trigger or a new
    // decoder replaces it.
    recoveryFrameSamples_ = requested;
    const uint64_t samples = DecodeFrame(payload, sink, OpusErrorCorrectionMode::PacketLossCompensation,
                                         nextRtpTimeStampExpectedToBeReceived_, payload->GetTimeStamp());
    // A request longer than the longest frame was refused and counted as bad input by DecodeFrame.
    const bool refused = maxDecodeFrameSamples_ && requested > *maxDecodeFrameSamples_;
    TAVRIN_DEBUG_ASSERT(refused || samples == requested, *this << " Expected PLC to recover [" << requested
                                                               << "] samples, but instead got [" << samples << "]");
    if (samples > 0) {
        nextRtpTimeStampExpectedToBeReceived_ += *rtpTimeStampMultiplier_ * samples;
    }
}

// Decodes one frame, sends it to the sink and returns the samples per channel. A result of 0 means
// nothing was sent, and callers must then leave their time stamps alone. The rtpTimeStamp and
// timeStamp arguments place the output, since a recovered frame lies before the payload that
// triggered it.
uint64_t OpusAudioDecoder::DecodeFrame(const std::shared_ptr<Payload>& payload,
                                       const pipeline::SharedPayloadSinkHandler& sink,
                                       const OpusErrorCorrectionMode& mode, const uint64_t& rtpTimeStamp,
                                       const TimeStamp& timeStamp) {
    std::shared_ptr<const memory::DirectPointer> packet;
    // Concealment works from decoder history alone. Its payload may be a control message without
    // audio info, so neither data nor format is read from it, and no decoder is created in this
    // mode.
    if (mode != OpusErrorCorrectionMode::PacketLossCompensation) {
        const auto& mediaData = payload->GetMediaData();
        packet = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(mediaData, 0, mediaData->GetSize());
        const AudioPayloadInfo& info = payload->GetPayloadInfo().GetAudioInfo();
        uint64_t sampleRate = info.sampleRate;
        if (const auto forced = SampleRateOverride::GetOverrideValueIfPresent(kSampleRateOverrideVariable)) {
            sampleRate = *forced;
        }
        // A libopus decoder has its rate and channel count fixed at creation, so a change of
        // either needs a new one, which starts without the old signal history.
        if (decoder_ == nullptr || currentDecoderSampleRate_ != sampleRate ||
            currentDecoderAudioChannels_ != info.channels) {
            if (decoder_ != nullptr) {
                opus_decoder_destroy(decoder_);
                decoder_ = nullptr;
            }
            TAVRIN_LOG(logger_, Info) << *this << " Opus decode sample rate: [" << sampleRate << "Hz"
                                      << "], audio channel layout: [" << info.channels << "]";
            int error = OPUS_OK;
            decoder_ =
                opus_decoder_create(static_cast<opus_int32>(sampleRate), static_cast<int>(info.channels), &error);
            if (error != OPUS_OK || decoder_ == nullptr) {
                // With no decoder left, the next packet that carries data tries to create one
                // again.
                decoder_ = nullptr;
                TAVRIN_DEBUG_ASSERT(false, *this << " unable to create Opus Audio Decoder with sample rate ["
                                                 << sampleRate << "Hz"
                                                 << "] and channels [" << info.channels << "], error code is ["
                                                 << opusUtilities_->FormatErrorCode(error) << "]");
            } else {
                // These optionals are filled together and only on success. A non-null decoder_
                // therefore means they all hold values, which the dereferences in the rest of the
                // class depend on.
                currentDecoderSampleRate_ = sampleRate;
                currentDecoderAudioChannels_ = info.channels;
                rtpTimeStampMultiplier_ = opusUtilities_->GetRtpTimeStampMultiplier(sampleRate);
                maxDecodeFrameSamples_ = Audio::GetNumberOfSamplesPositive(OpusUtilities::kWebRtcOpusMaxDecodeFrameSize,
                                                                           Audio::Hertz(sampleRate));
                // This is the assumed length of a lost packet: 20 ms at 48000 Hz gives 960
                // samples.
                recoveryFrameSamples_ = Audio::GetNumberOfSamplesPositive(frameDuration_, Audio::Hertz(sampleRate));
            }
        }
    }
    // Reached when a concealment request comes before the first usable packet, or when creating
    // the decoder failed above.
    if (decoder_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(false,
                            *this << " trying to decode frame when [" << *payload << "] decoder is not initialized.");
        return 0;
    }

    uint64_t frameSize = 0;
    switch (mode) {
        case OpusErrorCorrectionMode::NoErrorCorrection:
            // The length of a received packet is not known in advance, so libopus is offered room
            // for the longest frame.
            frameSize = *maxDecodeFrameSamples_;
            break;
        case OpusErrorCorrectionMode::ForwardErrorCorrection:
        case OpusErrorCorrectionMode::PacketLossCompensation:
            // For lost audio, libopus needs the exact length of the missing stretch, because no
            // normal packet defines it.
            frameSize = *recoveryFrameSamples_;
            break;
        default:
            TAVRIN_FAIL(*this << ": Invalid ErrorCorrectionMode argument [" << static_cast<int>(mode)
                              << "]. Triggered by payload [" << *payload << "]");
    }
    // libopus would conceal a whole frame for a packet without bytes: such a packet carries nothing.
    if (packet != nullptr && packet->GetLength() == 0) {
        TAVRIN_DROP_INPUT_TO(logger_, opusDecoderEmptyPackets)
            << *this << ": Opus Audio Decode Error. Error correction mode [" << mode
            << "], empty packet, triggered by payload [" << *payload << "]";
        return 0;
    }
    // The output buffer holds the longest frame; a larger request (a PLC trigger's count) would overrun it.
    if (frameSize > *maxDecodeFrameSamples_) {
        TAVRIN_DROP_INPUT_TO(logger_, opusDecoderFramesTooLong)
            << *this << ": Opus Audio Decode Error. Error correction mode [" << mode << "], frame of [" << frameSize
            << "] samples exceeds the longest frame of [" << *maxDecodeFrameSamples_ << "], triggered by payload ["
            << *payload << "]";
        return 0;
    }

    const uint64_t sampleSize = Audio::GetSampleTypeSizeInBytes(mediaProtocol_);
    // The factor 2 reserves room for stereo, the most channels an Opus decoder puts out, even when
    // the stream is mono. A limit of 5760 samples at 2 bytes gives 23040 bytes.
    const size_t size = *maxDecodeFrameSamples_ * sampleSize * 2;
    auto buffer = bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
    auto* pcm = reinterpret_cast<opus_int16*>(buffer->GetDirectPointer(0, size)->GetPointer());
    const unsigned char* input = packet != nullptr ? packet->GetPointer() : nullptr;
    const auto length = static_cast<opus_int32>(packet != nullptr ? packet->GetLength() : 0);
    // A null input asks libopus to conceal a loss. The last argument, when 1, asks for the
    // redundant copy of the preceding frame that a packet may carry. The result is samples per
    // channel, or a negative error code.
    const int result = opus_decode(decoder_, input, length, pcm, static_cast<int>(frameSize),
                                   mode == OpusErrorCorrectionMode::ForwardErrorCorrection ? 1 : 0);
    if (result < 0) {
        TAVRIN_DROP_INPUT_TO(logger_, opusDecoderUndecodablePackets)
            << *this << ": Opus Audio Decode Error. Error correction mode [" << mode << "], error code ["
            << opusUtilities_->FormatErrorCode(result) << "], triggered by payload [" << *payload << "]";
        return 0;
    }
    const auto samples = static_cast<uint64_t>(result);
    // Cuts the buffer from its maximum size to what was decoded: 960 stereo samples take 2 * 960 *
    // 2 = 3840 bytes.
    buffer->SetSize(static_cast<size_t>(*currentDecoderAudioChannels_) * samples * sampleSize);
    Audio::AssertNumberOfSamples(mediaProtocol_, buffer->GetSize(), *currentDecoderAudioChannels_, samples);

    AudioPayloadInfo info;
    info.channels = *currentDecoderAudioChannels_;
    info.sampleRate = *currentDecoderSampleRate_;
    info.samples = samples;
    pipeline::PayloadBuilder builder(payload);
    // The triggering payload may be a control message or a later packet, so type, info and time
    // stamps are all replaced. Output has its own sequence numbers because one input packet can
    // lead to several output payloads.
    builder.WithMediaData(std::move(buffer))
        .WithMediaType(MediaType::kAudio)
        .WithMediaProtocol(mediaProtocol_)
        .WithSequenceNumber(nextOutputSequenceNumber_++)
        .WithDuration(DurationOf(samples))
        .WithTimeStamp(timeStamp)
        .WithRtpTimeStamp(rtpTimeStamp)
        .WithMarker(pipeline::MediaMarker::kNone)
        .WithPayloadInfo(pipeline::PayloadInfo(info));
    sink(builder.BuildPayloadWithMoving());
    lastOutputRtpTimeStamp_ = rtpTimeStamp;
    return samples;
}

// Fractions of a microsecond are cut off: at 48000 Hz, 960 samples last 20000 us and 100 samples
// last 2083 us. The decoder's sample rate must already be known.
std::chrono::microseconds OpusAudioDecoder::DurationOf(uint64_t samples) const {
    return std::chrono::microseconds(static_cast<int64_t>(
        std::floor(static_cast<double>(samples) * 1000000.0 / static_cast<double>(*currentDecoderSampleRate_))));
}

// Fills the gap before the payload and succeeds only if the filled audio ends exactly at its time
// stamp. At 48000 Hz with multiplier 1 and 960-sample frames, a gap of 2400 gives 480 samples of
// silence, one concealed frame and one error-corrected frame. Audio sent before a failure is not
// taken back.
bool OpusAudioDecoder::TryProcessPayloadWithPacketLoss(const std::shared_ptr<Payload>& payload,
                                                       const pipeline::SharedPayloadSinkHandler& sink,
                                                       size_t* numberOfSamplesRecovered) {
    *numberOfSamplesRecovered = 0;
    if (decoder_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, *this << " cannot process losses after receiving payload [" << *payload
                                         << "] because the decoder is not currently initialized");
        return false;
    }
    const uint64_t arriving = payload->GetRtpTimeStamp();
    const uint64_t expected = nextRtpTimeStampExpectedToBeReceived_;
    // The subtraction below is unsigned and would wrap to a huge gap if the packet were older than
    // expected.
    if (arriving < expected) {
        TAVRIN_DROP_INPUT_TO(logger_, opusDecoderLateTimeStamps)
            << *this << " received payload [" << *payload << "] when expecting RTP timestamp of [" << expected << "]";
        return false;
    }
    const uint64_t multiplier = *rtpTimeStampMultiplier_;
    // The division drops any rest. With multiplier 3, a distance of 961 counts as 320 samples,
    // which reach only 960, so the exact match at the end fails and the packet is dropped.
    const uint64_t gap = (arriving - expected) / multiplier;
    const std::chrono::microseconds gapDuration = DurationOf(gap);
    // The limit also bounds how much audio a single jump in time stamps can make this method
    // produce.
    if (gapDuration > kMaximumGapDuration) {
        TAVRIN_DROP_INPUT_TO(logger_, opusDecoderGapsTooLarge)
            << "[" << *this << "]: Received payload [" << *payload << "] which is indicating a gap that is too large ["
            << gapDuration.count() << "us"
            << "]";
        return false;
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Debug, kLogInterval)
        << "[" << *this << "]: Gap of [" << gap << "] audio samples with duration [" << gapDuration.count() << "us"
        << "] discovered by opus decoder. Full payload: " << *payload;

    // Starting one gap length before the packet lets the filled audio end where the packet begins.
    TimeStamp cursorTime = payload->GetTimeStamp() - gapDuration;
    uint64_t cursorRtp = expected;
    const uint64_t frame = *recoveryFrameSamples_;
    // A zero frame size must not be used as a divisor; the whole gap then counts as remainder.
    const uint64_t lostFrames = frame == 0 ? 0 : gap / frame;
    const uint64_t remainder = frame == 0 ? gap : gap % frame;
    // The odd part goes first so that the whole frames end directly at the arriving packet. Its
    // error correction data describes the frame just before it and would otherwise land in the
    // wrong place.
    if (remainder > 0) {
        const uint64_t before = cursorRtp;
        ProduceSilence(remainder, payload, sink, &cursorTime, &cursorRtp);
        *numberOfSamplesRecovered += (cursorRtp - before) / multiplier;
    }
    if (gap >= frame) {
        const uint64_t before = cursorRtp;
        RecoverLostPackets(lostFrames, payload, sink, &cursorTime, &cursorRtp);
        *numberOfSamplesRecovered += (cursorRtp - before) / multiplier;
    }
    if (cursorRtp == arriving) {
        return true;
    }
    if (cursorRtp > arriving) {
        TAVRIN_DROP_INPUT_TO(logger_, opusDecoderUnfillableGaps)
            << *this << " recovered too many samples. lastRtpTimeStampRecovered [" << cursorRtp
            << "] should be less than RtpTimeStamp [" << arriving << "] of incoming payload [" << *payload << "]";
        return false;
    }
    // Falling short is expected when a frame could not be recovered or silence was shortened,
    // because the cursor moves only for audio that was sent.
    const uint64_t missing = (arriving - cursorRtp) / multiplier;
    TAVRIN_LOG(logger_, Info) << *this << ": incomplete recovery up to [" << cursorRtp << "], should have reached ["
                              << arriving << "], triggered by payload [" << *payload << "]. Will attempt to fill ["
                              << missing << "] samples with silence.";
    const uint64_t before = cursorRtp;
    ProduceSilence(missing, payload, sink, &cursorTime, &cursorRtp);
    *numberOfSamplesRecovered += (cursorRtp - before) / multiplier;
    if (cursorRtp == arriving) {
        return true;
    }
    TAVRIN_DROP_INPUT_TO(logger_, opusDecoderUnfillableGaps)
        << *this << ": lastRtpTimeStampRecovered [" << cursorRtp << "] must equal RTP timestamp of incoming payload ["
        << *payload << "]";
    return false;
}

// Conceals all lost frames but the last, then rebuilds the last from the redundant data in the
// arriving packet. For three lost frames, the loop runs twice before the final call. Both cursors
// move with each recovered frame.
void OpusAudioDecoder::RecoverLostPackets(size_t numberOfLostPackets, const std::shared_ptr<Payload>& payload,
                                          const pipeline::SharedPayloadSinkHandler& sink, TimeStamp* timeStamp,
                                          uint64_t* rtpTimeStamp) {
    if (numberOfLostPackets == 0) {
        TAVRIN_DEBUG_ASSERT(
            false, *this << ": Programming error, trying to recover 0 lost packets. Triggered by payload [" << *payload
                         << "]");
        return;
    }
    const uint64_t multiplier = *rtpTimeStampMultiplier_;
    for (size_t i = 0; i + 1 < numberOfLostPackets; ++i) {
        const uint64_t samples =
            DecodeFrame(payload, sink, OpusErrorCorrectionMode::PacketLossCompensation, *rtpTimeStamp, *timeStamp);
        if (samples == 0) {
            TAVRIN_DROP_INPUT_TO(logger_, opusDecoderFailedRecoveries)
                << *this << ": DecodeFrame returned 0 on iteration [" << i << "]. Triggered by payload [" << *payload
                << "]";
            // The cursors stay put, so later frames move up to close the hole. The caller sees the
            // shortfall and fills it with silence at the end.
            continue;
        }
        *rtpTimeStamp += samples * multiplier;
        *timeStamp += DurationOf(samples);
    }
    const uint64_t samples =
        DecodeFrame(payload, sink, OpusErrorCorrectionMode::ForwardErrorCorrection, *rtpTimeStamp, *timeStamp);
    if (samples == 0) {
        TAVRIN_DROP_INPUT_TO(logger_, opusDecoderFailedRecoveries)
            << *this << ": DecodeFrame returned 0 for final recovery attempt. Triggered by payload [" << *payload
            << "]";
        return;
    }
    *rtpTimeStamp += samples * multiplier;
    *timeStamp += DurationOf(samples);
}

// Sends one payload of silence at the cursors and moves them past it. It may send less than
// requested or nothing, so callers measure progress by the change in the RTP cursor.
void OpusAudioDecoder::ProduceSilence(size_t numberOfSamples, const std::shared_ptr<Payload>& payload,
                                      const pipeline::SharedPayloadSinkHandler& sink, TimeStamp* timeStamp,
                                      uint64_t* rtpTimeStamp) {
    if (decoder_ == nullptr) {
        TAVRIN_DEBUG_ASSERT(false, *this << " trying to produce silence when decoder is not initialized. "
                                         << "Triggered by payload [" << *payload << "]");
        return;
    }
    const auto sampleRate = Audio::Hertz(*currentDecoderSampleRate_);
    // Too few samples for a whole-number duration are skipped, with the cursors unchanged.
    if (numberOfSamples < Audio::GetMinimumSampleCountThatConvertsToAWholeNumberDuration(sampleRate)) {
        return;
    }
    uint64_t samples = 0;
    std::chrono::microseconds duration{0};
    Audio::GetNumberOfSamplesAndDuration(uint64_t{numberOfSamples}, sampleRate, &samples, &duration);
    // The generator's frame spans the entire silence, so one call yields all of it. The duration
    // is already known, which is why GenerateFrame gets a null pointer.
    const auto generator = audioSignalGeneratorFactory_->CreateSignalGenerator(*currentDecoderAudioChannels_,
                                                                               *currentDecoderSampleRate_, duration);
    const auto silence = generator->GenerateFrame(nullptr);
    Audio::AssertNumberOfSamples(mediaProtocol_, silence->GetSize(), *currentDecoderAudioChannels_, samples);

    AudioPayloadInfo info;
    info.channels = *currentDecoderAudioChannels_;
    info.sampleRate = *currentDecoderSampleRate_;
    // From here on the adjusted count is used instead of the requested one, so payload info,
    // buffer size and cursor agree.
    info.samples = samples;
    pipeline::PayloadBuilder builder(payload);
    builder.WithMediaData(silence)
        .WithMediaType(MediaType::kAudio)
        .WithMediaProtocol(mediaProtocol_)
        .WithSequenceNumber(nextOutputSequenceNumber_++)
        .WithDuration(duration)
        .WithTimeStamp(*timeStamp)
        .WithRtpTimeStamp(*rtpTimeStamp)
        .WithMarker(pipeline::MediaMarker::kNone)
        .WithPayloadInfo(pipeline::PayloadInfo(info));
    sink(builder.BuildPayloadWithMoving());
    lastOutputRtpTimeStamp_ = *rtpTimeStamp;
    *rtpTimeStamp += samples * *rtpTimeStampMultiplier_;
    *timeStamp += duration;
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
