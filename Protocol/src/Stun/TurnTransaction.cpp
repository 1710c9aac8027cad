#include "Stun/TurnTransaction.h"

#include "Common/System/Checks.h"
#include "Protocol/Stun/Parsing/StunAttributeType.h"
#include "Protocol/Stun/Parsing/StunErrorCodeAttribute.h"
#include "Protocol/Stun/Parsing/StunMessageClass.h"

namespace tavrin {
namespace protocol {
namespace stun {

constexpr std::chrono::milliseconds TurnTransaction::kInitialRetransmissionTimeout;

std::shared_ptr<TurnTransaction> TurnTransaction::Start(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                                        const std::shared_ptr<network::IEndpoint>& destination,
                                                        const std::shared_ptr<parsing::StunMessage>& request,
                                                        memory::Buffer2&& bytes, const std::string& key,
                                                        const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                                        TimeoutHandlerType&& onTimeout) {
    auto transaction = std::make_shared<TurnTransaction>(socket, destination, request, std::move(bytes), key,
                                                         timerFactory, std::move(onTimeout));
    transaction->Send();
    return transaction;
}

bool TurnTransaction::TryWrite(const parsing::StunMessageWriter& writer, parsing::StunRandomNumberGenerator& generator,
                               bool addFingerprint, const std::shared_ptr<parsing::StunMessage>& message,
                               memory::Buffer2* bytes) {
    parsing::StunTransactionId transactionId;
    generator.GenerateRandomNumber(static_cast<uint16_t>(transactionId.size()), transactionId.data());
    const uint16_t length = writer.AddToBuffer(addFingerprint, message, transactionId, bytes);
    TAVRIN_DEBUG_ASSERT(length != 0, "Invalid length [" << length << "] while writing stun binding request");
    return length != 0;
}

TurnTransaction::TurnTransaction(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                 const std::shared_ptr<network::IEndpoint>& destination,
                                 const std::shared_ptr<parsing::StunMessage>& request, memory::Buffer2&& bytes,
                                 const std::string& key, const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                 TimeoutHandlerType&& onTimeout)
    : socket_(socket),
      destination_(destination),
      request_(request),
      bytes_(std::move(bytes)),
      key_(key),
      timerFactory_(timerFactory),
      onTimeout_(std::move(onTimeout)) {
    if (request_->GetHeader() != nullptr) {
        transactionId_ = request_->GetHeader()->transactionId;
    }
}

TurnTransaction::~TurnTransaction() {
    if (timer_ != nullptr) {
        timer_->Stop();
    }
}

bool TurnTransaction::Accepts(const parsing::StunMessage& response) const {
    if (completed_ || response.GetHeader() == nullptr || response.GetHeader()->transactionId != transactionId_) {
        return false;
    }
    if (key_.empty()) {
        return true;
    }
    if (response.Contains(parsing::StunAttributeType::kMessageIntegrity)) {
        return response.VerifyIntegrity(key_);
    }
    if (response.GetMessageClass() != parsing::StunMessageClass::kErrorResponse) {
        return false;
    }
    std::shared_ptr<parsing::IStunAttribute> attribute;
    if (!response.TryGetAttribute(parsing::StunAttributeType::kErrorCode, &attribute)) {
        return false;
    }
    const auto errorCode = std::dynamic_pointer_cast<parsing::StunErrorCodeAttribute>(attribute);
    if (errorCode == nullptr) {
        return false;
    }
    const uint16_t code = errorCode->GetErrorCode();
    return code == 400 || code == 401 || code == 438;
}

void TurnTransaction::Complete() {
    completed_ = true;
    onTimeout_ = nullptr;
    if (timer_ != nullptr) {
        timer_->Stop();
        timer_.reset();
    }
}

void TurnTransaction::Send() {
    ++sendCount_;
    // Sent again unchanged: a shallow copy of the same bytes for each write.
    socket_->WriteData(std::nullopt, destination_->GetIpAddress(), destination_->GetPort(), bytes_.CreateShallowCopy(),
                       [](int, const std::string&, uint64_t, const std::shared_ptr<const network::ISocketReaderWriter>&,
                          const std::shared_ptr<network::IpAddress>&, network::Port, memory::Buffer2&&) {});
    if (sendCount_ < kMaximumSendCount) {
        Schedule(nextInterval_);
        nextInterval_ *= 2;
    } else {
        Schedule(std::chrono::duration_cast<std::chrono::microseconds>(kInitialRetransmissionTimeout) *
                 kFinalWaitMultiplier);
    }
}

void TurnTransaction::Schedule(std::chrono::microseconds delay) {
    if (timer_ != nullptr) {
        timer_->Stop();
    }
    timer_ = timerFactory_->CreateTimer(delay, "TurnTransaction::Schedule::timer");
    const std::weak_ptr<TurnTransaction> weakSelf = shared_from_this();
    const std::weak_ptr<network::ISocketReaderWriter> weakSocket = socket_;
    timer_->RegisterTimeoutHandler([weakSelf, weakSocket](const std::shared_ptr<environment::ITimer>&) {
        const auto socket = weakSocket.lock();
        if (socket == nullptr) {
            return;
        }
        socket->Dispatch(
            [weakSelf] {
                if (const auto self = weakSelf.lock()) {
                    self->OnTimer();
                }
            },
            "void tavrin::protocol::stun::TurnTransaction::OnTimer()");
    });
    timer_->Start();
}

void TurnTransaction::OnTimer() {
    if (completed_) {
        return;
    }
    if (sendCount_ < kMaximumSendCount) {
        Send();
        return;
    }
    auto onTimeout = std::move(onTimeout_);
    Complete();
    if (onTimeout) {
        onTimeout();
    }
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
