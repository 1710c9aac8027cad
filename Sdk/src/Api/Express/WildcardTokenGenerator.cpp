#include "Api/Express/WildcardTokenGenerator.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Kovra/StreamCapabilitiesHelper.h"

#include "Common/Disposable/IDisposable.h"
#include "Common/Environment/ITimer.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Network/ITimerFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// The token kinds of a generation, in the order they are requested.
struct WildcardTokenStep {
    KovraStreamUriParameter parameter;
    // Requested only when the stream has these capabilities.
    bool needsStreaming;
    bool needsDrm;
    std::vector<std::string> requested;
};

const std::vector<WildcardTokenStep>& WildcardTokenSteps() {
    static const std::vector<WildcardTokenStep> steps = {
        {KovraStreamUriParameter::kStreamToken, false, false, {}},
        {KovraStreamUriParameter::kStreamTokenForBroadcastStream, false, false, {"broadcast"}},
        {KovraStreamUriParameter::kStreamTokenForLiveStream, true, false, {"streaming"}},
        {KovraStreamUriParameter::kStreamTokenForLiveStreamWithDrmOpenAccess,
         true,
         true,
         {"streaming", "drm-open-access"}},
        {KovraStreamUriParameter::kStreamTokenForLiveStreamWithDrmHollywood,
         true,
         true,
         {"streaming", "drm-hollywood"}},
    };
    return steps;
}

std::string WildcardTokenIdsText(const std::vector<std::string>& ids) {
    std::string text;
    for (const auto& id : ids) {
        if (!text.empty()) {
            text += ", ";
        }
        text += id;
    }
    return text;
}

}  // namespace

std::shared_ptr<WildcardTokenGenerator> WildcardTokenGenerator::CreateWildcardTokenGenerator(
    const std::chrono::milliseconds& interval, const std::vector<std::string>& capabilities,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const api::authentication::AdminApi>& adminApi,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    std::shared_ptr<WildcardTokenGenerator> generator(
        new WildcardTokenGenerator(interval, capabilities, timerFactory, adminApi, observableFactory, logger));
    generator->Initialize();
    return generator;
}

WildcardTokenGenerator::WildcardTokenGenerator(
    const std::chrono::milliseconds& interval, const std::vector<std::string>& capabilities,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const api::authentication::AdminApi>& adminApi,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : interval_(interval),
      capabilities_(capabilities),
      timerFactory_(timerFactory),
      adminApi_(adminApi),
      observableFactory_(observableFactory),
      logger_(logger),
      tokensSubject_(observableFactory->CreateSubject<Tokens, tavrin::common::RequestStatus>()),
      timer_(timerFactory->CreateTimer(std::chrono::microseconds(0),
                                       std::chrono::duration_cast<std::chrono::microseconds>(interval), "")) {
    TAVRIN_CHECK(adminApi_ != nullptr, "A wildcard token generator needs an admin API");
}

WildcardTokenGenerator::~WildcardTokenGenerator() {
    timer_->Stop();
    EndGeneration();
}

void WildcardTokenGenerator::Initialize() {
    const std::weak_ptr<WildcardTokenGenerator> weakSelf = shared_from_this();
    timer_->RegisterTimeoutHandler([weakSelf](const std::shared_ptr<environment::ITimer>&) {
        if (const auto self = weakSelf.lock()) {
            self->Generate();
        }
    });
}

void WildcardTokenGenerator::SetStreamIdAndStart(const std::string& streamId,
                                                 const std::vector<std::string>& alternateStreamIds) {
    streamIds_.Store(StreamIds{streamId, alternateStreamIds});
    timer_->Stop();
    running_.store(true);
    RestartIfRunning();
}

void WildcardTokenGenerator::Stop() {
    running_.store(false);
    timer_->Stop();
    EndGeneration();
}

std::shared_ptr<observable::IObservable<IWildcardTokenGenerator::Tokens, tavrin::common::RequestStatus>>
WildcardTokenGenerator::TokensGenerated() {
    return tokensSubject_;
}

void WildcardTokenGenerator::Generate() {
    const boost::optional<StreamIds> ids = streamIds_.Load();
    if (!ids || !running_.load()) {
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "Generating wildcard tokens for origin stream id [" << ids->streamId
                               << "] and alternate origin stream ids [" << WildcardTokenIdsText(ids->alternateStreamIds)
                               << "]";
    const auto tokens = std::make_shared<Tokens>();
    const std::weak_ptr<const WildcardTokenGenerator> weakSelf = shared_from_this();
    const auto& steps = WildcardTokenSteps();
    std::shared_ptr<TokensObservable> chain =
        AddStreamToken(steps.front().parameter, *ids, steps.front().requested, tokens);
    const bool streaming = api::kovra::StreamCapabilitiesHelper::ContainsCapability(
        capabilities_, api::kovra::KnownStreamCapability::Streaming);
    const bool drm =
        api::kovra::StreamCapabilitiesHelper::ContainsCapability(capabilities_, api::kovra::KnownStreamCapability::Drm);
    for (size_t index = 1; index < steps.size(); ++index) {
        const WildcardTokenStep& step = steps[index];
        const bool wanted = (!step.needsStreaming || streaming) && (!step.needsDrm || drm);
        const auto factory = observableFactory_;
        chain = chain->FlatMapLatest<std::shared_ptr<Tokens>>(
            [weakSelf, factory, &step, wanted, ids = *ids](const std::shared_ptr<Tokens>& filled) {
                const auto self = weakSelf.lock();
                if (!wanted || !self) {
                    return ExpressObservables::Just(*factory, filled);
                }
                return self->AddStreamToken(step.parameter, ids, step.requested, filled);
            });
    }
    const std::weak_ptr<WildcardTokenGenerator> weakGenerator = shared_from_this();
    auto subscription = chain->Subscribe(observable::Subscriber<std::shared_ptr<Tokens>, tavrin::common::RequestStatus>(
        [weakGenerator, ids = *ids](const std::shared_ptr<Tokens>& filled) {
            if (const auto self = weakGenerator.lock()) {
                self->OnGenerated(ids, *filled);
            }
        },
        [] {},
        [weakGenerator, ids = *ids](const tavrin::common::RequestStatus& status) {
            if (const auto self = weakGenerator.lock()) {
                self->OnFailed(ids, status);
            }
        }));
    std::unique_ptr<disposable::IDisposable> previous;
    {
        std::lock_guard<std::mutex> lock(generationMutex_);
        previous = std::exchange(generationSubscription_, std::move(subscription));
    }
    previous.reset();
    // A Stop that came while the chain was being built has found nothing to end.
    if (!running_.load()) {
        EndGeneration();
    }
}

std::shared_ptr<WildcardTokenGenerator::TokensObservable> WildcardTokenGenerator::AddStreamToken(
    const KovraStreamUriParameter& parameter, const StreamIds& streamIds, const std::vector<std::string>& capabilities,
    const std::shared_ptr<Tokens>& tokens) const {
    if (!adminApi_->IsAvailable()) {
        TAVRIN_DEBUG_ASSERT(false, "Cannot obtain a ["
                                       << KovraStreamUri::GetKey(parameter) << "] wildcard stream token for stream id ["
                                       << streamIds.streamId << "] because there is no Admin API available");
        return ExpressObservables::Throw<std::shared_ptr<Tokens>>(*observableFactory_,
                                                                  tavrin::common::RequestStatus::kBadRequest);
    }
    return adminApi_
        ->CreateStreamTokenForSubscribing("*", capabilities, streamIds.streamId, streamIds.alternateStreamIds)
        ->Map<std::shared_ptr<Tokens>>([tokens, parameter](const std::string& token) {
            (*tokens)[parameter] = token;
            return tokens;
        });
}

void WildcardTokenGenerator::OnGenerated(const StreamIds& streamIds, const Tokens& tokens) {
    TAVRIN_LOG(logger_, Debug) << "Done generating [" << tokens.size() << "] wildcard tokens for origin stream id ["
                               << streamIds.streamId << "] and alternate origin stream ids ["
                               << WildcardTokenIdsText(streamIds.alternateStreamIds) << "]";
    failureCount_.store(0, std::memory_order_release);
    tokensSubject_->OnNext(tokens);
}

void WildcardTokenGenerator::OnFailed(const StreamIds& streamIds, const tavrin::common::RequestStatus& status) {
    const uint64_t failures = failureCount_.fetch_add(1, std::memory_order_acq_rel) + 1;
    TAVRIN_LOG(logger_, Info) << "Failed generating wildcard tokens for origin stream id [" << streamIds.streamId
                              << "] and alternate origin stream ids ["
                              << WildcardTokenIdsText(streamIds.alternateStreamIds) << "] with status ["
                              << api::common::RequestStatusHelper::ToString(status) << "]. Will retry immediately ["
                              << (failures < 4 ? "true" : "false") << "]";
    if (failures <= 3) {
        timer_->Stop();
        RestartIfRunning();
    } else {
        failureCount_.store(0, std::memory_order_release);
    }
}

void WildcardTokenGenerator::RestartIfRunning() {
    if (running_.load() && streamIds_.Load()) {
        timer_->Start();
    }
}

void WildcardTokenGenerator::EndGeneration() {
    std::unique_ptr<disposable::IDisposable> ended;
    {
        std::lock_guard<std::mutex> lock(generationMutex_);
        ended = std::move(generationSubscription_);
    }
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
