/*
 * Holds shared ownership of a core chat user and exposes its session id as plain text, its other
 * properties as observable wrappers.
 */
#pragma once

#include "Sdk/Chat/ChatUser.h"
#include "Sdk/Facade/TavrinString.h"

#include <memory>
#include <string>

namespace tavrin {
namespace facade {

// Forward declarations suffice for shared_ptr return types; callers using the results need the
// full headers.
class TavrinObservableDateWrapper;
class TavrinObservableMemberRoleWrapper;
class TavrinObservableStringWrapper;

// The sender of a chat message.
class TavrinChatUserWrapper {
public:
    // Throws TavrinException for an empty pointer.
    explicit TavrinChatUserWrapper(const std::shared_ptr<chat::ChatUser>& chatUser);

    TavrinString getSessionId() const;
    std::shared_ptr<TavrinObservableStringWrapper> getObservableScreenName() const;
    std::shared_ptr<TavrinObservableMemberRoleWrapper> getObservableMemberRole() const;
    std::shared_ptr<TavrinObservableDateWrapper> getObservableLastUpdate() const;

    // The returned copy shares ownership, so the core user can outlive this wrapper.
    std::shared_ptr<chat::ChatUser> wrappedChatUser() const { return wrappedChatUser_; }

private:
    // Const: never reseated after construction, which also rules out assigning wrappers.
    const std::shared_ptr<chat::ChatUser> wrappedChatUser_;
};

}  // namespace facade
}  // namespace tavrin
