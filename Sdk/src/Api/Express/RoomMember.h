#pragma once

#include "Api/Express/IRoomMember.h"
#include "Api/Express/MemberStream.h"
#include "Sdk/Common/Observable.h"
#include "Sdk/Room/Member.h"
#include "Sdk/Room/Stream.h"

#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace disposable {
class DisposableFactory;
}  // namespace disposable
namespace logging {
class Logger;
}  // namespace logging
namespace observable {
class ObservableFactory;
}  // namespace observable

namespace sdk {
namespace api {
namespace common {
class SdkToCommonObservableAdapterFactory;
}  // namespace common

namespace express {

class RoomModelExtensionsFactory;

// The Express view of one member model. Its member streams keep their identity for as long as their URI
// stays in the model's stream list and someone holds them. Has no thread of its own: values arrive on the threads that
// change the model. Must be owned by a shared pointer.
class RoomMember : public IRoomMember, public std::enable_shared_from_this<RoomMember> {
public:
    RoomMember(std::shared_ptr<tavrin::room::Member> model,
               std::shared_ptr<const disposable::DisposableFactory> disposableFactory,
               std::shared_ptr<const observable::ObservableFactory> observableFactory,
               std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory,
               std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory,
               std::shared_ptr<logging::Logger> logger);

    std::shared_ptr<observable::IObservable<MemberStreams, tavrin::common::RequestStatus>> StreamsChanged() override;
    std::shared_ptr<observable::IObservable<std::shared_ptr<IMemberStream>, tavrin::common::RequestStatus>>
    GetActiveKovraStreams() override;
    MemberStreams GetCurrentKovraStreams() override;
    const tavrin::room::Member& GetModel() const override { return *model_; }
    int GetPriority() const override;
    bool IsPresenter() const override;
    bool IsBlacklisted() const override { return false; }
    std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>> AnyObservablePropertyChanged()
        override;

private:
    using Streams = tavrin::room::Member::Streams;

    MemberStreams UpdateStreams(const Streams& streams);
    // Announces the active Kovra streams whose URIs the list processed before did not hold.
    std::vector<std::shared_ptr<IMemberStream>> TakeNewlyActiveStreams(const Streams& streams);
    std::shared_ptr<MemberStream> CreateMemberStream(const std::shared_ptr<tavrin::room::Stream>& stream);

    template <typename T>
    std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>> Convert(
        const std::shared_ptr<tavrin::common::Observable<T>>& property) const;

    const std::shared_ptr<tavrin::room::Member> model_;
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    const std::shared_ptr<const observable::ObservableFactory> observableFactory_;
    const std::shared_ptr<const common::SdkToCommonObservableAdapterFactory> adapterFactory_;
    const std::shared_ptr<const RoomModelExtensionsFactory> roomModelExtensionsFactory_;
    const std::shared_ptr<logging::Logger> logger_;

    std::mutex recordMutex_;
    std::unordered_map<std::string, std::shared_ptr<tavrin::room::Stream>> seenStreams_;
    // Held weakly: a member stream holds its owner, and a strong record would keep a member that left the
    // room alive for as long as its model lists streams. A member stream that nobody holds cannot be told
    // from a new one, so identity is kept for every holder.
    std::unordered_map<std::string, std::weak_ptr<MemberStream>> memberStreams_;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
