/*
 * Creates, on subscription, a publisher object tied to a room, wires it to application and room
 * events, and withdraws it from the room when it is destroyed. The two factory functions return
 * observables whose subscription builds the object, calls Initialize and then starts publishing,
 * with the first result passed on to the subscriber. Background changes and room re-joins are
 * moved to the dispatcher before they touch the publisher. The destructor sends a last clean-up
 * through the same dispatcher, which stops the publisher and commits the final self member. The
 * recorded room service thread decides whether that clean-up may block for an answer.
 */
#include "Api/Express/ExpressToRoomPublisher.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Express/ExpressPublisher.h"
#include "Api/Express/PublishOptions.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Express/WildcardTokenGenerator.h"
#include "Api/Express/WildcardTokenGeneratorFactory.h"
#include "Api/Room/MemberUpdateWithRetry.h"
#include "Api/Room/RoomService.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/OS/Event/IApplicationStatusChangeNotifier.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"

#include <condition_variable>
#include <exception>
#include <mutex>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// The namespace-scope definition is needed before C++17, because wait_for takes the constant by
// reference and so needs it to have storage.
constexpr std::chrono::milliseconds ExpressToRoomPublisher::kSynchronousAnswerTimeout;

namespace {

// Yields an empty list, not an error, when the options are null, carry no publish options, or
// carry some other implementation than this SDK's PublishOptions.
std::vector<std::string> ExpressToRoomPublisherCapabilities(
    const std::shared_ptr<const PublishToRoomOptions>& options) {
    if (!options || !options->PublishOptions) {
        return {};
    }
    // The cast also turns a null pointer inside PublishOptions into null, so the one test below
    // covers both a null and a foreign type.
    const auto concrete = std::dynamic_pointer_cast<const PublishOptions>(*options->PublishOptions);
    return concrete ? concrete->Capabilities : std::vector<std::string>();
}

// The constructor's checks, made before any member is used.
std::shared_ptr<api::room::RoomService> ExpressToRoomPublisherCheckedRoomService(
    const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress, bool hasInitialCallback,
    bool hasRestartedCallback, const std::shared_ptr<const PublishToRoomOptions>& options) {
    // The order matters: roomService is tested before it is unwrapped, and the unwrapped pointer
    // is tested because the dynamic cast yields null for any other implementation. The callbacks
    // arrive as flags, since by now the originals have been merged into a single callback that no
    // longer tells which of them was given.
    TAVRIN_CHECK(roomService, "RoomService cannot be null");
    auto unwrapped = std::dynamic_pointer_cast<api::room::RoomService>(TransparentDecoratorHelper::Unwrap(roomService));
    TAVRIN_CHECK(unwrapped, "RoomService has unexpected type");
    TAVRIN_CHECK(roomExpress, "RoomExpress API cannot be null");
    TAVRIN_CHECK(hasInitialCallback, "Initial publisher callback cannot be null");
    TAVRIN_CHECK(hasRestartedCallback, "Restarted publisher callback cannot be null");
    TAVRIN_CHECK(options, "Publish to room options cannot be null");
    // Two levels are tested here: that PublishOptions is set at all, and that the pointer it holds
    // is not null.
    TAVRIN_CHECK(options->PublishOptions && *options->PublishOptions,
                 "Publish to room options must contain publish options");
    return unwrapped;
}

std::shared_ptr<IWildcardTokenGenerator> ExpressToRoomPublisherCreateGenerator(
    const std::chrono::milliseconds& interval, const std::shared_ptr<const PublishToRoomOptions>& options,
    const std::shared_ptr<const WildcardTokenGeneratorFactory>& factory) {
    // Without an admin API no token can be had: the room publisher then runs without a generator.
    if (!factory || !factory->GetAdminApi()) {
        return nullptr;
    }
    // The timer factory, admin API, observable factory and logger are those of the token generator
    // factory, not those passed to the publisher's constructor.
    return WildcardTokenGenerator::CreateWildcardTokenGenerator(interval, ExpressToRoomPublisherCapabilities(options),
                                                                factory->GetTimerFactory(), factory->GetAdminApi(),
                                                                factory->GetObservableFactory(), factory->GetLogger());
}

}  // namespace

// Nothing is built until the lambda runs for a subscriber, and each run builds its own publisher.
// The capture by value copies what the reference parameters refer to, so the observable can
// outlive the caller's arguments; changing it to a capture by reference would leave them dangling.
ExpressToRoomPublisher::ObservablePointer<std::shared_ptr<tavrin::express::ExpressPublisher>>
ExpressToRoomPublisher::CreateExpressToRoomPublisher(
    const std::chrono::milliseconds& wildcardTokenInterval,
    const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
    const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress, const PublishCallback& restartedPublisherCallback,
    const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
    const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
    const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
    const std::shared_ptr<const os::IAppPermissions>& appPermissions,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    using Value = std::shared_ptr<tavrin::express::ExpressPublisher>;
    return observableFactory->CreateObservable<Value, tavrin::common::RequestStatus>(
        [=](const std::shared_ptr<observable::ISubscriber<Value, tavrin::common::RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            // Turns the first publishing result into the observable's contract: one value followed
            // by completion on kOk, or an error carrying the status and no value. Later restarts
            // do not come this way; they go to restartedPublisherCallback.
            const PublishCallback initial = [subscriber](const tavrin::common::RequestStatus& status,
                                                         const std::shared_ptr<tavrin::room::RoomService>&,
                                                         const Value& publisher) {
                if (status == tavrin::common::RequestStatus::kOk) {
                    subscriber->OnNext(publisher);
                    subscriber->OnCompleted();
                } else {
                    subscriber->OnError(status);
                }
            };
            // The object has to be owned by a shared pointer before Initialize, which calls
            // shared_from_this. This local pointer goes away when the lambda returns, so the
            // object lives on only as long as something started below holds it.
            const auto publisher = std::make_shared<ExpressToRoomPublisher>(
                wildcardTokenInterval, adminApi, roomService, roomExpress, initial, restartedPublisherCallback,
                dispatcher, publishToRoomOptions, tags, disposableFactory, observableFactory,
                sdkToCommonObservableAdapterFactory, streamSelectorUtilities, wildcardTokenGeneratorFactory,
                appPermissions, applicationStatusChangeNotifier, observablePropertyFactory, logger);
            // Listeners are registered before publishing starts, so that a re-join or background
            // change during the start already has a listener.
            publisher->Initialize();
            publisher->StartPublishing();
            // The returned disposable knows nothing of the publisher, so disposing of the
            // subscription does not stop the stream.
            return std::make_unique<disposable::NullDisposable>();
        });
}

// The variant with a local preview takes the same steps as the one above, but emits the publisher
// paired with its renderer and starts through StartPublishingWithPreview. Changes to the set-up
// order belong in both.
ExpressToRoomPublisher::ObservablePointer<ExpressToRoomPublisher::PublisherAndRenderer>
ExpressToRoomPublisher::CreateExpressToRoomPublisher(
    const std::chrono::milliseconds& wildcardTokenInterval,
    const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
    const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress,
    const PublishWithPreviewCallback& restartedPublisherCallback, const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
    const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
    const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
    const std::shared_ptr<const os::IAppPermissions>& appPermissions,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    return observableFactory->CreateObservable<PublisherAndRenderer, tavrin::common::RequestStatus>(
        [=](const std::shared_ptr<observable::ISubscriber<PublisherAndRenderer, tavrin::common::RequestStatus>>&
                subscriber) -> std::unique_ptr<disposable::IDisposable> {
            const PublishWithPreviewCallback initial =
                [subscriber](const tavrin::common::RequestStatus& status,
                             const std::shared_ptr<tavrin::room::RoomService>&,
                             const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                             const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
                    if (status == tavrin::common::RequestStatus::kOk) {
                        // The pair is sent as one value, so a subscriber does not see a publisher
                        // without the renderer that was delivered with it.
                        subscriber->OnNext(PublisherAndRenderer(publisher, renderer));
                        subscriber->OnCompleted();
                    } else {
                        subscriber->OnError(status);
                    }
                };
            const auto publisher = std::make_shared<ExpressToRoomPublisher>(
                wildcardTokenInterval, adminApi, roomService, roomExpress, initial, restartedPublisherCallback,
                dispatcher, publishToRoomOptions, tags, disposableFactory, observableFactory,
                sdkToCommonObservableAdapterFactory, streamSelectorUtilities, wildcardTokenGeneratorFactory,
                appPermissions, applicationStatusChangeNotifier, observablePropertyFactory, logger);
            publisher->Initialize();
            publisher->StartPublishingWithPreview();
            return std::make_unique<disposable::NullDisposable>();
        });
}

// Publishing without preview: fills the plain callback of Callbacks and leaves the preview one
// empty. Whether each callback was given is recorded before GetPublishCallback merges the two, so
// the shared constructor can still check them separately.
ExpressToRoomPublisher::ExpressToRoomPublisher(
    const std::chrono::milliseconds& wildcardTokenInterval,
    const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
    const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress, const PublishCallback& initialPublisherCallback,
    const PublishCallback& restartedPublisherCallback, const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
    const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
    const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
    const std::shared_ptr<const os::IAppPermissions>& appPermissions,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : ExpressToRoomPublisher(Callbacks{static_cast<bool>(initialPublisherCallback),
                                       static_cast<bool>(restartedPublisherCallback),
                                       GetPublishCallback(initialPublisherCallback, restartedPublisherCallback),
                                       {}},
                             wildcardTokenInterval, adminApi, roomService, roomExpress, dispatcher,
                             publishToRoomOptions, tags, disposableFactory, observableFactory,
                             sdkToCommonObservableAdapterFactory, streamSelectorUtilities,
                             wildcardTokenGeneratorFactory, appPermissions, applicationStatusChangeNotifier,
                             observablePropertyFactory, logger) {}

// Publishing with preview: the mirror image of the constructor above, with the plain callback
// empty and the preview one filled. An object therefore gets its merged callback in one of the two
// members, according to the constructor used.
ExpressToRoomPublisher::ExpressToRoomPublisher(
    const std::chrono::milliseconds& wildcardTokenInterval,
    const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
    const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress,
    const PublishWithPreviewCallback& initialPublisherCallback,
    const PublishWithPreviewCallback& restartedPublisherCallback, const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
    const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
    const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
    const std::shared_ptr<const os::IAppPermissions>& appPermissions,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : ExpressToRoomPublisher(Callbacks{static_cast<bool>(initialPublisherCallback),
                                       static_cast<bool>(restartedPublisherCallback),
                                       {},
                                       GetPublishCallback(initialPublisherCallback, restartedPublisherCallback)},
                             wildcardTokenInterval, adminApi, roomService, roomExpress, dispatcher,
                             publishToRoomOptions, tags, disposableFactory, observableFactory,
                             sdkToCommonObservableAdapterFactory, streamSelectorUtilities,
                             wildcardTokenGeneratorFactory, appPermissions, applicationStatusChangeNotifier,
                             observablePropertyFactory, logger) {}

// Both public constructors end here. Members are initialised in the order of their declaration,
// not of this list, so unwrappedRoomService_, whose initialiser runs the argument checks, must
// stay declared ahead of members that rely on checked arguments. Listeners are left to Initialize,
// because shared_from_this does not work inside a constructor.
ExpressToRoomPublisher::ExpressToRoomPublisher(
    Callbacks&& callbacks, const std::chrono::milliseconds& wildcardTokenInterval,
    const boost::optional<std::shared_ptr<const authentication::AdminApi>>& adminApi,
    const std::shared_ptr<tavrin::room::RoomService>& roomService,
    const std::shared_ptr<tavrin::express::RoomExpress>& roomExpress, const std::shared_ptr<Dispatcher>& dispatcher,
    const std::shared_ptr<const PublishToRoomOptions>& publishToRoomOptions, const std::vector<std::string>& tags,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<const observable::ObservableFactory>& observableFactory,
    const std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory>& sdkToCommonObservableAdapterFactory,
    const std::shared_ptr<const StreamSelectorUtilities>& streamSelectorUtilities,
    const std::shared_ptr<const WildcardTokenGeneratorFactory>& wildcardTokenGeneratorFactory,
    const std::shared_ptr<const os::IAppPermissions>& appPermissions,
    const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>& applicationStatusChangeNotifier,
    const std::shared_ptr<const api::common::ObservablePropertyFactory>& observablePropertyFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : adminApi_(adminApi),
      roomService_(roomService),
      unwrappedRoomService_(ExpressToRoomPublisherCheckedRoomService(roomService, roomExpress, callbacks.initialGiven,
                                                                     callbacks.restartedGiven, publishToRoomOptions)),
      roomExpress_(roomExpress),
      publishCallback_(std::move(callbacks.publish)),
      publishWithPreviewCallback_(std::move(callbacks.publishWithPreview)),
      dispatcher_(dispatcher),
      publishToRoomOptions_(publishToRoomOptions),
      tags_(tags),
      disposableFactory_(disposableFactory),
      observableFactory_(observableFactory),
      sdkToCommonObservableAdapterFactory_(sdkToCommonObservableAdapterFactory),
      streamSelectorUtilities_(streamSelectorUtilities),
      wildcardTokenGenerator_(ExpressToRoomPublisherCreateGenerator(wildcardTokenInterval, publishToRoomOptions,
                                                                    wildcardTokenGeneratorFactory)),
      appPermissions_(appPermissions),
      applicationStatusChangeNotifier_(applicationStatusChangeNotifier),
      observablePropertyFactory_(observablePropertyFactory),
      logger_(logger) {}

// To be called once the object is owned by a shared pointer. The listeners get a weak pointer:
// with a strong one, the subscriptions stored in this object could keep it alive for good, and the
// destructor's withdrawal from the room would not run.
void ExpressToRoomPublisher::Initialize() {
    const std::weak_ptr<ExpressToRoomPublisher> weakSelf = shared_from_this();
    // The notifier may be null; background changes then trigger no member update, while re-joins
    // are still handled.
    if (applicationStatusChangeNotifier_) {
        auto subscription = applicationStatusChangeNotifier_->GetObservableIsBackgroundedStatus()->Subscribe(
            observable::Subscriber<bool, std::exception>(
                [weakSelf](const bool& isBackgrounded) {
                    if (const auto self = weakSelf.lock()) {
                        self->OnAppIsBackgroundedStateChanged(isBackgrounded);
                    }
                },
                [] {},
                [weakSelf](const std::exception& error) {
                    if (const auto self = weakSelf.lock()) {
                        // A failed status stream is only logged; publishing and the re-join
                        // listener carry on.
                        TAVRIN_LOG(self->logger_, Warn) << *self << ": Backgrounded status failed: " << error.what();
                    }
                }));
        appBackgroundedSubscription_.swap(subscription);
    }
    roomRejoinedSubscription_ = unwrappedRoomService_->GetRoomReJoinedEventHandler()->AddListener(
        api::room::RoomService::RoomReJoinedEventHandler::CreateEventListener(&ExpressToRoomPublisher::OnRoomRejoined,
                                                                              weakSelf),
        std::string());
}

// The new state itself is ignored: going to the background and coming back both lead to the same
// re-evaluation of the self member. The task holds a strong pointer, so the object cannot be
// destroyed between queuing and running, though the last reference may then be dropped on the
// dispatcher.
void ExpressToRoomPublisher::OnAppIsBackgroundedStateChanged(bool) {
    const auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch([self] { self->UpdateSelfMemberAndSubscribeIfAllowed(); },
                                           __PRETTY_FUNCTION__);
}

// Only stops the current publisher, with the re-join reason; no new publisher is started in this
// method. The thread is noted before dispatching, since inside the task the current thread would
// be the dispatcher's.
void ExpressToRoomPublisher::OnRoomRejoined() {
    const auto self = shared_from_this();
    // The re-join is handled on the room service's thread.
    NoteRoomServiceThread();
    dispatcher_->GetDispatcher()->Dispatch(
        [self] {
            // Read inside the task, so the publisher stopped is the one current when the task
            // runs, not the one at the time of the event. With none there is nothing to stop.
            const auto publisher = self->currentPublisher_.Load();
            if (!publisher) {
                return;
            }
            TAVRIN_LOG(self->logger_, Info)
                << *self << ": Room has been rejoined. Attempting to restart publisher. Stopping current publisher "
                << "using reason [" << kRoomRejoinedReason << "]";
            publisher->Stop(kRoomRejoinedReason);
        },
        __PRETTY_FUNCTION__);
}

void ExpressToRoomPublisher::Print(std::ostream* stream) const {
    // Loaded once, so the null test and GetStreamId work on the same publisher even if another
    // thread replaces it meanwhile. The room below is handled likewise, and either one missing
    // prints as N/A.
    const auto publisher = currentPublisher_.Load();
    *stream << "ExpressToRoomPublisher[CurrentPublisher=" << (publisher ? publisher->GetStreamId() : "N/A")
            << ", RoomId=";
    const auto room = roomService_->GetObservableActiveRoom()->GetValue();
    *stream << (room ? room->GetRoomId() : "N/A") << "]";
}

// Keeps only the latest caller's thread id, so it must be called from the room service's thread
// alone. A call from elsewhere would make OnRoomServiceThread wrong, and with it the decision
// whether to block on an answer.
void ExpressToRoomPublisher::NoteRoomServiceThread() {
    roomServiceThread_.store(std::this_thread::get_id());
}

bool ExpressToRoomPublisher::OnRoomServiceThread() const {
    return roomServiceThread_.load() == std::this_thread::get_id();
}

// Runs the final clean-up on the dispatcher and holds the object until that has finished or been
// given up. The task captures a raw this, because shared_from_this no longer works during
// destruction; returning while the task runs would leave it with a dead object.
ExpressToRoomPublisher::~ExpressToRoomPublisher() {
    // The clean-up either runs whole or, when the dispatcher has not reached it in time, not at all: once
    // given up it must not find this object gone.
    struct CleanUp {
        std::mutex mutex;
        // The mutex guards both flags, and at most one of them becomes true: the task sets started
        // only if not abandoned, and the destructor sets abandoned only if not started.
        bool started = false;
        bool abandoned = false;
    };
    // Shared with the task, so that a task reached long after the destructor has returned can
    // still read abandoned and leave without touching this.
    const auto cleanUp = std::make_shared<CleanUp>();
    // Dropped on the room service's own thread, the commit's answer could only come once this returns.
    const bool waitForAnswer = !OnRoomServiceThread();
    // Destructors are noexcept by default, so an exception escaping from the dispatch or the waits
    // would terminate the process; it is logged instead.
    try {
        auto done = dispatcher_->Dispatch<void>(
            [this, cleanUp, waitForAnswer] {
                {
                    // The lock covers only the flags and is released before the commit. Otherwise
                    // the destructor, after its timeout, would block on the mutex until the whole
                    // clean-up was over.
                    std::lock_guard<std::mutex> lock(cleanUp->mutex);
                    if (cleanUp->abandoned) {
                        return;
                    }
                    cleanUp->started = true;
                }
                CommitFinalSelfMember(waitForAnswer);
            },
            __PRETTY_FUNCTION__);
        // This timeout bounds the wait for the dispatcher. If the task starts at nine tenths of it
        // and its commit then goes unanswered, the destructor takes about 1.9 timeouts, plus the
        // time of the other steps.
        if (done->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kSynchronousAnswerTimeout)) !=
            threading::FutureStatus::Ready) {
            bool started = false;
            {
                // Reading started and setting abandoned under one lock settles the race: a task
                // that slips in just after the timeout is either seen as started and waited for,
                // or finds itself abandoned.
                std::lock_guard<std::mutex> lock(cleanUp->mutex);
                started = cleanUp->started;
                cleanUp->abandoned = !started;
            }
            if (started) {
                // Under way: its own wait for the commit is bounded.
                done->Wait();
            } else {
                TAVRIN_LOG(logger_, Warn) << "ExpressToRoomPublisher: final clean-up not reached by the dispatcher "
                                          << "within " << kSynchronousAnswerTimeout.count() << " ms, given up";
            }
        }
    } catch (const std::exception& e) {
        TAVRIN_LOG(logger_, Error) << "ExpressToRoomPublisher: final clean-up failed: " << e.what();
    }
    // Reached only when the clean-up has ended or can no longer begin, so the dispatcher's task
    // does not touch these members at the same time. After an abandoned clean-up, this is where
    // similarStreamsSubscription_ is released; otherwise a second reset does nothing.
    roomRejoinedSubscription_.reset();
    appBackgroundedSubscription_.reset();
    similarStreamsSubscription_.reset();
    wildcardTokenSubscription_.reset();
    publisherUpdateSubscription_.reset();
}

// Called from the destructor's task while the destructor waits, so this stays valid here, but not
// in the callbacks, which may come later. The similar streams subscription and the token generator
// are stopped even when the publisher is to be left alone.
void ExpressToRoomPublisher::CommitFinalSelfMember(bool waitForAnswer) {
    similarStreamsSubscription_.reset();
    if (wildcardTokenGenerator_) {
        wildcardTokenGenerator_->Stop();
    }
    const auto publisher = currentPublisher_.Load();
    // A publisher that does not stop on destruction keeps running, and the self member is then
    // left unchanged too.
    if (!publisher || !publisher->StopsOnDestruction()) {
        TAVRIN_LOG(logger_, Debug) << *this << ": Is destroying. Either have no publisher [" << (publisher != nullptr)
                                   << "], or current publisher should not be stopped when "
                                   << "destroying.";
        return;
    }
    TAVRIN_LOG(logger_, Debug) << *this << ": Is destroying. Will stop publisher and commit final self member update";
    // The reason is recorded and the publisher stopped before SetupSelfMember, so the values
    // committed are taken after the stop, not while the stream still counts as current.
    state_.stoppedReason = std::string(kDestroyedReason);
    publisher->Stop(kDestroyedReason);
    const SelfMemberValues values = SetupSelfMember();

    struct Outcome {
        std::mutex mutex;
        std::condition_variable condition;
        // Means answered, not succeeded: a failed commit sets it as well, so the waiting thread is
        // released either way.
        bool done = false;
        // Kept until the answer: a retry after a conflict still goes out once this object is gone.
        std::unique_ptr<disposable::IDisposable> commit;
    };
    const auto outcome = std::make_shared<Outcome>();
    const auto logger = logger_;
    const auto self = roomService_->GetSelf();
    // Rendered to text now, since the answer may arrive after this object is gone; for the same
    // reason the lambdas below capture copies and no this.
    const std::string printed = [this] {
        std::ostringstream text;
        text << *this;
        return text.str();
    }();
    // Applied and committed where the room events are handled, so that none replaces the withdrawal before
    // the commit takes the member's state; a retry re-applies it to the reverted member the same way.
    const auto disposables = disposableFactory_;
    auto commitFinal = [outcome, logger, printed, self, values, disposables] {
        values.ApplyTo(self.get());
        auto commit = api::room::MemberUpdateWithRetry::CommitChanges(
            disposables, self,
            [outcome, logger, printed](const tavrin::common::RequestStatus& status, const std::string& message) {
                if (status != tavrin::common::RequestStatus::kOk) {
                    TAVRIN_LOG(logger, Warn)
                        << printed << ": Failed to commit final self member update with status ["
                        << api::common::RequestStatusHelper::ToString(status) << "], and message [" << message << "]";
                }
                // Takes the commit handle out under the lock but destroys it at the end of the
                // callback, after the waiter is notified and with the mutex free. Emptying
                // outcome->commit also ends any cycle in which the handle keeps this callback, and
                // the callback keeps outcome.
                std::unique_ptr<disposable::IDisposable> done;
                {
                    std::lock_guard<std::mutex> lock(outcome->mutex);
                    outcome->done = true;
                    done.swap(outcome->commit);
                }
                outcome->condition.notify_all();
            },
            [self, values](const std::function<void()>& retry) {
                values.ApplyTo(self.get());
                retry();
            });
        // The answer can come before CommitChanges has returned. Then done is already true and the
        // callback has found no handle to take, so storing it now would leave it there
        // uncollected; it is dropped with the local variable instead.
        std::lock_guard<std::mutex> lock(outcome->mutex);
        if (!outcome->done) {
            outcome->commit = std::move(commit);
        }
    };
    // A false result is taken to mean that commitFinal was not run, so it runs on the current
    // thread and the withdrawal is still sent.
    if (!unwrappedRoomService_->TryRunOnServiceThread(commitFinal)) {
        commitFinal();
    }
    // Two threads could block the answer: the one in the destructor, which waitForAnswer stands
    // for, and the one running this method. If either is the room service's, waiting would only
    // use up the timeout.
    if (!waitForAnswer || OnRoomServiceThread()) {
        TAVRIN_LOG(logger_, Debug) << *this << ": Destroyed on the room service's thread, not waiting for the "
                                   << "answer to the final self member update";
        return;
    }
    std::unique_lock<std::mutex> lock(outcome->mutex);
    // The predicate covers an answer that came before the wait began, as well as spurious
    // wake-ups. Running out of time is only logged; the commit is not cancelled here.
    if (!outcome->condition.wait_for(lock, kSynchronousAnswerTimeout, [&outcome] { return outcome->done; })) {
        TAVRIN_LOG(logger_, Warn) << *this << ": Final self member update not answered within "
                                  << kSynchronousAnswerTimeout.count() << " ms";
    }
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
