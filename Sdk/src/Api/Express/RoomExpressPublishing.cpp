/*
 * Publishes into a room for a caller and answers through a callback with a status and, on success,
 * the publisher. Each request is checked first, then runs as a chain of observables: choose or
 * create the room, join it, and build an ExpressToRoomPublisher on a dispatcher of its own. A
 * remote publication branches off once the room is chosen and skips the join. The job that comes
 * with the wrapped callback holds the chain's subscription. The steps refer to RoomExpress weakly,
 * so a pending publication yields no publisher when that object is gone.
 */
#include "Api/Express/RoomExpress.h"

#include "Api/Authentication/AdminApi.h"
#include "Api/Express/ExpressObservables.h"
#include "Api/Express/ExpressToRoomPublisher.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Kovra/ISdkContext.h"
#include "Sdk/Room/Room.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"
#include "Common/Threading/IDispatcherFactory.h"

#include <chrono>
#include <tuple>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// Leaves the room service out of the answer and otherwise behaves as the full form below. A caller
// that needs the service has to pass a PublishCallback instead.
void RoomExpress::PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options,
                                const ShortPublishCallback& callback) {
    // Naming PublishCallback explicitly selects the overload that takes the room service; a bare
    // lambda would leave the choice to overload resolution among several callback types.
    PublishToRoom(
        options,
        PublishCallback([callback](const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>&,
                                   const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher) {
            callback(status, publisher);
        }));
}

namespace {

// 300000 ms is five minutes; both publishing forms pass the same interval.
constexpr std::chrono::milliseconds kRoomExpressWildcardTokenInterval{300000};
constexpr size_t kRoomExpressPublisherDispatcherCapacity = 32;
// Appended to the room id to name the dispatcher: room "r1" gives "r1-ExpressPublisher", and the
// preview form gives "r1-ExpressPublisherWithPreview".
constexpr const char* kRoomExpressPublisherSuffix = "-ExpressPublisher";
constexpr const char* kRoomExpressPublisherWithPreviewSuffix = "-ExpressPublisherWithPreview";

// Every publication gets a dispatcher, and a thread, of its own.
std::shared_ptr<ExpressToRoomPublisher::Dispatcher> RoomExpressPublisherDispatcher(
    const std::shared_ptr<const threading::IDispatcherFactory>& factory, const std::string& name) {
    // Built from the inside out: the producer-consumer dispatcher with its fixed capacity first,
    // then the thread-safety wrapper, and the waitable one outermost, since that is the type the
    // publisher takes.
    return factory->CreateWaitableDispatcher(factory->EnsureThreadSafety(factory->CreateProducerConsumerBasedDispatcher(
        kRoomExpressPublisherDispatcherCapacity, name, threading::ProducerConsumerOverflowPolicy::Fail, false)));
}

}  // namespace

// Takes the options through the checks, the room choice and then one of two paths.
// PublishRemoteOptions wins when both kinds are set and answers with a null room service;
// PublishOptions alone joins the room and answers with the service that joined. Malformed options
// are answered with kBadRequest before a room is looked up.
void RoomExpress::PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& publicOptions,
                                const PublishCallback& callback) {
    using Result =
        std::pair<std::shared_ptr<tavrin::room::RoomService>, std::shared_ptr<tavrin::express::ExpressPublisher>>;
    // shared_from_this needs a RoomExpress that is already owned by a shared_ptr. The weak copy
    // keeps the chain from extending the object's life while it waits.
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    auto envelope = CreateEnvelope(callback);
    const std::shared_ptr<Job> job = std::move(envelope.first);
    const PublishCallback wrapped = std::move(envelope.second);

    // A null pointer also fails this cast, so missing options and options of a foreign type get
    // the same answer.
    const auto options = std::dynamic_pointer_cast<const PublishToRoomOptions>(publicOptions);
    if (!options) {
        TAVRIN_DEBUG_ASSERT(false, "Publish to Room options are of wrong type");
        wrapped(RequestStatus::kBadRequest, nullptr, nullptr);
        return;
    }
    // Either one will do. With both set, CreateOrGetRoomToPublishTo turns to RoomOptions before
    // RoomId if no room is active.
    if (!options->RoomOptions && !options->RoomId) {
        TAVRIN_DEBUG_ASSERT(false, "Publish to Room options need to contain room options or a roomId");
        wrapped(RequestStatus::kBadRequest, nullptr, nullptr);
        return;
    }
    if (!options->PublishOptions && !options->PublishRemoteOptions) {
        TAVRIN_DEBUG_ASSERT(false, "Publish to Room options need to either contain publish or publish remote options");
        wrapped(RequestStatus::kBadRequest, nullptr, nullptr);
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "PublishToRoom: [" << *options << "]";

    const auto factory = observableFactory_;
    const auto chain =
        CreateOrGetRoomToPublishTo(options->RoomOptions, options->RoomId, boost::none)
            ->FlatMapLatest<Result>([weakSelf, factory, options,
                                     callback](const RoomPointer& room) -> ObservablePointer<Result> {
                // Locked here and again in the nested step, because the object may go away between
                // the two. The empty observable carries no value and the completion handler does
                // nothing, so the callback isn't invoked from here.
                const auto self = weakSelf.lock();
                if (!self) {
                    return ExpressObservables::Empty<Result>(*factory);
                }
                // Tested before the local path, in the same order as in GetPublishToRoomTags, so
                // the tags and the path agree when both kinds of options are set.
                if (options->PublishRemoteOptions) {
                    return self->PublishRemote(room, options)
                        ->Map<Result>([](const std::shared_ptr<tavrin::express::ExpressPublisher>& p) {
                            return Result(nullptr, p);
                        });
                }
                // The publisher is built on the joined room service, so the join has to finish
                // first. A failed join skips the inner step and ends at the error handler with its
                // own status.
                return self->JoinRoomForPublishing(room)->FlatMapLatest<Result>(
                    [weakSelf, factory, options, callback,
                     room](const std::shared_ptr<tavrin::room::RoomService>& roomService) -> ObservablePointer<Result> {
                        const auto self = weakSelf.lock();
                        if (!self) {
                            return ExpressObservables::Empty<Result>(*factory);
                        }
                        // The room the join entered; the chosen one should the service have
                        // left it meanwhile.
                        RoomPointer active = roomService->GetObservableActiveRoom()->GetValue();
                        if (!active) {
                            active = room;
                        }
                        const auto tags = self->GetPublishToRoomTags(options, active);
                        const auto dispatcher = RoomExpressPublisherDispatcher(
                            self->dispatcherFactory_, active->GetRoomId() + kRoomExpressPublisherSuffix);
                        // The publisher gets the caller's original callback; the wrapped one is
                        // used by the subscription and the early refusals.
                        return ExpressToRoomPublisher::CreateExpressToRoomPublisher(
                                   kRoomExpressWildcardTokenInterval, self->sdkContext_->GetAdminApi(), roomService,
                                   self, callback, dispatcher, options, tags, self->disposableFactory_,
                                   self->observableFactory_, self->sdkToCommonObservableAdapterFactory_,
                                   self->streamSelectorUtilities_, self->wildcardTokenGeneratorFactory_,
                                   self->appPermissions_, self->applicationStatusChangeNotifier_,
                                   self->observablePropertyFactory_, self->logger_)
                            ->Map<Result>([roomService](const std::shared_ptr<tavrin::express::ExpressPublisher>& p) {
                                return Result(roomService, p);
                            });
                    });
            });
    // The three handlers are for a value, completion and an error. A value is dropped once
    // RoomExpress is gone, whereas an error is forwarded without that check.
    job->SetDisposable(chain->Subscribe(observable::Subscriber<Result, RequestStatus>(
        [weakSelf, wrapped](const Result& result) {
            if (weakSelf.lock()) {
                wrapped(RequestStatus::kOk, result.first, result.second);
            }
        },
        [] {}, [wrapped](const RequestStatus& status) { wrapped(status, nullptr, nullptr); })));
}

// Drops the room service like the short form without preview, but keeps the renderer, which comes
// last in the answer.
void RoomExpress::PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& options,
                                const ShortPublishWithPreviewCallback& callback) {
    PublishToRoom(options,
                  PublishWithPreviewCallback(
                      [callback](const RequestStatus& status, const std::shared_ptr<tavrin::room::RoomService>&,
                                 const std::shared_ptr<tavrin::express::ExpressPublisher>& publisher,
                                 const std::shared_ptr<tavrin::kovra::Renderer>& renderer) {
                          callback(status, publisher, renderer);
                      }));
}

// Works like the form without preview but has no remote path: options with RoomId "r1" and only
// PublishRemoteOptions pass the room check, fail the next one and are answered with kBadRequest.
// The room is joined before a publisher is created, and the answer carries the renderer as a
// fourth value.
void RoomExpress::PublishToRoom(const std::shared_ptr<const tavrin::express::PublishToRoomOptions>& publicOptions,
                                const PublishWithPreviewCallback& callback) {
    using Result =
        std::tuple<std::shared_ptr<tavrin::room::RoomService>, std::shared_ptr<tavrin::express::ExpressPublisher>,
                   std::shared_ptr<tavrin::kovra::Renderer>>;
    const std::weak_ptr<RoomExpress> weakSelf = shared_from_this();
    auto envelope = CreateEnvelope(callback);
    const std::shared_ptr<Job> job = std::move(envelope.first);
    const PublishWithPreviewCallback wrapped = std::move(envelope.second);

    const auto options = std::dynamic_pointer_cast<const PublishToRoomOptions>(publicOptions);
    if (!options) {
        TAVRIN_DEBUG_ASSERT(false, "Publish to Room options are of wrong type");
        wrapped(RequestStatus::kBadRequest, nullptr, nullptr, nullptr);
        return;
    }
    if (!options->RoomOptions && !options->RoomId) {
        TAVRIN_DEBUG_ASSERT(false, "Publish to Room options need to contain room options or a roomId");
        wrapped(RequestStatus::kBadRequest, nullptr, nullptr, nullptr);
        return;
    }
    if (!options->PublishOptions) {
        TAVRIN_DEBUG_ASSERT(false, "Publish to Room options need to contain publish options");
        wrapped(RequestStatus::kBadRequest, nullptr, nullptr, nullptr);
        return;
    }
    TAVRIN_LOG(logger_, Debug) << "PublishToRoom (with preview): [" << *options << "]";

    const auto factory = observableFactory_;
    const auto chain =
        CreateOrGetRoomToPublishTo(options->RoomOptions, options->RoomId, boost::none)
            ->FlatMapLatest<Result>([weakSelf, factory, options,
                                     callback](const RoomPointer& room) -> ObservablePointer<Result> {
                const auto self = weakSelf.lock();
                if (!self) {
                    return ExpressObservables::Empty<Result>(*factory);
                }
                return self->JoinRoomForPublishing(room)->FlatMapLatest<Result>(
                    [weakSelf, factory, options, callback,
                     room](const std::shared_ptr<tavrin::room::RoomService>& roomService) -> ObservablePointer<Result> {
                        const auto self = weakSelf.lock();
                        if (!self) {
                            return ExpressObservables::Empty<Result>(*factory);
                        }
                        // This form names the dispatcher and the tags after the room that was chosen.
                        const auto tags = self->GetPublishToRoomTags(options, room);
                        const auto dispatcher = RoomExpressPublisherDispatcher(
                            self->dispatcherFactory_, room->GetRoomId() + kRoomExpressPublisherWithPreviewSuffix);
                        // Passing a PublishWithPreviewCallback makes this call yield a publisher
                        // and renderer pair, which is why the mapping below differs from the other
                        // form.
                        return ExpressToRoomPublisher::CreateExpressToRoomPublisher(
                                   kRoomExpressWildcardTokenInterval, self->sdkContext_->GetAdminApi(), roomService,
                                   self, callback, dispatcher, options, tags, self->disposableFactory_,
                                   self->observableFactory_, self->sdkToCommonObservableAdapterFactory_,
                                   self->streamSelectorUtilities_, self->wildcardTokenGeneratorFactory_,
                                   self->appPermissions_, self->applicationStatusChangeNotifier_,
                                   self->observablePropertyFactory_, self->logger_)
                            ->Map<Result>([roomService](const ExpressToRoomPublisher::PublisherAndRenderer& pair) {
                                return Result(roomService, pair.first, pair.second);
                            });
                    });
            });
    job->SetDisposable(chain->Subscribe(observable::Subscriber<Result, RequestStatus>(
        [weakSelf, wrapped](const Result& result) {
            if (weakSelf.lock()) {
                wrapped(RequestStatus::kOk, std::get<0>(result), std::get<1>(result), std::get<2>(result));
            }
        },
        [] {}, [wrapped](const RequestStatus& status) { wrapped(status, nullptr, nullptr, nullptr); })));
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
