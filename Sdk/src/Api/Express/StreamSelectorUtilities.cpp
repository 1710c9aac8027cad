/*
 * Answers stream-selection questions about a room by composing observables. A room's member lists
 * lead to the members' current Kovra streams, and the high-availability query narrows that list by
 * owner, activity and priority. The inner observables mostly carry a signal that something
 * changed: the steps after them read the members' and streams' state afresh, and a final filter
 * drops lists equal to the one before. The presenter query is different, as it first looks at the
 * current state during the call and watches for later streams only when that finds nothing.
 */
#include "Api/Express/StreamSelectorUtilities.h"

#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/IRoomMemberMonitor.h"
#include "Api/Express/MemberHelper.h"
#include "Api/Express/MemberStream.h"
#include "Api/Express/RoomModelExtensionsFactory.h"
#include "Api/Express/StreamHelper.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/Subscriber.h"
#include "Common/System/AtomicOptional.h"
#include "Common/System/KeyEquals.h"

#include <atomic>
#include <string>
#include <unordered_set>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {
namespace {

using StreamSelectorUtilitiesStatus = tavrin::common::RequestStatus;

// Each subscription gets its own delivery of the captured copy, followed by completion, before
// Subscribe returns. Nothing is left to cancel by then, hence the null disposable.
template <typename T>
std::shared_ptr<observable::IObservable<T, StreamSelectorUtilitiesStatus>> StreamSelectorUtilitiesJust(
    const observable::ObservableFactory& factory, const T& value) {
    return factory.CreateObservable<T, StreamSelectorUtilitiesStatus>(
        [value](const std::shared_ptr<observable::ISubscriber<T, StreamSelectorUtilitiesStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            subscriber->OnNext(value);
            subscriber->OnCompleted();
            return std::make_unique<disposable::NullDisposable>();
        });
}

template <typename T>
std::shared_ptr<observable::IObservable<T, StreamSelectorUtilitiesStatus>> StreamSelectorUtilitiesMerge(
    const observable::ObservableFactory& factory,
    const std::vector<std::shared_ptr<observable::IObservable<T, StreamSelectorUtilitiesStatus>>>& sources) {
    const auto& utilities = factory.GetUtilities();
    return std::make_shared<observable::MergeObservable<T, StreamSelectorUtilitiesStatus>>(
        sources, utilities, utilities->GetDisposableFactory());
}

// Order counts: [A, B] and [B, A] are different lists, so a mere reordering is passed on as a
// change. The size check comes first because the loop indexes both lists by the length of the
// first.
bool StreamSelectorUtilitiesSameLists(const StreamSelectorUtilities::MemberStreams& a,
                                      const StreamSelectorUtilities::MemberStreams& b) {
    if (a.size() != b.size()) {
        return false;
    }
    const system::SharedPointerEquals<IMemberStream> equals;
    for (size_t index = 0; index < a.size(); ++index) {
        if (!equals(a[index], b[index])) {
            return false;
        }
    }
    return true;
}

// Passes the first list and then each list that differs from the one before; every subscription keeps its
// own last list.
std::shared_ptr<StreamSelectorUtilities::MemberStreamsObservable> StreamSelectorUtilitiesChangedListsOnly(
    const observable::ObservableFactory& factory,
    const std::shared_ptr<StreamSelectorUtilities::MemberStreamsObservable>& source) {
    using MemberStreams = StreamSelectorUtilities::MemberStreams;
    return factory.CreateObservable<MemberStreams, StreamSelectorUtilitiesStatus>(
        [source](
            const std::shared_ptr<observable::ISubscriber<MemberStreams, StreamSelectorUtilitiesStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            // Created inside the subscribe function, so that two subscribers don't suppress each
            // other's lists. The callback shares ownership because it outlives this function.
            const auto last = std::make_shared<system::AtomicOptional<MemberStreams>>();
            return source->Subscribe(observable::Subscriber<MemberStreams, StreamSelectorUtilitiesStatus>(
                [subscriber, last](const MemberStreams& list) {
                    // The new list is stored before the comparison, whether or not it is passed
                    // on. The lists [A], [A], [A, B] come out as [A], [A, B]; a first list is
                    // passed even when it is empty, since there is no previous one.
                    const auto previous = last->Exchange(list);
                    if (!previous || !StreamSelectorUtilitiesSameLists(*previous, list)) {
                        subscriber->OnNext(list);
                    }
                },
                [subscriber] { subscriber->OnCompleted(); },
                [subscriber](const StreamSelectorUtilitiesStatus& error) { subscriber->OnError(error); }));
        });
}

// The value once at subscription, then again for every later emission of any source. The sources are hot
// properties that each deliver their current value while being subscribed: passed on one by one, those
// would make every consumer re-evaluate the value once per source, quadratic work in a large room on the
// thread that changes it. They are taken as one, which the consumers' changed-lists-only filters could
// not tell apart.
template <typename T, typename S>
std::shared_ptr<observable::IObservable<T, StreamSelectorUtilitiesStatus>> StreamSelectorUtilitiesValueOnEveryChange(
    const observable::ObservableFactory& factory, const T& value,
    const std::vector<std::shared_ptr<observable::IObservable<S, StreamSelectorUtilitiesStatus>>>& sources) {
    // Without sources there is nothing to wait for, yet the value must still arrive: an empty room
    // has to yield its empty list rather than silence.
    if (sources.empty()) {
        return StreamSelectorUtilitiesJust(factory, value);
    }
    const auto merged = StreamSelectorUtilitiesMerge(factory, sources);
    return factory.CreateObservable<T, StreamSelectorUtilitiesStatus>(
        [merged, value](const std::shared_ptr<observable::ISubscriber<T, StreamSelectorUtilitiesStatus>>& subscriber)
            -> std::unique_ptr<disposable::IDisposable> {
            // Shared with the callback, which goes on reading it after this function has returned.
            const auto subscribing = std::make_shared<std::atomic<bool>>(true);
            auto subscription = merged->Subscribe(observable::Subscriber<S, StreamSelectorUtilitiesStatus>(
                [subscriber, value, subscribing](const S&) {
                    // Drops what arrives while Subscribe is still running. With three sources that
                    // each deliver a current value, the subscriber sees one value instead of four.
                    if (!subscribing->load(std::memory_order_acquire)) {
                        subscriber->OnNext(value);
                    }
                },
                [subscriber] { subscriber->OnCompleted(); },
                [subscriber](const StreamSelectorUtilitiesStatus& error) { subscriber->OnError(error); }));
            // The flag falls before the value is sent. In the reverse order, a change between the
            // two steps would be dropped with no later value to make up for it. A change dropped
            // just before the store is covered by the value sent next, because consumers read the
            // current state when it arrives.
            subscribing->store(false, std::memory_order_release);
            subscriber->OnNext(value);
            return subscription;
        });
}

// The row is the priority of the member asking, and its entries are the owner priorities to try,
// from left to right. Each row starts with its own index: row 1 tries 1, then 0, then 2.
constexpr int kStreamSelectorUtilitiesPriorityOrder[3][3] = {{0, 1, 2}, {1, 0, 2}, {2, 0, 1}};

}  // namespace

// Takes a snapshot and subscribes to nothing. The kind and activity checks run on the plain
// stream, so a wrapper is created only for a stream that the filter may have to judge. The search
// stops at the first acceptance, so members early in the list win over later ones.
boost::optional<StreamSelectorUtilities::MemberStreamPointer>
StreamSelectorUtilities::GetFirstActiveAndCurrentlyRunningPresenterKovraStream(const RoomMembers& members,
                                                                               const StreamFilter& filter) const {
    for (const auto& member : members) {
        if (!member->IsPresenter()) {
            continue;
        }
        for (const auto& stream : member->GetModel().GetObservableStreams()->GetValue()) {
            if (!StreamHelper::IsKovraStream(*stream) || !StreamHelper::IsActive(*stream)) {
                continue;
            }
            MemberStreamPointer candidate =
                std::make_shared<MemberStream>(stream, member, roomModelExtensionsFactory_->GetObservableFactory(),
                                               roomModelExtensionsFactory_->GetAdapterFactory());
            if (!filter || (*filter)(candidate)) {
                return candidate;
            }
        }
    }
    return boost::none;
}

// The choice between the two kinds of result is made at the call, not at subscription. When a
// stream is already running, the observable holds that one stream, delivers it to every subscriber
// and completes, even if the stream has ended in the meantime.
std::shared_ptr<StreamSelectorUtilities::MemberStreamObservable> StreamSelectorUtilities::GetActivePresenterKovraStream(
    const RoomMembers& members, const StreamFilter& filter) const {
    if (const auto running = GetFirstActiveAndCurrentlyRunningPresenterKovraStream(members, filter)) {
        return StreamSelectorUtilitiesJust(*observableFactory_, *running);
    }
    std::vector<std::shared_ptr<MemberStreamObservable>> sources;
    sources.reserve(members.size());
    for (const auto& member : members) {
        // The filter is copied into the lambda, since the observable can outlive the caller's
        // argument.
        sources.push_back(member->GetActiveKovraStreams()->Filter(
            [filter](const MemberStreamPointer& stream) { return !filter || (*filter)(stream); }));
    }
    return StreamSelectorUtilitiesMerge(*observableFactory_, sources);
}

std::shared_ptr<StreamSelectorUtilities::MemberStreamsObservable> StreamSelectorUtilities::GetAllKovraStreams(
    const std::shared_ptr<const tavrin::room::Room>& room) const {
    using RoomMembersObservable = observable::IObservable<RoomMembers, StreamSelectorUtilitiesStatus>;
    const std::shared_ptr<IRoomMemberMonitor> monitor = roomModelExtensionsFactory_->CreateRoomMemberMonitor(room);
    const auto factory = observableFactory_;
    // A new member list replaces the watch on the previous members' streams. The lambda doesn't
    // use the monitor; capturing it keeps the monitor alive for as long as the lambda exists.
    const auto memberLists = monitor->MembersChanged()->FlatMapLatest<RoomMembers>(
        [monitor, factory](const RoomMembers& members) -> std::shared_ptr<RoomMembersObservable> {
            std::vector<std::shared_ptr<MemberStreamsObservable>> sources;
            sources.reserve(members.size());
            for (const auto& member : members) {
                // What these observables deliver is ignored. They only cause the member list to be
                // sent again, and the step below then reads the streams.
                sources.push_back(member->StreamsChanged());
            }
            return StreamSelectorUtilitiesValueOnEveryChange(*factory, members, sources);
        });
    // Rebuilds the whole list from each member's current streams. Members keep their order and the
    // streams of one member stay adjacent: A with s1 and s2 and B with s3 give [s1, s2, s3]. The
    // high-availability query relies on that adjacency to look at each owner once.
    const auto streams = memberLists->Map<MemberStreams>([](const RoomMembers& members) {
        MemberStreams all;
        for (const auto& member : members) {
            const auto current = member->GetCurrentKovraStreams();
            all.insert(all.end(), current.begin(), current.end());
        }
        return all;
    });
    // A change at any member rebuilds the list for the whole room, often with the same result, so
    // repeats are removed here.
    return StreamSelectorUtilitiesChangedListsOnly(*observableFactory_, streams);
}

std::shared_ptr<StreamSelectorUtilities::MemberStreamsObservable>
StreamSelectorUtilities::GetSimilarHighAvailabilityStreams(
    const std::shared_ptr<const tavrin::room::Room>& room,
    const std::shared_ptr<const tavrin::room::Member>& member) const {
    // Held weakly so that the observable doesn't extend this object's life. The factory is
    // captured separately because it is still needed once this object is gone.
    const std::weak_ptr<const StreamSelectorUtilities> weakSelf = shared_from_this();
    const auto factory = observableFactory_;

    // The screen name itself is not used: each value of it starts the room query anew and abandons
    // the previous one.
    const auto allStreams =
        adapterFactory_->CreateAdapter(member->GetObservableScreenName())
            ->FlatMapLatest<MemberStreams>(
                [weakSelf, room, factory](const std::string&) -> std::shared_ptr<MemberStreamsObservable> {
                    if (const auto self = weakSelf.lock()) {
                        return self->GetAllKovraStreams(room);
                    }
                    const auto& utilities = factory->GetUtilities();
                    return std::make_shared<observable::EmptyObservable<MemberStreams, StreamSelectorUtilitiesStatus>>(
                        utilities->GetDisposableFactory(), utilities);
                });

    // The list flows again whenever an owner's or a stream's properties change: each distinct owner is
    // watched once, each stream once. Both are watched over one subscription per list, so that a change of
    // one member does not resubscribe to every stream of the room.
    const auto onAnyChange = allStreams->FlatMapLatest<MemberStreams>([factory](const MemberStreams& list) {
        // Raw pointers serve for identity only. For two streams of owner A and one of owner B, two
        // owners and three streams are watched, five sources in all; twice the list size, here
        // six, is the upper limit reserved above.
        std::unordered_set<const IRoomMember*> seen;
        std::vector<std::shared_ptr<observable::IObservable<bool, StreamSelectorUtilitiesStatus>>> changes;
        changes.reserve(list.size() * 2);
        for (const auto& stream : list) {
            const auto& owner = stream->GetOwner();
            if (seen.insert(owner.get()).second) {
                changes.push_back(owner->AnyObservablePropertyChanged());
            }
        }
        for (const auto& stream : list) {
            changes.push_back(stream->AnyObservablePropertyChanged());
        }
        // The list is sent again unchanged. What has changed are properties such as role, activity
        // or priority, which the two steps below evaluate again for each emission.
        return StreamSelectorUtilitiesValueOnEveryChange(*factory, list, changes);
    });

    // The streams of one owner come one after another: each owner is looked at once, not once per stream.
    const std::string sessionId = member->GetSessionId();
    // Keeps active streams whose owner is a presenter other than the member. The member is
    // recognised by the session id, which was read once at the call and stays fixed for this
    // observable.
    const auto otherActivePresenters = onAnyChange->Map<MemberStreams>([sessionId](const MemberStreams& list) {
        MemberStreams kept;
        const IRoomMember* lastOwner = nullptr;
        bool ownerQualifies = false;
        for (const auto& stream : list) {
            const auto& owner = stream->GetOwner();
            // Starts as null, so the first stream always evaluates its owner. Should an owner's
            // streams not be adjacent, the result is still right and only the saving is lost.
            if (owner.get() != lastOwner) {
                lastOwner = owner.get();
                ownerQualifies = owner->IsPresenter() && !MemberHelper::HasSessionId(owner->GetModel(), sessionId);
            }
            if (ownerQualifies && StreamHelper::IsActive(stream->GetModel())) {
                kept.push_back(stream);
            }
        }
        return kept;
    });
    // Picks the streams of one priority and never mixes priorities. The member's own priority is
    // read for every list, so a change to it counts from the next emission on.
    const auto samePriority = otherActivePresenters->Map<MemberStreams>([member](const MemberStreams& list) {
        const int priority = MemberHelper::GetPriority(*member);
        // One pass sorts the streams by their owner's priority, each bucket in list order.
        MemberStreams byPriority[3];
        const IRoomMember* lastOwner = nullptr;
        int ownerPriority = 0;
        for (const auto& stream : list) {
            const auto& owner = stream->GetOwner();
            if (owner.get() != lastOwner) {
                lastOwner = owner.get();
                ownerPriority = owner->GetPriority();
            }
            // Streams of owners with any other priority are left out, which also keeps the index
            // inside the three buckets.
            if (ownerPriority >= 0 && ownerPriority < 3) {
                byPriority[ownerPriority].push_back(stream);
            }
        }
        // For a member of priority 1, with bucket 1 empty and two streams in bucket 0, those two
        // are returned and bucket 2 is not consulted.
        for (const int candidate : kStreamSelectorUtilitiesPriorityOrder[priority]) {
            if (!byPriority[candidate].empty()) {
                // An array element is not moved implicitly on return, so without the explicit move
                // the list would be copied.
                return std::move(byPriority[candidate]);
            }
        }
        // An empty list is a result too: it tells subscribers that the last matching stream has
        // gone.
        return MemberStreams();
    });
    // Many property changes leave the selection as it was, and those repeats end here.
    return StreamSelectorUtilitiesChangedListsOnly(*observableFactory_, samePriority);
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
