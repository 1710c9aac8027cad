/*
 * Announces the publisher's stream in the room by writing it, with a role and optionally a screen
 * name, into the self member and committing that member. An update first passes the gate in
 * CanUpdateSelfMemberNow, then SetupSelfMember works out the values, and subscribing to the
 * observable from UpdateSelfMember applies and commits them. state_ remembers the announced stream
 * and the placeholder and role it displaced, so a later run without a publisher can put them back.
 * That bookkeeping belongs to the publisher's thread, while the commit moves to the room service's
 * thread when that thread accepts work.
 */
#include "Api/Authentication/AdminApi.h"
#include "Api/Express/ConditionalPublisherPlaceholderStreamUri.h"
#include "Api/Express/ExpressPublisher.h"
#include "Api/Express/ExpressToRoomPublisher.h"
#include "Api/Express/KovraStreamUri.h"
#include "Api/Express/PublishToRoomOptions.h"
#include "Api/Protocol/MemberData.h"
#include "Api/Room/Member.h"
#include "Api/Room/MemberUpdateWithRetry.h"
#include "Api/Room/RoomService.h"
#include "Sdk/Api/Common/RequestStatusHelper.h"
#include "Sdk/Kovra/MediaStreamTrack.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Room.h"
#include "Sdk/Room/RoomType.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/Logger.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/Checks.h"

#include <algorithm>
#include <mutex>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

namespace {

// Reduces a track list to one state: a single enabled track is enough for TrackEnabled. Null
// entries are skipped, and an empty list gives TrackDisabled.
tavrin::room::TrackState RoomPublisherTrackState(
    const std::vector<std::shared_ptr<tavrin::kovra::MediaStreamTrack>>& tracks) {
    const bool enabled =
        std::any_of(tracks.begin(), tracks.end(), [](const auto& track) { return track && track->IsEnabled(); });
    return enabled ? tavrin::room::TrackState::TrackEnabled : tavrin::room::TrackState::TrackDisabled;
}

}  // namespace

// Blocks the caller while the publisher's thread looks up the id, for at most
// kSynchronousAnswerTimeout. An empty string means either that there is no current publisher or
// that the answer came too late. The task holds a strong reference, so it can still finish after
// the caller has given up.
std::string ExpressToRoomPublisher::GetStreamId() const {
    const auto self = shared_from_this();
    auto future = dispatcher_->Dispatch<std::string>(
        [self]() -> std::string {
            const auto publisher = self->currentPublisher_.Load();
            if (publisher) {
                return publisher->GetStreamId();
            }
            TAVRIN_DEBUG_ASSERT(false, "Invoking GetStreamId without a valid publisher");
            return std::string();
        },
        "virtual std::string tavrin::sdk::api::express::ExpressToRoomPublisher::GetStreamId() const");
    if (future->WaitFor(std::chrono::duration_cast<std::chrono::microseconds>(kSynchronousAnswerTimeout)) !=
        threading::FutureStatus::Ready) {
        TAVRIN_LOG(logger_, Warn) << "ExpressToRoomPublisher: GetStreamId not answered in time";
        return std::string();
    }
    return future->Get();
}

// Entry point for bringing the member up to date. It returns silently while a wait is pending, so
// whatever ends the wait has to call it again, as the wildcard token handler does.
void ExpressToRoomPublisher::UpdateSelfMemberAndSubscribeIfAllowed() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ExpressToRoomPublisher::UpdateSelfMemberAndSubscribeIfAllowed");
    if (!CanUpdateSelfMemberNow()) {
        return;
    }
    // Dropping the old subscription first disposes its pending commit before UpdateSelfMember
    // computes new values, so two updates from here do not overlap.
    publisherUpdateSubscription_.reset();
    // The subscription is stored in this object, so a strong capture in its callbacks would form a
    // cycle and keep the publisher alive.
    const std::weak_ptr<ExpressToRoomPublisher> weakSelf = shared_from_this();
    publisherUpdateSubscription_ = UpdateSelfMember()->Subscribe(
        observable::Subscriber<std::shared_ptr<tavrin::room::Member>, tavrin::common::RequestStatus>(
            [weakSelf](const std::shared_ptr<tavrin::room::Member>& member) {
                if (const auto self = weakSelf.lock()) {
                    TAVRIN_LOG(self->logger_, Debug) << *self << ": Successfully updated self member with state ["
                                                     << api::room::Member::GetCurrentState(member) << "]";
                }
            },
            [] {},
            [weakSelf](const tavrin::common::RequestStatus& status) {
                if (const auto self = weakSelf.lock()) {
                    TAVRIN_LOG(self->logger_, Warn) << *self << ": Failed to update self member with status ["
                                                    << api::common::RequestStatusHelper::ToString(status) << "]";
                }
            }));
}

bool ExpressToRoomPublisher::CanUpdateSelfMemberNow() const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ExpressToRoomPublisher::CanUpdateSelfMemberNow");
    return !WaitingForFirstDataPublished() && !WaitingForFirstWildcardTokensGenerated();
}

// Holds only if the options ask for the deferral; otherwise the first update need not wait for
// data.
bool ExpressToRoomPublisher::WaitingForFirstDataPublished() const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ExpressToRoomPublisher::WaitingForFirstDataPublished");
    return publishToRoomOptions_->MemberRoleUpdateDeferredUntilFirstDataPublished && !state_.firstDataPublished;
}

// True only when wildcard tokens are requested, the Admin API is available, the active room is a
// Channel and no tokens have arrived. Each other case returns false, so an update is not held back
// for tokens that would not be needed or could not be generated.
bool ExpressToRoomPublisher::WaitingForFirstWildcardTokensGenerated() const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ExpressToRoomPublisher::WaitingForFirstWildcardTokensGenerated");
    if (!IsAdminApiAvailable() || !publishToRoomOptions_->EnableWildcardTokens.value_or(false)) {
        return false;
    }
    // Without an active room the type is unknown, and the update goes ahead instead of waiting.
    const auto room = roomService_->GetObservableActiveRoom()->GetValue();
    if (!room) {
        return false;
    }
    return room->GetObservableType()->GetValue() == tavrin::room::RoomType::Channel && !state_.wildcardTokens;
}

bool ExpressToRoomPublisher::IsAdminApiAvailable() const {
    // Both levels are checked because the holder may be set while the API inside it is still null.
    return adminApi_ && *adminApi_ && (*adminApi_)->IsAvailable();
}

// Goes through the dispatcher because callers may be on another thread, such as the token
// generator's error callback, while the subscription is replaced on the publisher's thread.
void ExpressToRoomPublisher::ClearPublisherUpdateSubscription() {
    const auto self = shared_from_this();
    dispatcher_->GetDispatcher()->Dispatch([self] { self->publisherUpdateSubscription_.reset(); }, __PRETTY_FUNCTION__);
}

// The values are computed at once, on the calling thread, while the commit waits until someone
// subscribes. On success the subscriber gets the member and then completion; any status other than
// kOk arrives as an error.
ExpressToRoomPublisher::ObservablePointer<std::shared_ptr<tavrin::room::Member>>
ExpressToRoomPublisher::UpdateSelfMember() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ExpressToRoomPublisher::UpdateSelfMember");
    const SelfMemberValues values = SetupSelfMember();
    const auto member = roomService_->GetSelf();
    const std::weak_ptr<ExpressToRoomPublisher> weakSelf = shared_from_this();
    const auto disposables = disposableFactory_;
    const auto roomService = unwrappedRoomService_;
    using Value = std::shared_ptr<tavrin::room::Member>;
    return observableFactory_->CreateObservable<Value, tavrin::common::RequestStatus>(
        [weakSelf, member, values, disposables,
         roomService](const std::shared_ptr<observable::ISubscriber<Value, tavrin::common::RequestStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            // With the publisher gone nothing is applied or committed, and the subscriber gets a
            // disposable that does nothing and no event.
            if (!weakSelf.lock()) {
                return disposables->CreateAllDisposable([] {});
            }
            const tavrin::room::Member::CommitCallback answered =
                [weakSelf, subscriber, member](const tavrin::common::RequestStatus& status, const std::string&) {
                    if (const auto self = weakSelf.lock()) {
                        self->NoteRoomServiceThread();
                    }
                    if (status == tavrin::common::RequestStatus::kOk) {
                        subscriber->OnNext(member);
                        subscriber->OnCompleted();
                    } else {
                        subscriber->OnError(status);
                    }
                };
            // A retry sets the values up again on the room publisher's thread, then applies and commits them
            // on the room service's.
            const api::room::MemberUpdateWithRetry::RetryScheduler scheduler =
                [weakSelf, member, roomService](const std::function<void()>& retry) {
                    // If the publisher is gone the retry is dropped, which ends the chain without
                    // another commit.
                    const auto self = weakSelf.lock();
                    if (!self) {
                        return;
                    }
                    self->NoteRoomServiceThread();
                    self->dispatcher_->GetDispatcher()->Dispatch(
                        [self, member, roomService, retry] {
                            // Computed afresh because room events may have changed the member
                            // since the last attempt. If the announced stream is still listed, the
                            // result carries at most the screen name and ApplyTo leaves streams
                            // and role alone; if an event removed it, the stream is announced
                            // again.
                            const SelfMemberValues again = self->SetupSelfMember();
                            if (!roomService->TryRunOnServiceThread([member, again, retry] {
                                    again.ApplyTo(member.get());
                                    retry();
                                })) {
                                // No ApplyTo is needed on this path, since SetupSelfMember has
                                // already written the values to the member on this thread.
                                retry();
                            }
                        },
                        "auto tavrin::sdk::api::express::ExpressToRoomPublisher::UpdateSelfMember()::(anonymous "
                        "class)::operator()(const std::function<void ()> &) const");
                };
            // The values are applied and committed where the room events are handled, so that none replaces
            // them before the commit takes the member's state.
            struct Pending {
                std::mutex mutex;
                bool disposed = false;
                std::unique_ptr<disposable::IDisposable> commit;
            };
            const auto pending = std::make_shared<Pending>();
            auto start = [pending, member, values, disposables, answered, scheduler] {
                {
                    std::lock_guard<std::mutex> lock(pending->mutex);
                    // Disposal before the task got its turn cancels it entirely: the member is not
                    // touched and no commit is made.
                    if (pending->disposed) {
                        return;
                    }
                }
                values.ApplyTo(member.get());
                // Runs without the lock held. If the commit answered immediately and the
                // subscriber disposed in response, the disposable would otherwise lock the same
                // non-recursive mutex twice.
                auto commit = api::room::MemberUpdateWithRetry::CommitChanges(disposables, member, answered, scheduler);
                std::lock_guard<std::mutex> lock(pending->mutex);
                // If disposal happened during the commit, nobody would release a handle stored
                // now. It stays in the local variable instead and is destroyed on return, after
                // the lock, which was declared later, has been released.
                if (!pending->disposed) {
                    pending->commit.swap(commit);
                }
            };
            // When the service thread does not take the task, it runs right here so that the
            // update is not lost.
            if (!roomService->TryRunOnServiceThread(start)) {
                start();
            }
            return disposables->CreateAllDisposable([pending] {
                // The handle is moved out under the lock but destroyed after it is released, so
                // its destructor does not run with the mutex held.
                std::unique_ptr<disposable::IDisposable> commit;
                {
                    std::lock_guard<std::mutex> lock(pending->mutex);
                    pending->disposed = true;
                    commit.swap(pending->commit);
                }
            });
        });
}

// An unset field means "leave the member's value as it is", not "clear it". An empty streams
// vector is a set value and does clear the list.
void ExpressToRoomPublisher::SelfMemberValues::ApplyTo(tavrin::room::Member* member) const {
    if (screenName) {
        member->GetObservableScreenName()->SetValue(*screenName);
    }
    if (streams) {
        member->GetObservableStreams()->SetValue(*streams);
    }
    if (role) {
        member->GetObservableRole()->SetValue(*role);
    }
}

// Decides between three cases: withdraw the announced stream, keep an already listed one, or
// announce a new one. It changes state_ and the member immediately, and returns the same values so
// that they can be applied again just before the commit.
ExpressToRoomPublisher::SelfMemberValues ExpressToRoomPublisher::SetupSelfMember() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ExpressToRoomPublisher::SetupSelfMember");
    const auto member = roomService_->GetSelf();
    SelfMemberValues values;
    if (publishToRoomOptions_->ScreenName) {
        values.screenName = *publishToRoomOptions_->ScreenName;
        member->GetObservableScreenName()->SetValue(*values.screenName);
    }
    const auto stream = TryGetOrCreateStream();
    if (!stream) {
        // Nothing was announced, so there is nothing to withdraw and only the screen name may
        // change.
        if (!state_.lastAnnouncedStream) {
            return values;
        }
        auto streams = member->GetObservableStreams()->GetValue();
        RemoveStreamsMatchingUri(&streams, (*state_.lastAnnouncedStream)->GetStreamUri());
        // Undoes the announcement. For example, [A, own] with a saved placeholder P becomes [A, P]
        // and the saved role returns, while [own] with nothing saved becomes [] and the role falls
        // to Audience.
        if (state_.streamToRestore) {
            streams.push_back(*state_.streamToRestore);
        }
        // Clearing both makes a repeated call without a publisher take the early return above, so
        // the placeholder is not added twice.
        state_.lastAnnouncedStream = boost::none;
        state_.streamToRestore = boost::none;
        values.role = streams.empty() ? tavrin::room::MemberRole::Audience
                                      : state_.roleToRestore.value_or(tavrin::room::MemberRole::Audience);
        values.streams = std::move(streams);
        values.ApplyTo(member.get());
        return values;
    }
    // Without a media stream the states stay as they were created.
    if (currentMediaStream_) {
        // Done before the check for a new stream, so that enabling or disabling a track also
        // reaches a stream that is already listed.
        stream->first->GetObservableAudioState()->SetValue(
            RoomPublisherTrackState(currentMediaStream_->GetAudioTracks()));
        stream->first->GetObservableVideoState()->SetValue(
            RoomPublisherTrackState(currentMediaStream_->GetVideoTracks()));
    }
    // The stream is already in the member's list, so streams, role and the saved restore state
    // must stay as they are.
    if (!stream->second) {
        return values;
    }
    auto streams = member->GetObservableStreams()->GetValue();
    if (state_.lastAnnouncedStream) {
        // A changed URI, for instance after the stream id changed, would otherwise leave two own
        // entries: [A, old] has to become [A, new], not [A, old, new].
        RemoveStreamsMatchingUri(&streams, (*state_.lastAnnouncedStream)->GetStreamUri());
    }
    const auto room = roomService_->GetObservableActiveRoom()->GetValue();
    if (!room) {
        TAVRIN_DEBUG_ASSERT(false, *this << ": Currently not in a room, cannot look for placeholder stream");
    } else {
        const std::string placeholder = ConditionalPublisherPlaceholderStreamUri(room->GetRoomId()).ToUri().GetText();
        boost::optional<std::shared_ptr<tavrin::room::Stream>> found;
        for (const auto& candidate : streams) {
            if (candidate && candidate->GetStreamUri() == placeholder) {
                // Kept before the removal below erases it. If several entries match, the last one
                // is saved.
                found = candidate;
            }
        }
        RemoveStreamsMatchingUri(&streams, placeholder);
        // On a later announcement the placeholder is usually gone already, and then the one saved
        // earlier must not be overwritten with nothing.
        if (found) {
            state_.streamToRestore = found;
        }
    }
    state_.lastAnnouncedStream = stream->first;
    // Has to be read before ApplyTo below replaces the member's role.
    state_.roleToRestore = member->GetObservableRole()->GetValue();
    streams.push_back(stream->first);
    values.streams = std::move(streams);
    values.role = publishToRoomOptions_->MemberRole.value_or(tavrin::room::MemberRole::Presenter);
    values.ApplyTo(member.get());
    return values;
}

// Yields none when there is no publisher or it has stopped, which SetupSelfMember treats as a
// request to withdraw. Otherwise the flag in the pair is true for a stream just created and not
// yet in the member's list, and false for one found there.
boost::optional<std::pair<std::shared_ptr<tavrin::room::Stream>, bool>> ExpressToRoomPublisher::TryGetOrCreateStream() {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "ExpressToRoomPublisher::TryGetOrCreateStream");
    const auto publisher = currentPublisher_.Load();
    if (!publisher || state_.stoppedReason) {
        TAVRIN_LOG(logger_, Debug) << *this << ": Returning none for current streams. Has publisher ["
                                   << (publisher != nullptr) << "], stopped reason ["
                                   << state_.stoppedReason.value_or("N/A") << "]";
        return boost::none;
    }
    KovraStreamUri::Parameters parameters;
    // The tokens become URI parameters, so viewers reading the member's stream get them along with
    // the stream id.
    if (state_.wildcardTokens) {
        parameters.insert(state_.wildcardTokens->begin(), state_.wildcardTokens->end());
    }
    const KovraStreamUri uri(publisher->GetStreamId(), std::move(parameters));
    for (const auto& stream : roomService_->GetSelf()->GetObservableStreams()->GetValue()) {
        if (!stream) {
            continue;
        }
        const auto parsed = KovraStreamUri::TryParse(stream->GetStreamUri());
        // Compares parsed URIs, not text. Entries that do not parse as a Kovra URI cannot be this
        // publisher's stream and are passed over.
        if (parsed && *parsed == uri) {
            return std::make_pair(stream, false);
        }
    }
    return std::make_pair(
        roomService_->CreateStream(uri.ToUri().GetText(),
                                   publishToRoomOptions_->StreamType.value_or(tavrin::room::StreamType::User),
                                   tavrin::room::TrackState::TrackEnabled, tavrin::room::TrackState::TrackEnabled),
        true);
}

// Erases each entry whose URI text equals the given one and keeps the order of the rest. Null
// entries are kept. Callers pass a copy of the member's list, so nothing is visible until it is
// written back.
void ExpressToRoomPublisher::RemoveStreamsMatchingUri(std::vector<std::shared_ptr<tavrin::room::Stream>>* streams,
                                                      const std::string& uri) const {
    streams->erase(std::remove_if(streams->begin(), streams->end(),
                                  [&uri](const std::shared_ptr<tavrin::room::Stream>& stream) {
                                      return stream && stream->GetStreamUri() == uri;
                                  }),
                   streams->end());
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
