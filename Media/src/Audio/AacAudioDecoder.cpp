/*
 * Turns audio payloads of ADTS AAC into 16-bit PCM payloads, one per decoded frame, and hands
 * payloads that are not audio on unchanged. ApplyFilter first looks for a break in the input, then
 * TryDecodeFrame feeds the bytes to decoder_ and collects the completed frames, which ApplyFilter
 * stamps and sends. The decoder keeps the tail of an unfinished frame between calls, so a frame
 * may span payloads whose sequence numbers follow one another. A break clears that tail and leaves
 * a gap in the output numbering.
 */
#include "Media/Audio/AacAudioDecoder.h"

#include "Audio/AacDecoderLibrary.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/Audio/Audio.h"
#include "Pipeline/Audio/AudioPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Pipeline/IRtpTimestampConversionStrategy.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/MediaType.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadInfo.h"

#include <chrono>
#include <cmath>
#include <cstring>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

namespace {

constexpr auto kWarningWindow = std::chrono::seconds(2);
constexpr uint64_t kExpectedFrameSize = 1024;

// Received LATM the decoder refuses, and frames of another size than AAC-LC's (passed on).
system::InputDropCounter aacDecoderRefusedFills("aac-fill-failed");
system::InputDropCounter aacDecoderUndecodableFrames("aac-undecodable-frame");
system::InputDropCounter aacDecoderOddFrameSizes("aac-unexpected-frame-size");
// Bytes of a frame still incomplete at a break in the input (a lost payload, a new time-stamp
// sequence): joined with what follows the break they would make a false frame.
system::InputDropCounter aacDecoderIncompleteFrames("aac-incomplete-frame");

}  // namespace

AacAudioDecoder::AacAudioDecoder(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<const pipeline::PayloadFactory>& payloadFactory,
    const std::shared_ptr<logging::Logger>& logger,
    const std::shared_ptr<pipeline::IRtpTimestampConversionStrategy>& rtpTimestampConversionStrategy)
    : bufferFactory_(bufferFactory),
      payloadFactory_(payloadFactory),
      logger_(logger->Clone()),
      rtpTimestampConversionStrategy_(rtpTimestampConversionStrategy),
      decoder_(AacDecoderLibrary::Open()) {
    // Open returns null when libavcodec cannot be used, so ApplyFilter and DropIncompleteFrame
    // test decoder_ again themselves.
    TAVRIN_DEBUG_ASSERT(decoder_ != nullptr, "AAC Decoder initialization failed");
}

AacAudioDecoder::~AacAudioDecoder() = default;

void AacAudioDecoder::Print(std::ostream* stream) const {
    *stream << "AacAudioDecoder[sequenceNumber=" << sequenceNumber_ << "]";
}

void AacAudioDecoder::ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) {
    // The bytes held by the decoder, the numbering and the sample buffer carry over between calls
    // and are changed here without a lock.
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (payload->GetMediaType() != pipeline::MediaType::kAudio) {
        if (payload->GetMediaType() == pipeline::MediaType::kControl &&
            payload->GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
                pipeline::control::ControlPayloadType::kTimeStampSequenceStart) {
            // sequenceNumber_ holds the next number to give out, so raising it makes the output
            // skip one. After output 20 it is 21; a break makes it 22, and the next frame goes out
            // as 22.
            ++sequenceNumber_;
            DropIncompleteFrame(*payload);
        }
        sink(payload);
        return;
    }
    const uint64_t inputSequenceNumber = payload->GetSequenceNumber();
    // The first audio payload counts as a break, and so does a repeated or older number: after 5
    // only 6 continues the stream. However many payloads are missing, the output number rises by
    // one.
    if (!lastInputSequenceNumber_ || *lastInputSequenceNumber_ + 1 != inputSequenceNumber) {
        ++sequenceNumber_;
        DropIncompleteFrame(*payload);
    }
    // Remembered before the checks below, so a payload dropped for its protocol or for want of a
    // decoder does not look like a lost one when the next arrives.
    lastInputSequenceNumber_ = inputSequenceNumber;

    if (!decoder_) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kWarningWindow)
            << "[" << *this << "]: AAC Decoder is not initialized. Dropping payload: [" << *payload << "]";
        return;
    }
    if (payload->GetMediaProtocol() != pipeline::MediaProtocol::kMp4aLatm) {
        TAVRIN_LOG_THROTTLED(logger_, Warn, kWarningWindow)
            << "Only media protocol supported for AAC decoder is AAC. Input protocol received: ["
            << payload->GetMediaProtocol() << "], full payload [" << *payload << "]";
        return;
    }
    auto frames = TryDecodeFrame(payload);
    if (frames.empty()) {
        return;
    }
    // Read only once a frame has come out: the fields are zero until a decode succeeds, and the
    // duration below divides by the sample rate.
    const auto& streamInfo = decoder_->GetStreamInfo();
    const auto sampleRate = static_cast<uint64_t>(streamInfo.aacSampleRate);
    const auto samplesPerFrame = static_cast<uint64_t>(streamInfo.aacSamplesPerFrame);
    rtpTimestampConversionStrategy_->SetOutputUnits(sampleRate);
    uint64_t rtpTimeStamp = rtpTimestampConversionStrategy_->ConvertInputRtpTimestamp(payload->GetRtpTimeStamp());
    auto timeStamp = payload->GetTimeStamp();
    // Rounded down to whole microseconds: 1024 samples at 48000 Hz last 21333.33, kept as 21333.
    // The next payload starts again from its own time-stamp, so the rounding does not build up
    // across payloads.
    const auto duration = std::chrono::microseconds(static_cast<int64_t>(
        std::floor(static_cast<double>(samplesPerFrame) * 1000000.0 / static_cast<double>(sampleRate))));
    pipeline::audio::AudioPayloadInfo info;
    info.channels = static_cast<pipeline::audio::AudioChannels>(streamInfo.numChannels);
    info.sampleRate = sampleRate;
    info.samples = samplesPerFrame;
    for (auto& frame : frames) {
        pipeline::PayloadBuilder builder(payload);
        builder.WithMediaData(std::move(frame))
            .WithMediaType(pipeline::MediaType::kAudio)
            .WithMediaProtocol(pipeline::MediaProtocol::kPcm)
            .WithMarker(pipeline::MediaMarker::kLastPacketInFrame)
            .WithPayloadInfo(pipeline::PayloadInfo(info))
            .WithTimeStamp(timeStamp)
            .WithDuration(duration)
            .WithRtpTimeStamp(rtpTimeStamp)
            .WithSequenceNumber(sequenceNumber_++);
        sink(builder.BuildPayloadWithMoving());
        rtpTimeStamp =
            rtpTimestampConversionStrategy_->IncrementInNumberOfSamples(static_cast<int32_t>(samplesPerFrame));
        timeStamp += duration;
    }
}

// Counts and logs only when bytes were really held, so the break noted on the very first payload
// reports nothing. The payload serves the log message alone.
void AacAudioDecoder::DropIncompleteFrame(const pipeline::Payload& payload) {
    if (!decoder_) {
        return;
    }
    const size_t held = decoder_->ClearBuffer();
    if (held != 0) {
        TAVRIN_DROP_INPUT_TO(logger_, aacDecoderIncompleteFrames)
            << "[" << *this << "]: Dropping [" << held << "] bytes of an incomplete frame at a break in the input. "
            << "Input payload: [" << payload << "]";
    }
}

std::vector<std::shared_ptr<memory::IBuffer>> AacAudioDecoder::TryDecodeFrame(
    const std::shared_ptr<pipeline::Payload>& payload) {
    std::vector<std::shared_ptr<memory::IBuffer>> frames;
    const auto& data = payload->GetMediaData();
    const size_t size = data->GetSize();
    if (size == 0) {
        return frames;
    }
    const auto pointer = memory::BufferUtilities::GetDirectPointerOrAllocateCopy(data, 0, size);
    const auto* bytes = pointer->GetPointer();
    size_t bytesValid = size;
    // Each round tops up the decoder's buffer and then takes complete frames out of it. This ends
    // because a full buffer of 8191 bytes either holds a whole frame, whose length field cannot
    // exceed that, or has bytes to skip, so the next Fill finds room.
    for (;;) {
        // The pointer and size stay the same on every round; bytesValid alone marks how much of
        // the end is still to be copied. With 10000 bytes and an empty decoder buffer the first
        // call takes 8191 and leaves 1809, which the next reads from offset 8191.
        const auto fill = decoder_->Fill(bytes, size, &bytesValid);
        if (fill != AacDecoderLibrary::kOk) {
            aacDecoderRefusedFills.CountOnly();
            TAVRIN_LOG_THROTTLED(logger_, Warn, kWarningWindow)
                << "[" << *this << "]: Decoder buffer fill failed with error code [" << static_cast<int32_t>(fill)
                << "]. Input payload: [" << *payload << "]";
            return frames;
        }
        for (;;) {
            std::memset(decodedSamples_.data(), 0, sizeof(decodedSamples_));
            const auto result = decoder_->DecodeFrame(decodedSamples_.data(), decodedSamples_.size());
            if (result != AacDecoderLibrary::kOk) {
                // Too few bits is the usual end of the inner loop: the rest waits in the decoder
                // for more bytes. Any other error has already used up at least one byte, so the
                // next round cannot stall at the same place.
                if (result != AacDecoderLibrary::kNotEnoughBits) {
                    aacDecoderUndecodableFrames.CountOnly();
                    TAVRIN_LOG_THROTTLED(logger_, Warn, kWarningWindow)
                        << "[" << *this << "]: AAC decode failed with error code [" << static_cast<int32_t>(result)
                        << "]. Input payload: [" << *payload << "]";
                }
                break;
            }
            const auto& streamInfo = decoder_->GetStreamInfo();
            const auto frameSize = static_cast<uint64_t>(streamInfo.frameSize);
            if (frameSize != kExpectedFrameSize) {
                TAVRIN_DROP_INPUT_TO(logger_, aacDecoderOddFrameSizes)
                    << "Unexpected number of samples in decoded AAC frame: [" << frameSize << "]. Input payload: ["
                    << *payload << "]";
            }
            // With 1024 samples, two channels and two bytes a sample this is 4096. The bytes are
            // copied out because the next decode overwrites decodedSamples_.
            const size_t bytesOut = frameSize * static_cast<uint64_t>(streamInfo.numChannels) *
                                    pipeline::audio::Audio::GetSampleTypeSizeInBytes(pipeline::MediaProtocol::kPcm);
            auto frame = bufferFactory_->CreateBuffer(bytesOut, bufferFactory_->CalculateBufferCapacity(bytesOut));
            frame->CopyDataToBuffer(0, decodedSamples_.data(), bytesOut);
            frames.push_back(std::move(frame));
        }
        if (bytesValid == 0) {
            return frames;
        }
    }
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
