#pragma once

#include "Api/Express/IWildcardTokenGenerator.h"

#include "Common/System/AtomicOptional.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tavrin {
namespace disposable {
class IDisposable;
}  // namespace disposable
namespace environment {
class ITimer;
}  // namespace environment
namespace logging {
class Logger;
}  // namespace logging
namespace network {
class ITimerFactory;
}  // namespace network
namespace observable {
class ObservableFactory;
}  // namespace observable
namespace sdk {
namespace api {
namespace authentication {
class AdminApi;
}  // namespace authentication
namespace express {

// Requests, one after the other, a token for session "*" for each kind of subscription the published
// stream supports (up to five), renews the whole set every interval, retries a failed set at once up to
// three times, then waits an interval. Only complete sets are reported.
//
// Stop also ends the generation under way, and a stopped generator neither retries nor requests tokens
// until it is started again.
class WildcardTokenGenerator final : public IWildcardTokenGenerator,
                                     public std::enable_shared_from_this<WildcardTokenGenerator> {
public:
    struct StreamIds {
        std::string streamId;
        std::vector<std::string> alternateStreamIds;
    };

    static std::shared_ptr<WildcardTokenGenerator> CreateWildcardTokenGenerator(
        const std::chrono::milliseconds& interval, const std::vector<std::string>& capabilities,
        const std::shared_ptr<network::ITimerFactory>& timerFactory,
        const std::shared_ptr<const api::authentication::AdminApi>& adminApi,
        const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
        const std::shared_ptr<logging::Logger>& logger);

    ~WildcardTokenGenerator() override;
    WildcardTokenGenerator(const WildcardTokenGenerator&) = delete;
    WildcardTokenGenerator& operator=(const WildcardTokenGenerator&) = delete;

    void SetStreamIdAndStart(const std::string& streamId, const std::vector<std::string>& alternateStreamIds) override;
    void Stop() override;
    std::shared_ptr<observable::IObservable<Tokens, tavrin::common::RequestStatus>> TokensGenerated() override;

private:
    using TokensObservable = observable::IObservable<std::shared_ptr<Tokens>, tavrin::common::RequestStatus>;

    WildcardTokenGenerator(const std::chrono::milliseconds& interval, const std::vector<std::string>& capabilities,
                           const std::shared_ptr<network::ITimerFactory>& timerFactory,
                           const std::shared_ptr<const api::authentication::AdminApi>& adminApi,
                           const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
                           const std::shared_ptr<logging::Logger>& logger);

    void Initialize();
    void Generate();
    std::shared_ptr<TokensObservable> AddStreamToken(const KovraStreamUriParameter& parameter,
                                                     const StreamIds& streamIds,
                                                     const std::vector<std::string>& capabilities,
                                                     const std::shared_ptr<Tokens>& tokens) const;
    void OnGenerated(const StreamIds& streamIds, const Tokens& tokens);
    void OnFailed(const StreamIds& streamIds, const tavrin::common::RequestStatus& status);
    // Starts the timer, whose first expiry is at once, while the generator runs.
    void RestartIfRunning();
    // Ends the generation under way, if any.
    void EndGeneration();

    const std::chrono::milliseconds interval_;
    const std::vector<std::string> capabilities_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    const std::shared_ptr<const api::authentication::AdminApi> adminApi_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    const std::shared_ptr<observable::ISubject<Tokens, tavrin::common::RequestStatus>> tokensSubject_;
    const std::shared_ptr<environment::ITimer> timer_;
    system::AtomicOptional<StreamIds> streamIds_;
    // Whether generating is wanted: set by each start, cleared by Stop.
    std::atomic<bool> running_{false};
    std::mutex generationMutex_;
    std::unique_ptr<disposable::IDisposable> generationSubscription_;
    std::atomic<uint64_t> failureCount_{0};
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
