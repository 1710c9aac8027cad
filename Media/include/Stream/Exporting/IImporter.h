#pragma once

#include "Common/Observable/IObservable.h"
#include "Common/System/IPrintable.h"
#include "Media/BufferReadingPayloadProvider.h"
#include "Media/LastPacketInSegmentFlaggingStrategy.h"
#include "Pipeline/MediaProtocol.h"

#include <exception>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace tavrin {
namespace pipeline {
class Payload;
}  // namespace pipeline
namespace webrtc {
class IStreamOrigin;
}  // namespace webrtc
namespace media {
namespace stream {
namespace exporting {

// Reads queued MPEG-TS files, one transport-stream packet per payload, and publishes them as a stream.
// EnqueueFile, EnqueueEndOfSegment, Start and Stop may be called from the owner's thread while the reader runs on its
// own.
class IImporter : public system::IPrintable {
public:
    struct Options {
        pipeline::MediaProtocol protocol = pipeline::MediaProtocol::kMp2t;
        LastPacketInSegmentFlaggingStrategy lastPacketInSegmentFlaggingStrategy =
            LastPacketInSegmentFlaggingStrategy::kAutomatic;
        bool autoStartOnEnqueue = false;
    };
    using FileQueueEntry = BufferReadingPayloadProvider::FileQueueEntry;
    using QueueVisitor = BufferReadingPayloadProvider::QueueVisitor;
    using PayloadObservable = observable::IObservable<std::shared_ptr<pipeline::Payload>, std::exception>;
    using QueueSizeObservable = observable::IObservable<unsigned long, std::exception>;
    using IsIdleObservable = observable::IObservable<bool, std::exception>;

    ~IImporter() override = default;

    virtual void Start() = 0;
    virtual void Stop() = 0;
    virtual void EnqueueFile(const std::string& path, bool isEndOfSegment) = 0;
    // The segment ends after the files queued so far: for a last file that never came.
    virtual void EnqueueEndOfSegment() = 0;
    virtual std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const = 0;
    // Every payload leaving with LastPacketInSegment set, on the reader thread.
    virtual std::shared_ptr<PayloadObservable> GetLastPacketInSegmentObservable() const = 0;
    // The queue length after every change; a new subscriber gets the current one.
    virtual std::shared_ptr<QueueSizeObservable> GetQueueSizeObservable() const = 0;
    // True while no reader runs; a new subscriber gets the current value.
    virtual std::shared_ptr<IsIdleObservable> GetIsIdleObservable() const = 0;
    virtual const Options& GetOptions() const = 0;
    // The visitor runs under the queue's lock and must not call back into the importer.
    virtual void VisitQueue(const QueueVisitor& visitor) const = 0;
    virtual unsigned long GetQueueSize() const = 0;
};

std::ostream& operator<<(std::ostream& stream, const IImporter::Options& options);

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
