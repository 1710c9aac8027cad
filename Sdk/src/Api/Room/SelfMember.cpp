/*
 * Wraps a room member so that its observables can be read and subscribed to but not changed: the
 * constructor builds one read-only view per observable, and the two calls that would change or
 * refresh the member raise a debug assertion and never reach it.
 */
#include "Api/Room/SelfMember.h"

#include "Api/Common/ReadOnlyObservableProperty.h"

#include "Common/System/Checks.h"

#include <utility>

namespace tavrin {
namespace sdk {
namespace api {
namespace room {
namespace {

template <typename T>
std::shared_ptr<tavrin::common::Observable<T>> MakeSelfMemberView(
    std::shared_ptr<tavrin::common::Observable<T>> inner) {
    return std::make_shared<api::common::ReadOnlyObservableProperty<T>>(std::move(inner));
}

}  // namespace

// member must not be null. The views are built by reading through member_, which works because the
// class declares member_ before them; declared later, it would still be empty when the other
// initializers run.
SelfMember::SelfMember(std::shared_ptr<const tavrin::room::Member> member)
    : member_(std::move(member)),
      state_(MakeSelfMemberView(member_->GetObservableState())),
      screenName_(MakeSelfMemberView(member_->GetObservableScreenName())),
      role_(MakeSelfMemberView(member_->GetObservableRole())),
      streams_(MakeSelfMemberView(member_->GetObservableStreams())),
      lastUpdate_(MakeSelfMemberView(member_->GetObservableLastUpdate())) {}

void SelfMember::CommitChanges(const CommitCallback& callback) {
    TAVRIN_DEBUG_ASSERT(false, "Attempting to commit changes on a read-only self member with session id ["
                                   << member_->GetSessionId() << "]");
    // The caller is told at once rather than waiting for an answer that never comes.
    callback(tavrin::common::RequestStatus::kBadRequest, "read-only self member");
}

void SelfMember::Reload() {
    TAVRIN_DEBUG_ASSERT(
        false, "Attempting to reload a read-only self member with session id [" << member_->GetSessionId() << "]");
}

}  // namespace room
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
