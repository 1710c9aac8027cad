/*
 * Looks for Nielsen watermarks in 16-bit PCM audio as it passes and writes the ID3 tags found to
 * an ancillary data pipe. ApplyFilter hands PCM payloads to ExtractFrom, which keeps an extractor
 * for the current sample rate and feeds it the samples of one channel; tags come back through
 * Id3TagToPipeDelegate. Extraction is a side branch, and the payload itself goes on to the sink
 * unchanged. If no ancillary data manager could be made at construction, the filter just forwards.
 */
#include "Media/Audio/AudioNielsenID3TagsExtractorFilter.h"

#include "NielsenId3Tag.h"

#include "Media/AncillaryDataManager.h"
#include "Media/AncillaryDataManagerFactory.h"
#include "Media/AncillaryPipe.h"
#include "Media/Audio/NielsenWatermarkExtractorFactory.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"

#include <chrono>
#include <ostream>

namespace tavrin {
namespace media {
namespace audio {

namespace {

constexpr std::chrono::seconds kWarningInterval{2};
constexpr size_t kBytesPerSample = 2;

}  // namespace

AudioNielsenID3TagsExtractorFilter::Id3TagToPipeDelegate::Id3TagToPipeDelegate(
    const std::shared_ptr<AncillaryDataManager>& ancillaryDataManager,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory)
    : ancillaryDataManager_(ancillaryDataManager), bufferFactory_(bufferFactory) {}

// Copies the tag into a buffer of its own, because data is a bare pointer while the object written
// to the pipe is shared and can outlive this call.
void AudioNielsenID3TagsExtractorFilter::Id3TagToPipeDelegate::OnNielsenId3Tag(const unsigned char* data, size_t size) {
    auto buffer = bufferFactory_->CreateBuffer(size, bufferFactory_->CalculateBufferCapacity(size));
    if (size > 0) {
        buffer->CopyDataToBuffer(0, data, size);
    }
    ancillaryDataManager_->GetAncillaryPipe()->Write(
        std::make_shared<NielsenId3Tag>(std::shared_ptr<const memory::IBuffer>(std::move(buffer))));
}

AudioNielsenID3TagsExtractorFilter::AudioNielsenID3TagsExtractorFilter(
    const std::shared_ptr<const NielsenWatermarkExtractorFactory>& factory,
    const std::shared_ptr<const AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory, const std::shared_ptr<logging::Logger>& logger)
    : factory_(factory),
      delegate_(CreateId3TagToPipeDelegate(ancillaryDataManagerFactory, bufferFactory)),
      logger_(logger->Clone()) {}

// Runs from the constructor's initialiser list, so it must work from its arguments and not read
// members that are not set up yet. A result of none switches extraction off in ApplyFilter.
boost::optional<std::shared_ptr<AudioNielsenID3TagsExtractorFilter::Id3TagToPipeDelegate>>
AudioNielsenID3TagsExtractorFilter::CreateId3TagToPipeDelegate(
    const std::shared_ptr<const AncillaryDataManagerFactory>& ancillaryDataManagerFactory,
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory) const {
    const boost::optional<std::shared_ptr<AncillaryDataManager>> manager =
        ancillaryDataManagerFactory->TryCreateDataManager();
    if (!manager) {
        return boost::none;
    }
    return std::make_shared<Id3TagToPipeDelegate>(*manager, bufferFactory);
}

void AudioNielsenID3TagsExtractorFilter::Print(std::ostream* stream) const {
    *stream << "AudioNielsenID3TagsExtractorFilter[currentAudioProtocol=" << currentAudioProtocol_
            << ", currentSampleRate=" << currentSampleRate_ << "]";
}

void AudioNielsenID3TagsExtractorFilter::ApplyFilter(pipeline::SharedPayloadFlow payload,
                                                     const pipeline::SharedPayloadSinkHandler& sink) {
    if (delegate_ && payload->GetMediaType() == pipeline::MediaType::kAudio) {
        if (payload->GetMediaProtocol() == pipeline::MediaProtocol::kPcm) {
            ExtractFrom(*payload);
        } else {
            TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
                << "Nielsen ID3 tags currently cannot be extracted from audio using [" << payload->GetMediaProtocol()
                << "] MediaProtocol.";
        }
    }
    sink(payload);
}

void AudioNielsenID3TagsExtractorFilter::ExtractFrom(const pipeline::Payload& payload) {
    // A payload whose information is not audio information has no known rate; it is passed on all the same.
    const pipeline::PayloadInfo& info = payload.GetPayloadInfo();
    const bool hasAudioInfo = info.GetMediaType() == pipeline::MediaType::kAudio;
    // With rate 0 and kNone the steps below still run, but end at the channel check at the latest,
    // before any sample is read.
    const uint64_t sampleRate = hasAudioInfo ? info.GetAudioInfo().sampleRate : 0;
    const pipeline::audio::AudioChannels channels =
        hasAudioInfo ? info.GetAudioInfo().channels : pipeline::audio::AudioChannels::kNone;
    // An extractor is made for one sample rate, so a change from 48000 to 44100 needs a new one.
    // If the last attempt gave none, the first test holds again and creation is retried with the
    // next PCM payload.
    if (!extractor_ || currentAudioProtocol_ != pipeline::MediaProtocol::kPcm || currentSampleRate_ != sampleRate) {
        extractor_ = boost::none;
        // The extractor is given a weak reference while delegate_ keeps the strong one.
        // Dereferencing delegate_ relies on ApplyFilter having tested it.
        const std::weak_ptr<NielsenWatermarkExtractor::IId3TagDelegate> delegate = *delegate_;
        extractor_ = factory_->TryCreateExtractor(sampleRate, delegate);
        currentAudioProtocol_ = pipeline::MediaProtocol::kPcm;
        currentSampleRate_ = sampleRate;
    }
    if (!extractor_) {
        return;
    }
    // Samples per frame: mono frames take 2 bytes and stereo frames 4.
    size_t stride = 0;
    if (channels == pipeline::audio::AudioChannels::kMono) {
        stride = 1;
    } else if (channels == pipeline::audio::AudioChannels::kStereo) {
        stride = 2;  // the first channel only
    } else {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Warn, kWarningInterval)
            << "Nielsen ID3 tags currently cannot be extracted from [" << channels << "] audio channels.";
        return;
    }
    const std::shared_ptr<const memory::IBuffer>& data = payload.GetMediaData();
    const size_t frameBytes = stride * kBytesPerSample;
    samples_.clear();
    // Takes the first sample of a frame and steps over the rest, so 1920 stereo bytes give 480
    // samples. Trailing bytes that do not fill a frame are ignored. Adding on the left avoids the
    // unsigned wrap that subtracting frameBytes from a shorter size would cause.
    for (size_t offset = 0; offset + frameBytes <= data->GetSize(); offset += frameBytes) {
        // Host-order (little-endian) signed 16-bit samples.
        samples_.push_back(static_cast<int16_t>(data->GetUInt8(offset) | (data->GetUInt8(offset + 1) << 8)));
    }
    (*extractor_)->ProcessSamples(samples_.data(), samples_.size());
}

}  // namespace audio
}  // namespace media
}  // namespace tavrin
