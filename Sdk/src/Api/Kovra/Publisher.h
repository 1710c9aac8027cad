#pragma once

#include "Sdk/Api/Kovra/DataQualityInfo.h"
#include "Sdk/Kovra/MediaStream.h"
#include "Sdk/Kovra/Publisher.h"

#include "Common/Disposable/DisposableList.h"
#include "Common/System/IPrintable.h"
#include "Common/Threading/ThreadAsserter.h"

#include <boost/optional.hpp>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace threading {
class ThreadsafeDispatcher;
template <typename TDispatcher>
class WaitableDispatcher;
template <typename T>
class IUniqueFuture;
}  // namespace threading
namespace webrtc {
class IMediaStream;
}  // namespace webrtc

namespace sdk {
namespace api {
namespace common {
template <typename T>
class HotObservableProperty;
}  // namespace common
namespace kovra {

class DataQualityNotifierBuilderFactory;
class IDataQualityNotifier;

// The handle of one published stream. Stop hands the reason to the session's stop callback (once in the
// publisher's life); only End, which the session calls once the backend has destroyed the stream, marks it
// ended and tells the application. The publisher stops itself the same way when its media stream ends.
//
// Everything that changes runs on the publisher's own dispatcher; state-changing calls wait for their work
// there (at once when already on it, so they may be made from the publisher's callbacks); End and the
// notifications are dispatched without waiting. The getters read fixed or atomic fields on the caller's thread.
// Application callbacks run on the dispatcher's thread; one that throws is logged there.
class Publisher : public tavrin::kovra::Publisher,
                  public system::IPrintable,
                  public std::enable_shared_from_this<Publisher> {
public:
    using Dispatcher = threading::WaitableDispatcher<threading::ThreadsafeDispatcher>;
    using StopPublisherCallback = std::function<void(const std::shared_ptr<Publisher>&, const std::string& reason)>;

    // Throws TavrinException without a stop callback, and passes on the data-quality builder's failures.
    static std::shared_ptr<Publisher> CreatePublisher(
        const std::shared_ptr<const DataQualityNotifierBuilderFactory>& dataQualityNotifierBuilderFactory,
        const std::shared_ptr<Dispatcher>& dispatcher, const std::string& streamId,
        const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream,
        const StopPublisherCallback& stopPublisherCallback,
        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    Publisher(const Publisher&) = delete;
    Publisher& operator=(const Publisher&) = delete;
    ~Publisher() override;

    std::string GetStreamId() const override;
    bool HasEnded() const override;
    void Stop(const std::string& reason) override;
    // Each callback runs at most once; a replaced one never, one set after End not for that end.
    void SetPublisherEndedCallback(const PublisherEndedCallback& callback) override;
    // A new callback first receives the last data quality reported, if any.
    void SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) override;
    // The latest limit wins: releasing an older handle changes nothing, releasing the newest lifts the limit.
    std::unique_ptr<tavrin::common::Disposable> LimitBandwidth(uint64_t bandwidthLimitInBps) override;
    std::shared_ptr<tavrin::common::Observable<tavrin::kovra::PublisherEndedInfo>> GetObservableEndedInfo()
        const override;

    // Returns at once. Throws when the dispatcher refuses the work (its queue is full).
    void End(const std::string& reason);
    // Completes once all the work queued on the dispatcher before the call has run.
    std::unique_ptr<threading::IUniqueFuture<void>> WaitForPendingOperationsToComplete();
    // The WebRTC media stream behind the published stream, while it is held and is one.
    boost::optional<std::shared_ptr<webrtc::IMediaStream>> TryGetWebrtcMediaStream() const;
    // Whether the caller runs on the publisher's dispatcher.
    bool IsOnDispatcherThread() const;

    void Print(std::ostream* stream) const override;

private:
    Publisher(const std::shared_ptr<const DataQualityNotifierBuilderFactory>& dataQualityNotifierBuilderFactory,
              const std::shared_ptr<Dispatcher>& dispatcher, const std::string& streamId,
              const std::shared_ptr<tavrin::kovra::MediaStream>& mediaStream, StopPublisherCallback stopPublisher,
              const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
              const std::shared_ptr<logging::Logger>& logger);

    static StopPublisherCallback GetGuardedStopPublisherCallback(const StopPublisherCallback& callback);
    void Initialize();
    void StopPublisherOnCallingThread(const std::string& reason);
    void OnDataQualityChanged(const DataQualityInfo& info);
    void OnMediaStreamEnded(const tavrin::kovra::MediaStreamEndedInfo& info);
    // Hands work to the dispatcher without waiting; a refusal is logged, not thrown.
    void DispatchNotification(std::function<void()>&& work, const char* description);
    // Runs an application callback on the dispatcher's thread, which must survive what it throws.
    void RunApplicationCallback(const char* name, const std::function<void()>& call) const;

    // Passed in or made at creation; never change.
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const DataQualityNotifierBuilderFactory> dataQualityNotifierBuilderFactory_;
    const std::shared_ptr<Dispatcher> dispatcher_;
    const std::string streamId_;
    const StopPublisherCallback stopPublisher_;
    const std::shared_ptr<api::common::HotObservableProperty<tavrin::kovra::PublisherEndedInfo>> endedInfo_;
    const std::shared_ptr<logging::Logger> logger_;

    // Touched only on the dispatcher's thread, and by the destructor.
    threading::ThreadAsserter threadAsserter_;
    std::shared_ptr<IDataQualityNotifier> dataQualityNotifier_;
    boost::optional<DataQualityInfo> lastDataQuality_;
    PublisherEndedCallback endedCallback_;
    DataQualityChangedCallback dataQualityChangedCallback_;
    std::shared_ptr<tavrin::kovra::MediaStream> mediaStream_;

    std::atomic<bool> ended_{false};
    disposable::DisposableList disposables_;
    std::unique_ptr<tavrin::common::Disposable> mediaStreamEndedSubscription_;
    std::atomic<uint64_t> bandwidthLimitGeneration_{0};
};

}  // namespace kovra
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
