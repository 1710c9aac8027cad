#include "Media/DataQualityRelay.h"

#include "Common/Logging/LogStatement.h"

namespace tavrin {
namespace media {

std::shared_ptr<DataQualityRelay> DataQualityRelay::CreateDataQualityRelay(
    const std::shared_ptr<IPayloadPipelineObserver>& observer,
    const std::shared_ptr<webrtc::IStreamSubscription>& input, const std::shared_ptr<webrtc::IStreamOrigin>& output,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    auto relay = std::make_shared<DataQualityRelay>(observer, input, output, disposableFactory, logger);
    relay->Initialize();
    return relay;
}

DataQualityRelay::DataQualityRelay(const std::shared_ptr<IPayloadPipelineObserver>& observer,
                                   const std::shared_ptr<webrtc::IStreamSubscription>& input,
                                   const std::shared_ptr<webrtc::IStreamOrigin>& output,
                                   const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
                                   const std::shared_ptr<logging::Logger>& logger)
    : observer_(observer), input_(input), output_(output), disposableFactory_(disposableFactory), logger_(logger) {}

DataQualityRelay::~DataQualityRelay() {
    TAVRIN_LOG(logger_, Debug) << "[" << *this << "]: destroying";
    registrations_.Dispose();
}

void DataQualityRelay::Initialize() {
    const std::shared_ptr<webrtc::IStreamOrigin> output = output_.lock();
    const std::weak_ptr<DataQualityRelay> self = shared_from_this();
    if (!output) {
        TAVRIN_LOG(logger_, Info) << "[" << *this << "] No need to relay TMMBN events";
    } else {
        const std::weak_ptr<webrtc::IStreamSubscription> input = input_;
        registrations_.AddDisposable(output->RegisterTavrinTemporaryMaximumMediaStreamBitRateNotificationObserver(
            [input](const protocol::rtcp::TavrinTemporaryMaximumMediaStreamBitRateNotification& notification) {
                const auto alive = input.lock();
                if (!alive) {
                    return false;
                }
                alive->PublishTavrinTemporaryMaximumMediaStreamBitRateNotification(notification);
                return true;
            }));
    }
    registrations_.AddDisposable(observer_->RegisterFirstPayloadReceivedHandler([self] {
        const auto alive = self.lock();
        if (alive) {
            alive->OnFirstPayloadReceived();
        }
        return static_cast<bool>(alive);
    }));
    registrations_.AddDisposable(observer_->RegisterNoPayloadReceivedHandler([self] {
        const auto alive = self.lock();
        if (alive) {
            alive->OnNoPayloadReceived();
        }
        return static_cast<bool>(alive);
    }));
}

void DataQualityRelay::Relay(webrtc::StreamDataState state, const char* what) const {
    const auto input = input_.lock();
    TAVRIN_LOG(logger_, Debug) << "[" << *this << "] Relaying " << what << " event.";
    if (input) {
        input->PublishStreamDataStateChange(state);
    }
}

void DataQualityRelay::OnFirstPayloadReceived() const {
    Relay(webrtc::StreamDataState::kData, "data");
}

void DataQualityRelay::OnNoPayloadReceived() const {
    Relay(webrtc::StreamDataState::kNone, "no data");
}

void DataQualityRelay::Print(std::ostream* stream) const {
    *stream << "DataQualityRelay[This=" << static_cast<const void*>(this) << ", HasInput=" << (input_.expired() ? 0 : 1)
            << ", HasOutput=" << (output_.expired() ? 0 : 1) << "]";
}

}  // namespace media
}  // namespace tavrin
