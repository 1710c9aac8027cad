#pragma once

#include "Protocol/Telemetry/IMutableTelemetryEventNotifierRegistry.h"
#include "Protocol/Telemetry/TelemetryEventNotifierFactory.h"

#include "Common/Disposable/IDisposable.h"

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace telemetry {

// The notifiers of one SDK context: one global notifier, one per session id and one per stream id. With
// telemetry disabled every session and stream gets the shared null notifier; the global notifier is real
// either way. Must be owned by a shared pointer. Safe on any thread; no lock is held while a subscription
// is disposed or a returned notifier is used.
class TelemetryEventNotifierRegistry final : public IMutableTelemetryEventNotifierRegistry,
                                             public std::enable_shared_from_this<TelemetryEventNotifierRegistry> {
public:
    TelemetryEventNotifierRegistry(bool isEnabled,
                                   std::shared_ptr<const TelemetryEventNotifierFactory> notifierFactory);
    ~TelemetryEventNotifierRegistry() override;

    std::shared_ptr<ITelemetryEventNotifier> GetSessionTelemetryEventNotifier(
        const std::string& sessionId) const override;
    std::shared_ptr<ITelemetryEventNotifier> GetStreamTelemetryEventNotifier(
        const std::string& streamId) const override;
    std::shared_ptr<ITelemetryEventNotifier> GetGlobalTelemetryEventNotifier() const override;

    std::shared_ptr<ITelemetryEventNotifier> CreateSessionTelemetryEventNotifier(const std::string& sessionId) override;
    std::shared_ptr<ITelemetryEventNotifier> CreateSessionTelemetryEventNotifier(
        const std::shared_ptr<IdObservable>& sessionIds) override;
    std::shared_ptr<ITelemetryEventNotifier> CreateStreamTelemetryEventNotifier(const std::string& sessionId,
                                                                                const std::string& streamId) override;
    std::shared_ptr<ITelemetryEventNotifier> CreateStreamTelemetryEventNotifier(
        const std::string& sessionId, const std::shared_ptr<IdObservable>& streamIds) override;
    void RemoveSessionTelemetryEventNotifier(const std::string& sessionId) override;
    void RemoveStreamTelemetryEventNotifier(const std::string& streamId) override;

    bool IsEnabled() const { return isEnabled_; }
    const std::shared_ptr<const TelemetryEventNotifierFactory>& GetNotifierFactory() const { return notifierFactory_; }

private:
    using NotifierMap = std::unordered_map<std::string, std::shared_ptr<ITelemetryEventNotifier>>;

    // Keeps the notifier registered under the latest id the observable delivers.
    void ObserveIdChanges(const std::shared_ptr<IdObservable>& ids,
                          const std::shared_ptr<ITelemetryEventNotifier>& notifier,
                          NotifierMap TelemetryEventNotifierRegistry::*map);
    void OnIdChanged(const std::shared_ptr<ITelemetryEventNotifier>& notifier, const std::string& newId,
                     std::optional<std::string>* lastId, NotifierMap* map);
    std::unique_ptr<disposable::IDisposable> TakeIdSubscription(const ITelemetryEventNotifier* notifier);
    void Remove(NotifierMap* map, const std::string& id);

    const bool isEnabled_;
    const std::shared_ptr<const TelemetryEventNotifierFactory> notifierFactory_;
    mutable std::mutex mutex_;
    NotifierMap sessionNotifiers_;
    NotifierMap streamNotifiers_;
    const std::shared_ptr<ITelemetryEventNotifier> globalNotifier_;
    std::unordered_map<const ITelemetryEventNotifier*, std::unique_ptr<disposable::IDisposable>> idSubscriptions_;
};

}  // namespace telemetry
}  // namespace protocol
}  // namespace tavrin
