#pragma once

#include "Media/Stream/Exporting/IImporter.h"

#include <atomic>
#include <memory>

namespace tavrin {
namespace observable {
class ObservableFactory;
template <typename T, typename E>
class ISubject;
}  // namespace observable
namespace media {
class SyntheticMediaSource;

namespace stream {
namespace exporting {

// The importer over its file provider and the reader that feeds the output origin. The reader side
// lives as long as the origin's disposables; this object holds origin, provider and source.
class Importer final : public IImporter {
public:
    // Whether a reader runs, shared by the owner's calls and the end of a run on the reader thread;
    // only changes are published.
    class IdleState {
    public:
        explicit IdleState(const std::shared_ptr<observable::ISubject<bool, std::exception>>& subject)
            : subject_(subject) {}
        void Set(bool idle);
        const std::shared_ptr<observable::ISubject<bool, std::exception>>& GetSubject() const { return subject_; }

    private:
        const std::shared_ptr<observable::ISubject<bool, std::exception>> subject_;
        std::atomic<bool> idle_{true};
    };

    Importer(const std::shared_ptr<webrtc::IStreamOrigin>& outputStreamOrigin,
             const std::shared_ptr<BufferReadingPayloadProvider>& payloadProvider,
             const std::shared_ptr<SyntheticMediaSource>& mediaSource,
             const std::shared_ptr<PayloadObservable>& lastPacketInSegmentObservable,
             const std::shared_ptr<IdleState>& idleState, const Options& options);

    void Print(std::ostream* stream) const override;
    void Start() override;
    void Stop() override;
    void EnqueueFile(const std::string& path, bool isEndOfSegment) override;
    void EnqueueEndOfSegment() override;
    std::shared_ptr<webrtc::IStreamOrigin> GetOutputStream() const override { return outputStreamOrigin_; }
    std::shared_ptr<PayloadObservable> GetLastPacketInSegmentObservable() const override {
        return lastPacketInSegmentObservable_;
    }
    std::shared_ptr<QueueSizeObservable> GetQueueSizeObservable() const override;
    std::shared_ptr<IsIdleObservable> GetIsIdleObservable() const override;
    const Options& GetOptions() const override { return options_; }
    void VisitQueue(const QueueVisitor& visitor) const override;
    unsigned long GetQueueSize() const override;

private:
    const std::shared_ptr<webrtc::IStreamOrigin> outputStreamOrigin_;
    const std::shared_ptr<BufferReadingPayloadProvider> payloadProvider_;
    const std::shared_ptr<SyntheticMediaSource> mediaSource_;
    const std::shared_ptr<PayloadObservable> lastPacketInSegmentObservable_;
    const std::shared_ptr<IdleState> idleState_;
    const Options options_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
