/*
 * Declares a payload filter that keeps one converter for the current input format, together with
 * the counters that let its output run on from payload to payload. The requested format is fixed
 * at construction, while the rest of the state changes inside ApplyFilter. That state has no lock,
 * so calls must not overlap, and one filter should serve one stream.
 */
#pragma once

#include "Pipeline/Audio/AudioChannels.h"
#include "Pipeline/IPayloadFilter2.h"
#include "Pipeline/MediaProtocol.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/PayloadFlows.h"

#include <boost/optional.hpp>

#include <cstdint>
#include <memory>

namespace tavrin {
namespace logging {
class Logger;
}  // namespace logging
namespace memory {
class BufferFactory;
}  // namespace memory
namespace pipeline {
class PayloadFactory;
}  // namespace pipeline
namespace media {
namespace audio {
namespace apple {

class CoreAudioConverter;
class IAudioSession;

// Brings uncompressed audio to the requested sample type, channel layout and rate, keeping the
// output's sequence numbers and time stamps continuous; payloads that need nothing pass untouched.
class CoreAudioResampler final : public pipeline::ISharedPayloadFilter {
public:
    // An option left unset means that the payload's own value is kept.
    CoreAudioResampler(boost::optional<pipeline::MediaProtocol> outputProtocol,
                       boost::optional<pipeline::audio::AudioChannels> outputChannels,
                       boost::optional<uint64_t> outputSampleRate,
                       std::shared_ptr<const memory::BufferFactory> bufferFactory,
                       std::shared_ptr<const pipeline::PayloadFactory> payloadFactory,
                       std::shared_ptr<IAudioSession> audioSession, std::shared_ptr<logging::Logger> logger);

    void Print(std::ostream* stream) const override;
    // Calls the sink at most once per payload, before returning; a payload that cannot be
    // converted is dropped without a call.
    void ApplyFilter(pipeline::SharedPayloadFlow payload, const pipeline::SharedPayloadSinkHandler& sink) override;

private:
    const boost::optional<pipeline::MediaProtocol> outputMediaProtocol_;
    const boost::optional<pipeline::audio::AudioChannels> outputAudioChannels_;
    const boost::optional<uint64_t> outputAudioSampleRate_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_;
    const std::shared_ptr<const pipeline::PayloadFactory> payloadFactory_;
    const std::shared_ptr<IAudioSession> audioSession_;
    const std::shared_ptr<logging::Logger> logger_;
    // The input format the converter was made for; a payload to be converted with another format
    // replaces both.
    boost::optional<pipeline::MediaProtocol> inputMediaProtocol_;
    boost::optional<pipeline::audio::AudioChannels> inputAudioChannels_;
    boost::optional<uint64_t> inputAudioSampleRate_;
    std::shared_ptr<CoreAudioConverter> converter_;
    boost::optional<uint64_t> lastInputSequenceNumber_;
    // Set only when the rate is changed, like the times below.
    boost::optional<uint64_t> lastOutputSequenceNumber_;
    boost::optional<int64_t> nextOutputTimeStamp_;
    boost::optional<uint64_t> nextOutputRtpTimeStamp_;
    // Where the next input should begin, on the input's clock, while the two fields above follow
    // the output's.
    boost::optional<int64_t> expectedNextInputTimeStamp_;
};

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
