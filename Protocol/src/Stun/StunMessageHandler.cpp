#include "Protocol/Stun/StunMessageHandler.h"

#include "Common/Logging/LogStatement.h"

namespace tavrin {
namespace protocol {
namespace stun {
namespace {

bool IsTurnMethod(parsing::StunMessageMethod method) {
    return method == parsing::StunMessageMethod::kAllocate || method == parsing::StunMessageMethod::kRefresh ||
           method == parsing::StunMessageMethod::kData || method == parsing::StunMessageMethod::kCreatePermission;
}

}  // namespace

bool StunMessageHandler::HandleMessage(const std::shared_ptr<parsing::StunMessage>& message,
                                       const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                       const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
    using parsing::StunMessageClass;
    const auto messageClass = message->GetMessageClass();
    const auto method = message->GetMessageMethod();
    if (method == parsing::StunMessageMethod::kBinding) {
        const bool isResponse =
            messageClass == StunMessageClass::kSuccessResponse || messageClass == StunMessageClass::kErrorResponse;
        const bool isIceRequest = messageClass == StunMessageClass::kRequest &&
                                  (message->Contains(parsing::StunAttributeType::kIceControlled) ||
                                   message->Contains(parsing::StunAttributeType::kIceControlling));
        if (isResponse || isIceRequest) {
            return strategy_->TryHandleMessage(message, socket, pair, &handshakeFinishSignalled_);
        }
    } else if (turnMessageHandler_ != nullptr && IsTurnMethod(method)) {
        return turnMessageHandler_->TryHandleMessage(message, socket, pair);
    }
    TAVRIN_LOG(logger_, Warn) << "< Stun message that isn't a Message Type we can handle:" << *message;
    return false;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
