/*
 * Starts the publication through the Kovra Express layer and turns its reports into changes of the
 * room publisher. A successful outcome passes through OnPublished to the dispatcher, where
 * ApplyCurrentState brings the new session publisher to the recorded settings and makes it current
 * before the application hears of it. When a stream ends, the callbacks built in GetPublishOptions
 * release that publisher and either restart at once, after a room rejoin, or leave the choice to
 * the application. A restart's outcome arrives through the same publish callback, so the
 * application keeps one handle while the publishers behind it change.
 */
#include "Api/Express/ExpressPublisher.h"
#include "Api/Express/ExpressToRoomPublisher.h"
#include "Api/Express/MonitorOptionsBuilder.h"
#include "Api/Express/PublishOptions.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Common/OptionalAction.h"
#include "Sdk/Express/KovraExpress.h"
#include "Sdk/Express/KovraExpressFactory.h"
#include "Sdk/Express/PublishOptionsBuilder.h"
#include "Sdk/Kovra/StreamEndedReason.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"

#include <atomic>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

constexpr double kRoomPublisherFrameRateThreshold = 2;
constexpr std::chrono::milliseconds kRoomPublisherMonitoringInterval{4000};
constexpr uint64_t kRoomPublisherConditionCount = 3;
// The stream-ended reason known by its description only.
constexpr int kRoomPublisherCustomEndedReason = 6;

// Used by GetPublishOptions when the application's options bring no monitor options of their own,
// so that a room publication is monitored in either case.
std::shared_ptr<const tavrin::express::MonitorOptions> RoomPublisherDefaultMonitorOptions() {
    MonitorOptionsBuilder builder;
    builder.WithMonitorFrameRate(true)
        .WithFrameRateThreshold(kRoomPublisherFrameRateThreshold)
        .WithMonitoringInterval(kRoomPublisherMonitoringInterval)
        .WithConditionCountForNotificationThreshold(kRoomPublisherConditionCount);
    return builder.BuildMonitorOptions();
}

}  // namespace

// Joins the two callbacks into one that sends its first call to initial and the following ones to
// restarted, whatever the status. If the first attempt fails and a retry succeeds, initial gets
// the failure and restarted gets the success.
ExpressToRoomPublisher::PublishCallback ExpressToRoomPublisher::GetPublishCallback(const PublishCallback& initial,
                                                                                   const PublishCallback& restarted) {
    // Shared rather than captured by value, so that copies of the returned function agree on which
    // call was the first.
    const auto firstCallPending = std::make_shared<std::atomic<bool>>(true);
    return [initial, restarted, firstCallPending](const tavrin::common::RequestStatus& status,
                                                  const std::shared_ptr<tavrin::room::RoomService>& roomService,
                                                  const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
        // exchange returns the old value and clears the flag in one step: the first caller sees
        // true, later ones false, even if two outcomes arrive on different threads at once.
        if (firstCallPending->exchange(false)) {
            initial(status, roomService, publisher);
        } else {
            restarted(status, roomService, publisher);
        }
    };
}

ExpressToRoomPublisher::PublishWithPreviewCallback ExpressToRoomPublisher::GetPublishCallback(
    const PublishWithPreviewCallback& initial, const PublishWithPreviewCallback& restarted) {
    const auto firstCallPending = std::make_shared<std::atomic<bool>>(true);
    return [initial, restarted, firstCallPending](const tavrin::common::RequestStatus& status,
                                                  const std::shared_ptr<tavrin::room::RoomService>& roomService,
                                                  const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                                  const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
        if (firstCallPending->exchange(false)) {
            initial(status, roomService, publisher, renderer);
        } else {
            restarted(status, roomService, publisher, renderer);
        }
    };
}

void ExpressToRoomPublisher::StartPublishing() {
    const auto self = shared_from_this();
    // Queued before Publish is called, so the token subscriber's task is already in the dispatcher
    // when an outcome queues its own.
    dispatcher_->GetDispatcher()->Dispatch([self] { self->SetupWildcardTokenSubscriber(); }, __PRETTY_FUNCTION__);
    const std::weak_ptr<ExpressToRoomPublisher> weakSelf = self;
    // Strong until the first outcome, weak afterwards (a retry's copy holds its own strong reference).
    auto strongSelf = std::make_shared<std::shared_ptr<ExpressToRoomPublisher>>(self);
    roomExpress_->GetKovraExpress()->Publish(
        GetPublishOptions(),
        [weakSelf, strongSelf](const tavrin::common::RequestStatus& status,
                               const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
            // The local reference keeps the object alive through OnPublished even after the holder
            // is emptied. With the holder already empty and the object gone, lock gives null and
            // the outcome is dropped.
            const auto publisherSelf = *strongSelf ? *strongSelf : weakSelf.lock();
            // Empties the holder on every way out, exceptions included. Otherwise the callback
            // would keep the room publisher alive for as long as the session Express layer keeps
            // the callback.
            const system::ScopeExit drop([strongSelf] { strongSelf->reset(); });
            if (publisherSelf) {
                publisherSelf->OnPublished(status, publisher, boost::none);
            }
        });
}

// Takes the same path as StartPublishing, but the callback also receives the renderer. Passing it
// on as an engaged optional is what tells OnPublished to use the preview callback.
void ExpressToRoomPublisher::StartPublishingWithPreview() {
    const auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch([self] { self->SetupWildcardTokenSubscriber(); }, __PRETTY_FUNCTION__);
    const std::weak_ptr<ExpressToRoomPublisher> weakSelf = self;
    auto strongSelf = std::make_shared<std::shared_ptr<ExpressToRoomPublisher>>(self);
    roomExpress_->GetKovraExpress()->Publish(
        GetPublishOptions(), [weakSelf, strongSelf](const tavrin::common::RequestStatus& status,
                                                    const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                                    const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
            const auto publisherSelf = *strongSelf ? *strongSelf : weakSelf.lock();
            const system::ScopeExit drop([strongSelf] { strongSelf->reset(); });
            if (publisherSelf) {
                publisherSelf->OnPublished(status, publisher, renderer);
            }
        });
}

// Builds on the application's options and puts this class's own monitor callbacks in front of the
// application's. They hold the publisher weakly, since the session layer may keep the options for
// the life of the stream, and they move to the dispatcher because they change the current
// publisher.
std::shared_ptr<const tavrin::express::PublishOptions> ExpressToRoomPublisher::GetPublishOptions() {
    const std::weak_ptr<ExpressToRoomPublisher> weakSelf = shared_from_this();
    const auto builder = tavrin::express::KovraExpressFactory::CreatePublishOptionsBuilder();
    builder->WithPublishOptions(*publishToRoomOptions_->PublishOptions).WithTags(tags_);
    // Null when the application supplied another implementation of the options, which is why each
    // use below tests it first.
    const auto applicationOptions =
        std::dynamic_pointer_cast<const PublishOptions>(*publishToRoomOptions_->PublishOptions);

    const tavrin::express::PublishOptionsBuilder::SetupFailedCallback setupFailed =
        [weakSelf, applicationOptions](const tavrin::common::RequestStatus& status,
                                       const std::shared_ptr<tavrin::common::OptionalAction>& action) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->dispatcher_->GetDispatcher()->Dispatch(
                [self, applicationOptions, status, action] {
                    // Released before the application is told, so that a retry it performs from
                    // its callback starts with no publisher current.
                    self->ReleaseCurrentPublisher();
                    if (applicationOptions && applicationOptions->SetupFailedCallback) {
                        (*applicationOptions->SetupFailedCallback)(status, action);
                    }
                },
                "auto tavrin::sdk::api::express::ExpressToRoomPublisher::GetPublishOptions()::(anonymous class)::"
                "operator()(const tavrin::common::RequestStatus &, const std::shared_ptr<OptionalAction> &) const");
        };
    const tavrin::express::PublishOptionsBuilder::StreamEndedCallback streamEnded =
        [weakSelf, applicationOptions](const tavrin::kovra::StreamEndedReason& reason, const std::string& description,
                                       const std::shared_ptr<tavrin::common::OptionalAction>& action) {
            const auto self = weakSelf.lock();
            if (!self) {
                return;
            }
            self->dispatcher_->GetDispatcher()->Dispatch(
                [self, applicationOptions, reason, description, action] {
                    // This reference keeps the ended publisher alive until the task is over, past
                    // its release on the next line.
                    const auto ended = self->currentPublisher_.Load();
                    self->ReleaseCurrentPublisher();
                    // Both the reason and the text must match, and there must be something to
                    // perform. A custom reason with the description "room-rejoined" and a present
                    // action restarts without telling the application; the same reason with
                    // "ended" goes to the application's callback.
                    if (static_cast<int>(reason) == kRoomPublisherCustomEndedReason &&
                        description == kRoomRejoinedReason && action && action->IsPresent()) {
                        TAVRIN_LOG(self->logger_, Info)
                            << *self << ": Attempting to restart publisher due to room rejoin";
                        action->Perform();
                    } else if (applicationOptions && applicationOptions->StreamEndedCallback) {
                        (*applicationOptions->StreamEndedCallback)(reason, description, action);
                    } else if (action) {
                        // With no application callback nobody else would settle the action, so it
                        // is declined here.
                        action->Dismiss();
                    }
                },
                "auto tavrin::sdk::api::express::ExpressToRoomPublisher::GetPublishOptions()::(anonymous class)::"
                "operator()(const tavrin::kovra::StreamEndedReason &, const std::string &, "
                "const std::shared_ptr<OptionalAction> &) const");
        };
    // The explicit conversion gives both branches of the conditional the same pointer type, the
    // interface the builder is given.
    const auto monitorOptions =
        applicationOptions && applicationOptions->MonitorOptions
            ? std::shared_ptr<const tavrin::express::MonitorOptions>(*applicationOptions->MonitorOptions)
            : RoomPublisherDefaultMonitorOptions();
    builder->WithMonitor(setupFailed, streamEnded, monitorOptions);
    return builder->BuildPublishOptions();
}

// Callers must go by the return value, not by the pointer: when only the media stream check fails,
// accepted is already set although the result is false.
bool ExpressToRoomPublisher::TryAcceptPublisher(const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                                std::shared_ptr<ExpressSessionPublisher>* accepted) const {
    // A failed check must not throw into the session Express layer's thread: the error line is written
    // and the outcome reported as a failure instead.
    try {
        *accepted = std::dynamic_pointer_cast<ExpressSessionPublisher>(publisher);
        TAVRIN_CHECK(*accepted, "Express publisher provided by KovraExpress::Publish has unexpected type");
        TAVRIN_CHECK((*accepted)->GetMediaStream(), "Express publisher has no media stream");
        return true;
    } catch (const std::exception&) {
        return false;
    }
}

// Handles the outcome of the first attempt and of each restart. Failures are reported straight
// from the calling thread; a success is first applied on the dispatcher and reported from there.
void ExpressToRoomPublisher::OnPublished(const tavrin::common::RequestStatus& status,
                                         const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                         const boost::optional<std::shared_ptr<tavrin::kovra::Renderer>>& renderer) {
    // The optional, not the pointer inside it, marks the preview form: StartPublishing passes
    // boost::none, while a null renderer from the preview form still counts as preview.
    const bool withPreview = renderer.has_value();
    if (withPreview ? !publishWithPreviewCallback_ : !publishCallback_) {
        try {
            // The macro throws after noting the error. The exception is caught here for the same
            // reason as in TryAcceptPublisher, and the outcome ends without a callback, as the
            // matching one does not exist.
            TAVRIN_FAIL(
                "Programming error: This method should never be invoked without the correct callback being "
                "set");
        } catch (const std::exception&) {
        }
        return;
    }
    TAVRIN_LOG(logger_, Debug) << *this << ": Received Publish callback with status ["
                               << api::common::RequestStatusHelper::ToString(status) << "]";
    if (status != tavrin::common::RequestStatus::kOk) {
        EnsureWildcardTokenGenerationIsStopped();
        if (withPreview) {
            (*publishWithPreviewCallback_)(status, roomService_, publisher, *renderer);
        } else {
            (*publishCallback_)(status, roomService_, publisher);
        }
        return;
    }
    std::shared_ptr<ExpressSessionPublisher> accepted;
    if (!TryAcceptPublisher(publisher, &accepted)) {
        // Nobody keeps the refused publisher: the session's handle stops it when it goes.
        EnsureWildcardTokenGenerationIsStopped();
        if (withPreview) {
            (*publishWithPreviewCallback_)(tavrin::common::RequestStatus::kFailed, roomService_, nullptr, nullptr);
        } else {
            (*publishCallback_)(tavrin::common::RequestStatus::kFailed, roomService_, nullptr);
        }
        return;
    }
    const auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch(
        [self, accepted, status, renderer, withPreview] {
            // The order matters: token generation and the self member update work from the current
            // publisher, so it has to be set first. The application's callback comes last and
            // finds the handle ready for use.
            self->ApplyCurrentState(system::AtomicSharedPtr<ExpressSessionPublisher>(accepted),
                                    withPreview ? renderer : boost::none);
            self->StartGeneratingWildcardTokensIfRequested();
            self->UpdateSelfMemberAndSubscribeIfAllowed();
            // The application is given this object and not the accepted session publisher, so its
            // handle stays valid across restarts. The renderer is null when Stop came before the
            // first outcome, because ApplyCurrentState then returns without storing one.
            if (withPreview) {
                (*self->publishWithPreviewCallback_)(
                    status, self->roomService_, self,
                    self->currentPreviewRenderer_ ? *self->currentPreviewRenderer_ : nullptr);
            } else {
                (*self->publishCallback_)(status, self->roomService_, self);
            }
        },
        "auto tavrin::sdk::api::express::ExpressToRoomPublisher::OnPublished(const tavrin::common::RequestStatus &, "
        "const std::shared_ptr<tavrin::express::ExpressPublisher> &, const boost::optional<std::shared_ptr<Renderer>> "
        "&)::(anonymous class)::operator()() const");
}

// Brings a fresh session publisher to the recorded state and then makes it current. Must run on
// the dispatcher, like the tasks that record the settings, so none of them can change a value
// halfway through.
void ExpressToRoomPublisher::ApplyCurrentState(
    const system::AtomicSharedPtr<ExpressSessionPublisher>& newPublisher,
    const boost::optional<std::shared_ptr<tavrin::kovra::Renderer>>& previewRenderer) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ExpressToRoomPublisher::ApplyCurrentState");
    const auto publisher = newPublisher.Load();
    // Stop was called while publishing was under way. The publisher is stopped and never becomes
    // current, so later settings do not reach it.
    if (state_.stoppedReason) {
        publisher->Stop(*state_.stoppedReason);
        return;
    }
    // Set before the callback is installed, so that the new publisher's first report is
    // recognised. From here on, reports from an earlier publisher no longer match and are ignored.
    state_.publisherAwaitingFirstData = publisher.get();
    const std::weak_ptr<ExpressToRoomPublisher> weakSelf = shared_from_this();
    // The session publisher will be owned by this object through currentPublisher_; a strong
    // reference in its callback would close a cycle and neither would be freed.
    publisher->SetDataQualityChangedCallback(
        [weakSelf](const std::shared_ptr<tavrin::express::ExpressPublisher>& reporting,
                   const tavrin::kovra::DataQualityStatus& status, const tavrin::kovra::DataQualityReason& reason) {
            if (const auto self = weakSelf.lock()) {
                self->OnDataQualityChanged(reporting, status, reason);
            }
        });
    if (state_.audioEnabled) {
        if (*state_.audioEnabled) {
            publisher->EnableAudio();
        } else {
            publisher->DisableAudio();
        }
    }
    if (state_.videoEnabled) {
        if (*state_.videoEnabled) {
            publisher->EnableVideo();
        } else {
            publisher->DisableVideo();
        }
    }
    if (state_.bandwidthLimit && state_.bandwidthLimitation) {
        auto limitation = publisher->LimitBandwidth(*state_.bandwidthLimit);
        // The swap moves the previous publisher's limitation into the local, which is destroyed at
        // the end of the block. The state then holds the limitation that belongs to the new
        // publisher, ready to be lifted by the application's handle.
        state_.bandwidthLimitation->swap(limitation);
    }
    TAVRIN_LOG(logger_, Debug) << *this << ": Setting new publisher with stream id [" << publisher->GetStreamId()
                               << "]";
    currentPublisher_.Store(publisher);
    currentMediaStream_ = publisher->GetMediaStream();
    currentPreviewRenderer_ = previewRenderer;
}

// Only forgets the publisher and what came with it; it does not call Stop. The settings in state_
// stay, because the next publisher is set up from them.
void ExpressToRoomPublisher::ReleaseCurrentPublisher() {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    currentPublisher_.Store(nullptr);
    currentMediaStream_.reset();
    currentPreviewRenderer_ = boost::none;
}

// Receives the session publisher's reports on whatever thread they come and handles them on the
// dispatcher, where the state may be touched.
void ExpressToRoomPublisher::OnDataQualityChanged(const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                                  const tavrin::kovra::DataQualityStatus& status,
                                                  const tavrin::kovra::DataQualityReason& reason) {
    const auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch(
        [self, publisher, status, reason] {
            auto& state = self->state_;
            // Only the address is compared, so the remembered pointer is never followed and may
            // outlive its publisher. A report queued before a restart but handled after it carries
            // the old address and is dropped here.
            if (!state.publisherAwaitingFirstData ||
                *state.publisherAwaitingFirstData != dynamic_cast<const ExpressSessionPublisher*>(publisher.get())) {
                return;
            }
            // The first report other than NoData counts as first data, and the flag lets this step
            // run only once. NoData followed by two other reports, for instance, logs and updates
            // on the second report alone.
            if (!state.firstDataPublished && status != tavrin::kovra::DataQualityStatus::NoData) {
                state.firstDataPublished = true;
                const bool deferred = self->publishToRoomOptions_->MemberRoleUpdateDeferredUntilFirstDataPublished;
                TAVRIN_LOG(self->logger_, Info)
                    << *self << ": First data is being published. Member role update deferred until first data: ["
                    << deferred << "]";
                // With deferral the self member update made in OnPublished had to wait for data,
                // so it is made again now. Without it no update depends on this moment.
                if (deferred) {
                    self->UpdateSelfMemberAndSubscribeIfAllowed();
                }
            }
            // Reports are forwarded whatever their status, NoData included, and name the room
            // publisher as the source, since the application does not know the session publisher.
            if (state.dataQualityChangedCallback) {
                (*state.dataQualityChangedCallback)(self, status, reason);
            }
        },
        "auto tavrin::sdk::api::express::ExpressToRoomPublisher::OnDataQualityChanged(const "
        "std::shared_ptr<tavrin::express::ExpressPublisher> &, const tavrin::kovra::DataQualityStatus &, const "
        "tavrin::kovra::DataQualityReason &)::(anonymous class)::operator()() const");
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
