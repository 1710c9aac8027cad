#pragma once

#include "Common/Environment/ITimer.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Network/IEndpoint.h"
#include "Common/Network/ISocketReaderWriter.h"
#include "Common/Network/ITimerFactory.h"
#include "Protocol/Stun/Parsing/StunHeader.h"
#include "Protocol/Stun/Parsing/StunMessage.h"
#include "Protocol/Stun/Parsing/StunMessageWriter.h"
#include "Protocol/Stun/Parsing/StunRandomNumberGenerator.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace tavrin {
namespace protocol {
namespace stun {

// One outstanding TURN request over UDP. Its bytes go out again, unchanged, after 500 ms and then at
// doubling intervals, seven sends in all (0, 0.5, 1.5, 3.5, 7.5, 15.5, 31.5 s), and the transaction
// fails 16 RTO (8 s) after the last one (RFC 5389, section 7.2.1). Every send and the time-out run on
// the socket's dispatcher; the timers only hand over to it. Used on that dispatcher alone.
class TurnTransaction : public std::enable_shared_from_this<TurnTransaction> {
public:
    static constexpr std::chrono::milliseconds kInitialRetransmissionTimeout{500};
    static constexpr unsigned kMaximumSendCount = 7;
    static constexpr unsigned kFinalWaitMultiplier = 16;

    using TimeoutHandlerType = std::function<void()>;

    // Sends the request at once. key is the long-term key its MESSAGE-INTEGRITY was made with, empty
    // for an unsigned request. The handler runs once, on the socket's dispatcher, when no answer came.
    static std::shared_ptr<TurnTransaction> Start(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                                  const std::shared_ptr<network::IEndpoint>& destination,
                                                  const std::shared_ptr<parsing::StunMessage>& request,
                                                  memory::Buffer2&& bytes, const std::string& key,
                                                  const std::shared_ptr<network::ITimerFactory>& timerFactory,
                                                  TimeoutHandlerType&& onTimeout);

    // Writes the message with a fresh transaction id from the generator into *bytes; false (reported as
    // "Invalid length [0] ...") when the writer refuses it.
    static bool TryWrite(const parsing::StunMessageWriter& writer, parsing::StunRandomNumberGenerator& generator,
                         bool addFingerprint, const std::shared_ptr<parsing::StunMessage>& message,
                         memory::Buffer2* bytes);

    TurnTransaction(const std::shared_ptr<network::ISocketReaderWriter>& socket,
                    const std::shared_ptr<network::IEndpoint>& destination,
                    const std::shared_ptr<parsing::StunMessage>& request, memory::Buffer2&& bytes,
                    const std::string& key, const std::shared_ptr<network::ITimerFactory>& timerFactory,
                    TimeoutHandlerType&& onTimeout);
    ~TurnTransaction();
    TurnTransaction(const TurnTransaction&) = delete;
    TurnTransaction& operator=(const TurnTransaction&) = delete;

    // Whether the response answers this request (RFC 5389, section 10.2.3): the same transaction id
    // and, for a signed request, a MESSAGE-INTEGRITY that verifies under the same key; only an error
    // response 400, 401 or 438 may come unsigned.
    bool Accepts(const parsing::StunMessage& response) const;
    // Ends the transaction: no more sends, no time-out.
    void Complete();

    const std::shared_ptr<parsing::StunMessage>& GetRequest() const { return request_; }
    const parsing::StunTransactionId& GetTransactionId() const { return transactionId_; }
    unsigned GetSendCount() const { return sendCount_; }

private:
    void Send();
    void Schedule(std::chrono::microseconds delay);
    void OnTimer();

    const std::shared_ptr<network::ISocketReaderWriter> socket_;
    const std::shared_ptr<network::IEndpoint> destination_;
    const std::shared_ptr<parsing::StunMessage> request_;
    const memory::Buffer2 bytes_;
    const std::string key_;
    const std::shared_ptr<network::ITimerFactory> timerFactory_;
    TimeoutHandlerType onTimeout_;
    parsing::StunTransactionId transactionId_{};
    std::shared_ptr<environment::ITimer> timer_;
    std::chrono::microseconds nextInterval_{kInitialRetransmissionTimeout};
    unsigned sendCount_ = 0;
    bool completed_ = false;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
