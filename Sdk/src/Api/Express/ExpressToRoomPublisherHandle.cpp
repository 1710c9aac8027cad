/*
 * Carries out the application's calls on a room publication as tasks on the dispatcher, where the
 * recorded state and the current publisher are used without a lock. Audio and video settings go
 * into state_ first and then to the current publisher, if there is one; ApplyCurrentState gives
 * the same values to a publisher that arrives later. Calls that return a value wait for their task
 * up to kSynchronousAnswerTimeout and then fall back to a fixed answer, while the others do not
 * wait.
 */
#include "Api/Express/ExpressPublisher.h"
#include "Api/Express/ExpressToRoomPublisher.h"
#include "Sdk/Api/Common/CommonToSdkDisposableAdapter.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// What a handle that cannot be had in time lifts: nothing.
class RoomPublisherNoLimitation final : public tavrin::common::Disposable {};

}  // namespace

bool ExpressToRoomPublisher::HasEnded() const {
    // The task owns a reference because it may still be queued when the wait below gives up and
    // the caller lets go of the publisher.
    const auto self = shared_from_this();
    auto future = dispatcher_->Dispatch<bool>(
        [self] {
            const auto publisher = self->currentPublisher_.Load();
            if (publisher) {
                return publisher->HasEnded();
            }
            TAVRIN_DEBUG_ASSERT(false, "Invoking HasEnded without a valid publisher");
            return true;
        },
        "virtual bool tavrin::sdk::api::express::ExpressToRoomPublisher::HasEnded() const");
    // WaitFor is given microseconds, so 9000 ms becomes 9,000,000. Only a Ready future reaches
    // Get, which then has its answer and does not block.
    if (future->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kSynchronousAnswerTimeout)) !=
        threading::FutureStatus::Ready) {
        TAVRIN_LOG(logger_, Warn) << "ExpressToRoomPublisher: HasEnded not answered in time";
        return true;
    }
    return future->Get();
}

void ExpressToRoomPublisher::Stop(const std::string& reason) {
    const auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch(
        [self, reason] {
            // The reason is kept even with no current publisher: if publishing is still under way,
            // ApplyCurrentState finds it and stops the new publisher instead of making it current.
            self->state_.stoppedReason = reason;
            if (const auto publisher = self->currentPublisher_.Load()) {
                publisher->Stop(reason);
                self->UpdateSelfMemberAndSubscribeIfAllowed();
            }
            self->EnsureWildcardTokenGenerationIsStopped();
        },
        "virtual void tavrin::sdk::api::express::ExpressToRoomPublisher::Stop(const std::string &)");
}

// Both steps run in one task, and ApplyCurrentState runs on the same dispatcher, so a new
// publisher cannot slip in between recording a value and applying it. With no current publisher
// only the record is made.
void ExpressToRoomPublisher::DispatchSetting(std::function<void(PublisherState*)>&& record,
                                             std::function<void(ExpressSessionPublisher&)>&& apply,
                                             const char* description) {
    const auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch(
        [self, record = std::move(record), apply = std::move(apply)] {
            record(&self->state_);
            if (const auto publisher = self->currentPublisher_.Load()) {
                apply(*publisher);
                self->UpdateSelfMemberAndSubscribeIfAllowed();
            }
        },
        description);
}

void ExpressToRoomPublisher::EnableAudio() {
    DispatchSetting([](PublisherState* state) { state->audioEnabled = true; },
                    [](ExpressSessionPublisher& publisher) { publisher.EnableAudio(); },
                    "virtual void tavrin::sdk::api::express::ExpressToRoomPublisher::EnableAudio()");
}

void ExpressToRoomPublisher::DisableAudio() {
    // The optional has three cases: unset leaves a new publisher as it comes, true enables, false
    // disables. Called between two publishers, this records false, and ApplyCurrentState calls
    // DisableAudio on the next one before making it current.
    DispatchSetting([](PublisherState* state) { state->audioEnabled = false; },
                    [](ExpressSessionPublisher& publisher) { publisher.DisableAudio(); },
                    "virtual void tavrin::sdk::api::express::ExpressToRoomPublisher::DisableAudio()");
}

void ExpressToRoomPublisher::EnableVideo() {
    DispatchSetting([](PublisherState* state) { state->videoEnabled = true; },
                    [](ExpressSessionPublisher& publisher) { publisher.EnableVideo(); },
                    "virtual void tavrin::sdk::api::express::ExpressToRoomPublisher::EnableVideo()");
}

void ExpressToRoomPublisher::DisableVideo() {
    DispatchSetting([](PublisherState* state) { state->videoEnabled = false; },
                    [](ExpressSessionPublisher& publisher) { publisher.DisableVideo(); },
                    "virtual void tavrin::sdk::api::express::ExpressToRoomPublisher::DisableVideo()");
}

// Nothing is passed to the session publisher, which already carries the forwarder installed by
// ApplyCurrentState. OnDataQualityChanged looks up the recorded callback for each report, so a
// change counts for reports handled after this task.
void ExpressToRoomPublisher::SetDataQualityChangedCallback(const DataQualityChangedCallback& callback) {
    const auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch(
        [self, callback] {
            if (callback) {
                self->state_.dataQualityChangedCallback = callback;
            } else {
                // An empty function is stored as no callback, because OnDataQualityChanged tests
                // only the optional before calling.
                self->state_.dataQualityChangedCallback = boost::none;
            }
        },
        "virtual void tavrin::sdk::api::express::ExpressToRoomPublisher::SetDataQualityChangedCallback(const "
        "tavrin::express::ExpressPublisher::DataQualityChangedCallback &)");
}

std::unique_ptr<tavrin::common::Disposable> ExpressToRoomPublisher::LimitBandwidth(uint64_t limit) {
    // The task holds the object: a caller that gives up waiting leaves it safe to run later.
    const auto self = shared_from_this();
    auto future = dispatcher_->Dispatch<std::unique_ptr<tavrin::common::Disposable>>(
        [self, limit]() -> std::unique_ptr<tavrin::common::Disposable> {
            auto& state = self->state_;
            state.bandwidthLimit = limit;
            if (const auto publisher = self->currentPublisher_.Load()) {
                auto limitation = publisher->LimitBandwidth(limit);
                if (state.bandwidthLimitation) {
                    // After the swap the local holds the earlier limitation, which is destroyed at
                    // the end of this block, when the new one is already in place.
                    state.bandwidthLimitation->swap(limitation);
                } else {
                    state.bandwidthLimitation = std::move(limitation);
                }
            }
            // Numbers the limitations so that only the latest handle can lift. After two calls the
            // count is 2: disposing of the first handle compares 1 with 2 and changes nothing,
            // disposing of the second clears the limit.
            const uint64_t count = ++self->bandwidthLimitationCount_;
            // Held weakly, so that an application keeping the returned handle does not keep the
            // publication alive.
            const std::weak_ptr<ExpressToRoomPublisher> weakSelf = self;
            auto lift = self->disposableFactory_->CreateAllDisposable([weakSelf, count] {
                const auto publisher = weakSelf.lock();
                if (!publisher) {
                    return;
                }
                publisher->dispatcher_->GetDispatcher()->Dispatch(
                    [publisher, count] {
                        if (count != publisher->bandwidthLimitationCount_) {
                            return;
                        }
                        publisher->state_.bandwidthLimit = boost::none;
                        publisher->state_.bandwidthLimitation = boost::none;
                    },
                    "auto tavrin::sdk::api::express::ExpressToRoomPublisher::LimitBandwidth(uint64_t)::(anonymous "
                    "class)::operator()() const");
            });
            return std::make_unique<api::common::CommonToSdkDisposableAdapter>(std::move(lift));
        },
        "virtual std::unique_ptr<tavrin::common::Disposable> "
        "tavrin::sdk::api::express::ExpressToRoomPublisher::LimitBandwidth(uint64_t)");
    if (future->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kSynchronousAnswerTimeout)) !=
        threading::FutureStatus::Ready) {
        TAVRIN_LOG(logger_, Warn) << "ExpressToRoomPublisher: LimitBandwidth not answered in time";
        return std::make_unique<RoomPublisherNoLimitation>();
    }
    return future->Get();
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
