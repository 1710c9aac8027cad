#include "Media/DVR/ChunkMediaStreamFactory.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/DisposableList.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Media/DVR/ILocalFileChunk.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/Control/ControlPayloadType.h"
#include "Webrtc/IStream.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/MediaStreamFactory.h"

#include <algorithm>
#include <atomic>
#include <deque>
#include <limits>
#include <mutex>
#include <set>
#include <string>
#include <utility>

namespace tavrin {
namespace media {
namespace dvr {
namespace {

namespace exporting = media::stream::exporting;

using ChunkMediaStreamQueuedTimes = std::vector<std::atomic<int64_t>>;

constexpr int64_t kChunkMediaStreamUncountedQueuedTime = std::numeric_limits<int64_t>::max();

// Passes values, completion and errors on to the target while it exists.
template <typename T>
observable::Subscriber<T, std::exception> ChunkMediaStreamForwardingTo(
    const std::shared_ptr<observable::ISubject<T, std::exception>>& target) {
    const std::weak_ptr<observable::ISubject<T, std::exception>> weakTarget = target;
    return observable::Subscriber<T, std::exception>(
        [weakTarget](const T& value) {
            if (const auto alive = weakTarget.lock()) {
                alive->OnNext(value);
            }
        },
        [weakTarget] {
            if (const auto alive = weakTarget.lock()) {
                alive->OnCompleted();
            }
        },
        [weakTarget](const std::exception& error) {
            if (const auto alive = weakTarget.lock()) {
                alive->OnError(error);
            }
        });
}

// Queues the chunk files in the importer. A chunk is held until its file has left the importer's queue
// (read to its end or skipped), so that a cache letting go of the chunk cannot delete a file not yet read.
class ChunkMediaStreamChunkFeeder final {
public:
    explicit ChunkMediaStreamChunkFeeder(const std::shared_ptr<exporting::IImporter>& importer) : importer_(importer) {}

    void OnChunk(const ChunkWithInfo& record) {
        const auto file = std::dynamic_pointer_cast<const ILocalFileChunk>(record.chunk);
        if (!file) {
            // A last chunk that could not be retrieved still ends the segment, after the files before it.
            if (record.isLastChunk && record.chunk && record.chunk->GetStatus() != MediaStatus::OK) {
                importer_->EnqueueEndOfSegment();
                return;
            }
            TAVRIN_DEBUG_ASSERT(false, "Only chunks of type ILocalFileChunk are currently supported");
            return;
        }
        std::string path = file->GetPath().string();
        uint64_t sequence = 0;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            sequence = nextSequence_++;
            held_.push_back(Held{file, path, sequence, false});
        }
        importer_->EnqueueFile(path, record.isLastChunk);
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto& held : held_) {
                if (held.sequence == sequence) {
                    held.queued = true;
                    break;
                }
            }
        }
        ReleaseReadFiles();
    }

    // Lets go of the chunks whose files are no longer in the importer's queue.
    void ReleaseReadFiles() {
        // Only chunks queued before the queue is looked at can be judged by what it holds.
        std::vector<uint64_t> judged;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (const auto& held : held_) {
                if (held.queued) {
                    judged.push_back(held.sequence);
                }
            }
        }
        if (judged.empty()) {
            return;
        }
        std::set<std::string> queued;
        importer_->VisitQueue([&queued](BufferReadingPayloadProvider::Queue::const_iterator begin,
                                        BufferReadingPayloadProvider::Queue::const_iterator end) {
            for (auto it = begin; it != end; ++it) {
                queued.insert(it->fileName);
            }
        });
        std::vector<std::shared_ptr<const ILocalFileChunk>> released;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (auto it = held_.begin(); it != held_.end();) {
                if (std::binary_search(judged.begin(), judged.end(), it->sequence) && queued.count(it->path) == 0) {
                    released.push_back(std::move(it->chunk));
                    it = held_.erase(it);
                } else {
                    ++it;
                }
            }
        }
        // The chunks (and perhaps their files) go here, outside the lock.
    }

private:
    struct Held {
        std::shared_ptr<const ILocalFileChunk> chunk;
        std::string path;
        uint64_t sequence;
        bool queued;
    };

    const std::shared_ptr<exporting::IImporter> importer_;
    std::mutex mutex_;
    uint64_t nextSequence_ = 0;
    std::deque<Held> held_;
};

}  // namespace

std::shared_ptr<ChunkMediaStream> ChunkMediaStreamFactory::CreateMediaStream(
    const ChunkMediaStreamOptions& options, const std::shared_ptr<ChunkObservable>& chunks,
    const std::shared_ptr<DurationSubject>& queuedMediaTime, const std::shared_ptr<QueueSizeSubject>& importerQueueSize,
    const std::shared_ptr<PayloadSubject>& lastPacketsInSegment, const std::shared_ptr<IsIdleSubject>& importerIdle,
    const std::shared_ptr<ControlObservable>& controls, const std::shared_ptr<logging::Logger>& logger) const {
    using Duration = std::chrono::microseconds;
    auto disposables = std::make_unique<disposable::DisposableList>();
    const auto preRollOffsets = observableFactory_->CreateSubject<Duration, std::exception>();
    const auto segmentDurations = observableFactory_->CreateSubject<Duration, std::exception>();

    exporting::IImporter::Options importerOptions;
    importerOptions.protocol = pipeline::MediaProtocol::kMp2t;
    importerOptions.lastPacketInSegmentFlaggingStrategy = LastPacketInSegmentFlaggingStrategy::kManual;
    importerOptions.autoStartOnEnqueue = true;
    const std::shared_ptr<exporting::IImporter> importer = importerFactory_->Create(importerOptions);
    disposables->AddDisposable(
        importer->GetQueueSizeObservable()->Subscribe(ChunkMediaStreamForwardingTo(importerQueueSize)));
    disposables->AddDisposable(
        importer->GetLastPacketInSegmentObservable()->Subscribe(ChunkMediaStreamForwardingTo(lastPacketsInSegment)));
    disposables->AddDisposable(importer->GetIsIdleObservable()->Subscribe(ChunkMediaStreamForwardingTo(importerIdle)));

    exporting::IDemuxer::Options demuxerOptions;
    demuxerOptions.protocol = pipeline::MediaProtocol::kMp2t;
    demuxerOptions.outputMediaTypes = options.mediaTypes;
    demuxerOptions.enableThreadAsserterInDemuxerFilter = false;
    const std::shared_ptr<exporting::IDemuxer> demuxer =
        demuxerFactory_->Create(importer->GetOutputStream()->GetStreamId(), demuxerOptions);

    const auto demuxed = demuxer->GetOutputStreams();
    const size_t count = demuxed.size();
    std::vector<std::shared_ptr<webrtc::IStream>> outputStreams;
    std::vector<std::shared_ptr<exporting::IDepackager>> depackagers;
    std::vector<std::shared_ptr<exporting::IPrePostRollFlagger>> flaggers;
    std::vector<std::shared_ptr<exporting::ITimeStampSplicer>> splicers;
    std::vector<std::shared_ptr<exporting::IRateRegulator>> regulators;
    ChunkMediaStream::TimeBaseObservables timeBases;
    outputStreams.reserve(count);
    depackagers.reserve(count);
    flaggers.reserve(count);
    splicers.reserve(count);
    regulators.reserve(count);
    timeBases.reserve(count);
    const auto queuedTimes = std::make_shared<ChunkMediaStreamQueuedTimes>(count);

    const auto& demuxerOutputTypes = demuxer->GetOptions().outputMediaTypes;
    for (size_t index = 0; index < count; ++index) {
        const pipeline::MediaType type =
            index < demuxerOutputTypes.size() ? demuxerOutputTypes[index] : pipeline::MediaType::kControl;
        const bool isVideo = type == pipeline::MediaType::kVideo;
        if (!isVideo && type != pipeline::MediaType::kAudio) {
            TAVRIN_DEBUG_ASSERT(false, "Demuxer options [" << demuxer->GetOptions()
                                                           << "] contain unsupported media type [" << type << "]");
            return nullptr;
        }

        exporting::IDepackager::Options depackagerOptions;
        depackagerOptions.inputProtocol = pipeline::MediaProtocol::kMp2t;
        depackagerOptions.outputProtocols = {isVideo ? pipeline::MediaProtocol::kH264
                                                     : pipeline::MediaProtocol::kMp4aLatm};
        depackagerOptions.enableTimeStampSplicing = false;
        depackagerOptions.enableReordering = false;
        const auto depackager = depackagerFactory_->Create(demuxed[index]->GetStreamId(), depackagerOptions);
        depackagers.push_back(depackager);

        const auto flagger = prePostRollFlaggerFactory_->Create(depackager->GetOutputStream()->GetStreamId(),
                                                                exporting::IPrePostRollFlagger::Options());
        flaggers.push_back(flagger);
        disposables->AddDisposable(preRollOffsets->Subscribe(
            ChunkMediaStreamForwardingTo(flagger->GetPreRollOffsetFromSegmentStartSubject())));
        disposables->AddDisposable(
            segmentDurations->Subscribe(ChunkMediaStreamForwardingTo(flagger->GetSegmentDurationSubject())));

        exporting::ITimeStampSplicer::Options splicerOptions;
        splicerOptions.enablePerPostRollProcessing = true;
        const auto splicer =
            timeStampSplicerFactory_->Create(flagger->GetOutputStream()->GetStreamId(), splicerOptions);
        splicers.push_back(splicer);
        timeBases.emplace_back(type, observableFactory_->GetUtilities()->Map<ChunkMediaStream::TimeBaseWithRtp>(
                                         splicer->GetRtpTimeStampAtTimeBaseObservable(), [](const uint64_t& rtp) {
                                             return ChunkMediaStream::TimeBaseWithRtp{
                                                 rtp, boost::posix_time::ptime(boost::posix_time::not_a_date_time)};
                                         }));

        // Video is decoded whole before the regulator, so that a seek shows the target frame at once and
        // the renderer needs no pre-roll decoding of its own. Without a decoder factory video passes encoded.
        std::shared_ptr<exporting::IPreRollDecoder> preRollDecoder;
        if (isVideo && preRollDecoderFactory_) {
            exporting::IPreRollDecoder::Options decoderOptions;
            decoderOptions.inputProtocol = pipeline::MediaProtocol::kH264;
            decoderOptions.alwaysPreDecode = true;
            decoderOptions.resetVideoDecoderIfNecessaryWhenAppIsBackgrounding =
                options.supportPlaybackWhileBackgrounded;
            decoderOptions.hardwareAcceleratedDecodingMode = options.hardwareAcceleratedDecodingMode;
            preRollDecoder = preRollDecoderFactory_->Create(splicer->GetOutputStream()->GetStreamId(), decoderOptions);
        }
        const auto regulatorInput = preRollDecoder ? preRollDecoder->GetOutputStream()->GetStreamId()
                                                   : splicer->GetOutputStream()->GetStreamId();

        exporting::IRateRegulator::Options regulatorOptions;
        regulatorOptions.playoutTiming = exporting::RateRegulatorPlayoutTiming::kTimestamp;
        regulatorOptions.enableReordering = false;
        regulatorOptions.performPeriodicRebasing = false;
        const auto regulator = rateRegulatorFactory_->Create(regulatorInput, regulatorOptions);
        regulator->SetPlaybackState(exporting::RateRegulatorPlaybackState::kStopped);
        regulators.push_back(regulator);

        if (isVideo && options.supportPlaybackWhileBackgrounded) {
            (*queuedTimes)[index].store(kChunkMediaStreamUncountedQueuedTime, std::memory_order_release);
        } else {
            (*queuedTimes)[index].store(0, std::memory_order_release);
            const std::weak_ptr<DurationSubject> target = queuedMediaTime;
            disposables->AddDisposable(regulator->GetTotalMediaTimeDifferenceOfQueuedPayloadsObservable()->Subscribe(
                observable::Subscriber<Duration, std::exception>([queuedTimes, index, target](const Duration& value) {
                    auto& table = *queuedTimes;
                    if (index >= table.size()) {
                        return;
                    }
                    table[index].store(value.count(), std::memory_order_release);
                    int64_t smallest = kChunkMediaStreamUncountedQueuedTime;
                    for (const auto& entry : table) {
                        smallest = std::min(smallest, entry.load(std::memory_order_acquire));
                    }
                    if (const auto alive = target.lock()) {
                        alive->OnNext(Duration(smallest));
                    }
                })));
        }

        disposables->AddDisposable(
            disposableFactory_->CreateAllDisposable([depackager, flagger, splicer, preRollDecoder, regulator] {}));
        outputStreams.push_back(regulator->GetOutputStream());
    }

    auto control = controls->Subscribe(observable::Subscriber<pipeline::control::ControlPayloadInfo, std::exception>(
        [regulators, splicers, flaggers, depackagers](const pipeline::control::ControlPayloadInfo& info) {
            switch (info.GetControlPayloadType()) {
                case pipeline::control::ControlPayloadType::kPlay:
                    for (const auto& regulator : regulators) {
                        regulator->SetPlaybackState(exporting::RateRegulatorPlaybackState::kPlaying);
                    }
                    break;
                case pipeline::control::ControlPayloadType::kPause:
                    for (const auto& regulator : regulators) {
                        regulator->SetPlaybackState(exporting::RateRegulatorPlaybackState::kStopped);
                    }
                    break;
                case pipeline::control::ControlPayloadType::kStop:
                    for (const auto& regulator : regulators) {
                        regulator->SetPlaybackState(exporting::RateRegulatorPlaybackState::kReset);
                    }
                    for (const auto& splicer : splicers) {
                        splicer->Reset();
                    }
                    for (const auto& flagger : flaggers) {
                        flagger->Reset();
                    }
                    for (const auto& depackager : depackagers) {
                        depackager->Reset();
                    }
                    break;
                default:
                    break;
            }
        }));

    const auto feeder = std::make_shared<ChunkMediaStreamChunkFeeder>(importer);
    const std::weak_ptr<ChunkMediaStreamChunkFeeder> weakFeeder = feeder;
    auto released = importer->GetQueueSizeObservable()->Subscribe(
        observable::Subscriber<unsigned long, std::exception>([weakFeeder](const unsigned long&) {
            if (const auto alive = weakFeeder.lock()) {
                alive->ReleaseReadFiles();
            }
        }));
    auto feed = chunks->Subscribe(observable::Subscriber<ChunkWithInfo, MediaStatus>(
        [feeder](const ChunkWithInfo& record) { feeder->OnChunk(record); }, [] {}, [](const MediaStatus&) {}));

    disposables->AddDisposable(std::move(released));
    disposables->AddDisposable(std::move(feed));
    disposables->AddDisposable(std::move(control));
    disposables->AddDisposable(disposableFactory_->CreateAllDisposable([importer, demuxer] { importer->Stop(); }));

    const auto mediaStream = mediaStreamFactory_->CreateMediaStream(outputStreams, logger, boost::none);
    return std::make_shared<ChunkMediaStream>(mediaStream, preRollOffsets, segmentDurations, std::move(disposables),
                                              std::move(timeBases));
}

}  // namespace dvr
}  // namespace media
}  // namespace tavrin
