/*
 * Adapts a core property holding one chat user; the base class reads, subscribes and sets, and
 * this class supplies the conversions.
 */
#pragma once

#include "Sdk/Chat/ChatUser.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"

#include <memory>

namespace tavrin {
namespace facade {

class TavrinChatUserWrapper;

// A chat message's sender in a new wrapper, null for none.
class TavrinObservableChatUserWrapper final
    : public TavrinObservableWrapper<std::shared_ptr<chat::ChatUser>, std::shared_ptr<TavrinChatUserWrapper>,
                                     TavrinObservableChatUserWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableChatUserWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    // A std::exception thrown here during a delivery is logged and that change skipped; during
    // getValue it reaches the caller.
    static std::shared_ptr<TavrinChatUserWrapper> convertToObjCType(const std::shared_ptr<chat::ChatUser>* value);
    // Runs before the core's SetValue, so a throw here leaves the property untouched.
    static std::shared_ptr<chat::ChatUser> convertToCppType(const std::shared_ptr<TavrinChatUserWrapper>& value);
};

}  // namespace facade
}  // namespace tavrin
