/*
 * Controls an import: files and segment ends go into the payload provider's queue, and the media
 * source is started and stopped to read them. With auto-start on, each enqueue also calls Start(),
 * so reading resumes after a run that ended on an empty queue. The idle state is shared with the
 * pipeline's end-of-stream callback, so it changes both through calls here and when a run ends by
 * itself.
 */
#include "Stream/Exporting/Importer.h"

#include "Common/Observable/ISubject.h"
#include "Media/SyntheticMediaSource.h"
#include "Webrtc/IStreamOrigin.h"

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

std::ostream& operator<<(std::ostream& stream, const IImporter::Options& options) {
    return stream << "IImporter::Options[protocol=" << options.protocol
                  << ", lastPacketInSegmentFlaggingStrategy=" << options.lastPacketInSegmentFlaggingStrategy
                  << ", autoStartOnEnqueue=" << (options.autoStartOnEnqueue ? 1 : 0) << "]";
}

// The exchange returns the previous value in one atomic step, so when two threads report the same
// change only one publishes it. From the initial true, Set(true) publishes nothing, Set(false)
// publishes false, and a second Set(false) is silent again.
void Importer::IdleState::Set(bool idle) {
    if (idle_.exchange(idle) != idle) {
        subject_->OnNext(idle);
    }
}

Importer::Importer(const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin,
                   const std::shared_ptr<BufferReadingPayloadProvider>& payloadProvider,
                   const std::shared_ptr<SyntheticMediaSource>& mediaSource,
                   const std::shared_ptr<PayloadObservable>& lastPacketInSegmentObservable,
                   const std::shared_ptr<IdleState>& idleState, const Options& options)
    : outputStreamOrigin_(outputStreamOrigin),
      payloadProvider_(payloadProvider),
      mediaSource_(mediaSource),
      lastPacketInSegmentObservable_(lastPacketInSegmentObservable),
      idleState_(idleState),
      options_(options) {}

void Importer::Print(std::ostream* stream) const {
    *stream << "Importer[outputStreamOrigin=" << *outputStreamOrigin_ << ", options=" << options_ << "]";
}

void Importer::Start() {
    // Without a media source both Start() and Stop() do nothing, and the idle state is not touched
    // either.
    if (!mediaSource_) {
        return;
    }
    // Start waits for the end of a previous run, whose end-of-stream already reported idle. Not idle
    // before the run begins: a run that ends at once, before Start returns, reports idle after this.
    idleState_->Set(false);
    mediaSource_->Start();
}

void Importer::Stop() {
    if (!mediaSource_) {
        return;
    }
    // The source is stopped before idle is published, so observers are not told of idleness while
    // the stop is still to come.
    mediaSource_->Stop();
    idleState_->Set(true);
}

// The file is queued before the start, so the reader finds it there. In the reverse order a new
// run could meet an empty queue and end at once.
void Importer::EnqueueFile(const std::string& path, bool isEndOfSegment) {
    payloadProvider_->EnqueueFile(path, isEndOfSegment);
    if (options_.autoStartOnEnqueue) {
        Start();
    }
}

// Starts the reader as well, because the mark sits in the queue like a file and takes effect only
// when it is read.
void Importer::EnqueueEndOfSegment() {
    payloadProvider_->EnqueueEndOfSegment();
    if (options_.autoStartOnEnqueue) {
        Start();
    }
}

std::shared_ptr<IImporter::QueueSizeObservable> Importer::GetQueueSizeObservable() const {
    return payloadProvider_->GetQueueSizeObservable();
}

std::shared_ptr<IImporter::IsIdleObservable> Importer::GetIsIdleObservable() const {
    return idleState_->GetSubject();
}

void Importer::VisitQueue(const QueueVisitor& visitor) const {
    payloadProvider_->VisitQueue(visitor);
}

unsigned long Importer::GetQueueSize() const {
    return payloadProvider_->GetQueueSize();
}

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
