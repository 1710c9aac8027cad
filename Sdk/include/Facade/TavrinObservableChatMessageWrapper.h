/*
 * Adapts a core property holding one chat message to the public observable: reads and deliveries
 * pass through convertToObjCType, setValue through convertToCppType.
 */
#pragma once

#include "Sdk/Chat/ChatMessage.h"
#include "Sdk/Facade/TavrinObservableWrapper.h"

#include <memory>

namespace tavrin {
namespace facade {

class TavrinChatMessageWrapper;

// One chat message in a new wrapper, null for none.
class TavrinObservableChatMessageWrapper final
    : public TavrinObservableWrapper<std::shared_ptr<chat::ChatMessage>, std::shared_ptr<TavrinChatMessageWrapper>,
                                     TavrinObservableChatMessageWrapper> {
public:
    static constexpr const char* kClassName = "TavrinObservableChatMessageWrapper";
    using TavrinObservableWrapper::TavrinObservableWrapper;
    // For a read, the pointer leads to a local of the base class that ends with the call, so it
    // must not be kept.
    static std::shared_ptr<TavrinChatMessageWrapper> convertToObjCType(const std::shared_ptr<chat::ChatMessage>* value);
    static std::shared_ptr<chat::ChatMessage> convertToCppType(const std::shared_ptr<TavrinChatMessageWrapper>& value);
};

}  // namespace facade
}  // namespace tavrin
