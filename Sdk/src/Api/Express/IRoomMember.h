#pragma once

#include "Api/Express/IMemberStream.h"
#include "Sdk/Common/RequestStatus.h"
#include "Sdk/Room/Member.h"

#include "Common/Observable/IObservable.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace express {

// One member of a room as the Express layer reasons about it: its Kovra streams, priority and role.
class IRoomMember {
public:
    using MemberStreams = std::vector<std::shared_ptr<IMemberStream>>;

    virtual ~IRoomMember() = default;

    // The member's Kovra streams for every stream list of the model, the current one first.
    virtual std::shared_ptr<observable::IObservable<MemberStreams, tavrin::common::RequestStatus>> StreamsChanged() = 0;
    // One value for every Kovra stream that comes up active in the model's stream list.
    virtual std::shared_ptr<observable::IObservable<std::shared_ptr<IMemberStream>, tavrin::common::RequestStatus>>
    GetActiveKovraStreams() = 0;
    virtual MemberStreams GetCurrentKovraStreams() = 0;
    virtual const tavrin::room::Member& GetModel() const = 0;
    // 0, 1 or 2, lower preferred.
    virtual int GetPriority() const = 0;
    virtual bool IsPresenter() const = 0;
    virtual bool IsBlacklisted() const = 0;
    // Emits whenever the member's screen name, state or role is delivered, its current ones included.
    virtual std::shared_ptr<observable::IObservable<bool, tavrin::common::RequestStatus>>
    AnyObservablePropertyChanged() = 0;
};

}  // namespace express
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
