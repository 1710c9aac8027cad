/*
 * Presents one core room member to the application: the session id is handed out as text and the
 * changing properties as typed observables. The wrapper keeps no values of its own, only a shared
 * pointer to the core member, so several wrappers can stand for the same member.
 */
#pragma once

#include "Sdk/Facade/TavrinRequestStatus.h"
#include "Sdk/Facade/TavrinString.h"
#include "Sdk/Room/Member.h"

#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace facade {

class TavrinObservableDateWrapper;
class TavrinObservableMemberRoleWrapper;
class TavrinObservableMemberStateWrapper;
class TavrinObservableStreamsWrapper;
class TavrinObservableStringWrapper;

// A member of a room.
class TavrinMemberWrapper {
public:
    using CommitCallback = std::function<void(TavrinRequestStatus status, const TavrinString& message)>;

    // Throws TavrinException for an empty pointer.
    explicit TavrinMemberWrapper(const std::shared_ptr<room::Member>& member);

    TavrinString getSessionId() const;
    std::shared_ptr<TavrinObservableMemberStateWrapper> getObservableState() const;
    std::shared_ptr<TavrinObservableStringWrapper> getObservableScreenName() const;
    std::shared_ptr<TavrinObservableMemberRoleWrapper> getObservableRole() const;
    std::shared_ptr<TavrinObservableStreamsWrapper> getObservableStreams() const;
    std::shared_ptr<TavrinObservableDateWrapper> getObservableLastUpdate() const;
    // An empty function throws the invalid-argument exception.
    void commitChanges(const CommitCallback& callback);
    void reload();

    std::shared_ptr<room::Member> wrappedMember() const { return wrappedMember_; }

private:
    // Const, so a wrapper stays bound to one member for life and cannot be assigned; the shared
    // ownership keeps the core member alive as long as the wrapper exists.
    const std::shared_ptr<room::Member> wrappedMember_;
};

}  // namespace facade
}  // namespace tavrin
