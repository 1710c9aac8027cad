/*
 * Turns the stream list of a member's model into Express member streams: as a changing list, a
 * snapshot, or announcements of newly active streams. StreamsChanged and GetCurrentKovraStreams go
 * through UpdateStreams, which reuses the wrappers recorded in memberStreams_.
 * GetActiveKovraStreams goes through TakeNewlyActiveStreams, which compares URIs with seenStreams_
 * and wraps what it announces anew. recordMutex_ guards both records, and only those two methods
 * touch them. The callbacks given to the model's adapters hold the member weakly.
 */
#include "Api/Express/RoomMember.h"

#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/MemberHelper.h"
#include "Api/Express/RoomModelExtensionsFactory.h"
#include "Api/Express/StreamHelper.h"
#include "Api/Room/Member.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Observable/EmptyObservable.h"
#include "Common/Observable/MergeObservable.h"
#include "Common/Observable/ObservableFactory.h"

#include <typeinfo>
#include <unordered_set>
#include <utility>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

RoomMember::RoomMember(std::shared_ptr<tavrin::room::Member> model,
                       std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
                       std::shared_ptr<const observable::ObservableFactory> observableFactory,
                       std::shared_ptr<const api::common::SdkToCommonObservableAdapterFactory> adapterFactory,
                       std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory,
                       std::shared_ptr<logging::Logger> logger)
    : model_(std::move(model)),
      disposableFactory_(std::move(disposableFactory)),
      observableFactory_(std::move(observableFactory)),
      adapterFactory_(std::move(adapterFactory)),
      roomModelExtensionsFactory_(std::move(roomModelExtensionsFactory)),
      logger_(std::move(logger)) {}

std::shared_ptr<observable::IObservable<IRoomMember::MemberStreams, tavrin::common::RequestStatus>>
RoomMember::StreamsChanged() {
    const std::weak_ptr<RoomMember> weakSelf = shared_from_this();
    return adapterFactory_->CreateAdapter(model_->GetObservableStreams())
        ->Map<MemberStreams>([weakSelf](const Streams& streams) {
            const auto self = weakSelf.lock();
            return self ? self->UpdateStreams(streams) : MemberStreams();
        });
}

std::shared_ptr<observable::IObservable<std::shared_ptr<IMemberStream>, tavrin::common::RequestStatus>>
RoomMember::GetActiveKovraStreams() {
    using Announcements = observable::IObservable<std::shared_ptr<IMemberStream>, tavrin::common::RequestStatus>;
    const std::weak_ptr<RoomMember> weakSelf = shared_from_this();
    // The utilities are captured on their own because the empty observable has to be built when
    // the member, and with it observableFactory_, can no longer be reached.
    return adapterFactory_->CreateAdapter(model_->GetObservableStreams())
        ->FlatMapLatest<std::shared_ptr<IMemberStream>>([weakSelf, utilities = observableFactory_->GetUtilities()](
                                                            const Streams& streams) -> std::shared_ptr<Announcements> {
            const auto self = weakSelf.lock();
            if (!self) {
                return std::make_shared<
                    observable::EmptyObservable<std::shared_ptr<IMemberStream>, tavrin::common::RequestStatus>>(
                    utilities->GetDisposableFactory(), utilities);
            }
            // The inner observable owns the member and a copy of the list, since its body runs at
            // subscription, when the callback's own references may have ended.
            return self->observableFactory_
                ->CreateObservable<std::shared_ptr<IMemberStream>, tavrin::common::RequestStatus>(
                    [self,
                     streams](const std::shared_ptr<
                              observable::ISubscriber<std::shared_ptr<IMemberStream>, tavrin::common::RequestStatus>>&
                                  subscriber) -> std::unique_ptr<disposable::IDisposable> {
                        // The vector is complete and recordMutex_ released before the first
                        // OnNext, so a subscriber may call back into this member without
                        // deadlocking on the non-recursive mutex.
                        for (const auto& stream : self->TakeNewlyActiveStreams(streams)) {
                            subscriber->OnNext(stream);
                        }
                        return std::make_unique<disposable::NullDisposable>();
                    });
        });
}

IRoomMember::MemberStreams RoomMember::GetCurrentKovraStreams() {
    // Reading also writes: the snapshot replaces the record in memberStreams_, so its streams are
    // the same objects StreamsChanged hands out for as long as somebody holds them.
    return UpdateStreams(model_->GetObservableStreams()->GetValue());
}

int RoomMember::GetPriority() const {
    return MemberHelper::GetPriority(*model_);
}

bool RoomMember::IsPresenter() const {
    // The room's own members are read without a handle to the property.
    const tavrin::room::Member& model = *model_;
    // typeid matches the exact class only, which makes the static_cast valid; a class derived from
    // it takes the property route below.
    if (typeid(model) == typeid(api::room::Member)) {
        return static_cast<const api::room::Member&>(model).GetRole() == tavrin::room::MemberRole::Presenter;
    }
    return model.GetObservableRole()->GetValue() == tavrin::room::MemberRole::Presenter;
}

std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>>
RoomMember::AnyObservablePropertyChanged() {
    // Each source emits true whatever the new value is, so a subscriber learns that something
    // changed, not what. Changes of the stream list are not merged in.
    const std::vector<std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>>> sources = {
        Convert(model_->GetObservableScreenName()), Convert(model_->GetObservableState()),
        Convert(model_->GetObservableRole())};
    return std::make_shared<observable::MergeObservable<bool, tavrin::common::RequestStatus>>(
        sources, observableFactory_->GetUtilities(), observableFactory_->GetUtilities()->GetDisposableFactory());
}

IRoomMember::MemberStreams RoomMember::UpdateStreams(const Streams& streams) {
    std::lock_guard<std::mutex> lock(recordMutex_);
    std::unordered_map<std::string, std::weak_ptr<MemberStream>> previous;
    // Starting from an empty record drops the URIs that left the list. One that returns in a later
    // list gets a new member stream, even if the old one is still held.
    previous.swap(memberStreams_);
    // Keeps every member stream of this update alive until the result holds it.
    std::vector<std::shared_ptr<MemberStream>> held;
    held.reserve(streams.size());
    // URIs whose member stream was kept from the previous record, so that a URI listed twice keeps it.
    std::unordered_set<std::string> kept;
    for (const auto& stream : streams) {
        const std::string& key = stream->GetStreamUri();
        std::shared_ptr<MemberStream> memberStream;
        const auto found = previous.find(key);
        if (found != previous.end() && (memberStream = found->second.lock())) {
            // Erasing makes a second listing of the URI miss in previous and reach the kept check.
            // With a held stream for a and the list a, a, the first pass reuses it and the second
            // is skipped, leaving one entry.
            previous.erase(found);
            kept.insert(key);
        } else if (kept.count(key) != 0) {
            continue;
        } else {
            memberStream = CreateMemberStream(stream);
        }
        if (memberStream->TryGetKovraStreamUri()) {
            // Recorded before the move below, which leaves memberStream empty.
            memberStreams_[key] = memberStream;
            held.push_back(std::move(memberStream));
        }
    }
    MemberStreams result;
    result.reserve(memberStreams_.size());
    for (const auto& entry : memberStreams_) {
        // lock() cannot return null here, as held still owns each recorded stream. The order is
        // that of the hash map, not of the model's list.
        result.push_back(entry.second.lock());
    }
    return result;
}

std::vector<std::shared_ptr<IMemberStream>> RoomMember::TakeNewlyActiveStreams(const Streams& streams) {
    std::vector<std::shared_ptr<IMemberStream>> announced;
    std::lock_guard<std::mutex> lock(recordMutex_);
    std::unordered_map<std::string, std::shared_ptr<tavrin::room::Stream>> previous;
    previous.swap(seenStreams_);
    for (const auto& stream : streams) {
        const std::string& key = stream->GetStreamUri();
        // Only the list just before counts. After the lists a and then a, b, with both being
        // active Kovra streams, the second announces b alone; a URI that drops out and comes back
        // active is announced again.
        if (previous.count(key) == 0 && StreamHelper::IsActive(*stream) && StreamHelper::IsKovraStream(*stream)) {
            announced.push_back(CreateMemberStream(stream));
        }
        seenStreams_[key] = stream;
    }
    return announced;
}

// Both callers hold recordMutex_, so this must not take it.
std::shared_ptr<MemberStream> RoomMember::CreateMemberStream(const std::shared_ptr<tavrin::room::Stream>& stream) {
    return std::make_shared<MemberStream>(stream, shared_from_this(),
                                          roomModelExtensionsFactory_->GetObservableFactory(),
                                          roomModelExtensionsFactory_->GetAdapterFactory());
}

template <typename T>
std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>> RoomMember::Convert(
    const std::shared_ptr<tavrin::common::Observable<T>>& property) const {
    // The template keyword is needed because the adapter's type depends on T.
    return adapterFactory_->CreateAdapter(property)->template Map<bool>([](const T&) { return true; });
}

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
