/*
 * Routes DTLS datagrams of a socket to one handler per address pair and creates a missing handler
 * on the first acceptable datagram. A datagram passes the handler lookup, the ICE check for
 * unknown pairs, the record length check and the limit on handlers before an engine is built for
 * it. The handler map is used under a same-thread assertion in creation and dispatch, whereas the
 * role is atomic and the remote media has its own mutex. Initialize supplies role and media; a
 * datagram that finds no handler while the role is undecided settles it as passive.
 */
#include "Dtls/DtlsMessageHandlerManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

// These counters live at namespace scope, so all managers in the process add to the same totals.
// TryHandleMessage returns at the first refusal, so one datagram reaches at most one of them.
system::InputDropCounter unvalidatedSourceDrops("dtls-unvalidated-source");
system::InputDropCounter handlersFullDrops("dtls-handlers-full");
system::InputDropCounter malformedRecordDrops("dtls-malformed-record");

// Each record's header (13 bytes) and the length it gives fit the datagram, and together they fill it.
bool RecordsFillDatagram(const memory::Buffer2View<const uint8_t*>& datagram) {
    constexpr size_t kRecordHeaderLength = 13;
    // The length field is the last two bytes of the header, at offsets 11 and 12.
    constexpr size_t kLengthOffset = 11;
    const size_t size = datagram.GetSize();
    size_t offset = 0;
    while (offset < size) {
        // The loop condition keeps offset below size, so this subtraction cannot wrap around.
        // Checking for a whole header first also keeps the two-byte read below inside the
        // datagram.
        if (size - offset < kRecordHeaderLength) {
            return false;
        }
        uint8_t length[2];
        memory::Buffer2ViewAccessor::ReadBytes(datagram, length, offset + kLengthOffset, sizeof(length));
        // The length is big-endian: bytes 0x01 and 0x02 give 258. The offset may jump past the end
        // here, which ends the loop without another read.
        offset += kRecordHeaderLength + (static_cast<size_t>(length[0]) << 8 | length[1]);
    }
    // A 40-byte datagram whose only record gives length 27 ends at 13 + 27 = 40 and passes; length
    // 28 ends at 41 and fails. An empty datagram skips the loop and passes.
    return offset == size;
}

}  // namespace

// The ICE connections may be null; TryHandleMessage then creates no handler, and only a direct
// call of CreateDtlsMessageHandler can add one.
DtlsMessageHandlerManager::DtlsMessageHandlerManager(
    const std::optional<std::string>& localUsername, const std::shared_ptr<const IDtlsIceConnections>& iceConnections,
    const std::shared_ptr<network::ITimerFactory>& timerFactory,
    const std::shared_ptr<const OpenSslDtlsHandlerFactory>& openSslDtlsHandlerFactory,
    const std::shared_ptr<const DtlsMessageHandlerFactory>& dtlsMessageHandlerFactory,
    const std::shared_ptr<IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<const DtlsMessageReader>& dtlsMessageReader, const std::shared_ptr<logging::Logger>& logger)
    : localUsername_(localUsername),
      iceConnections_(iceConnections),
      timerFactory_(timerFactory),
      openSslDtlsHandlerFactory_(openSslDtlsHandlerFactory),
      dtlsMessageHandlerFactory_(dtlsMessageHandlerFactory),
      dtlsContextManager_(dtlsContextManager),
      dtlsMessageReader_(dtlsMessageReader),
      logger_(logger) {}

// May be called again with the same role, which simply replaces the remote media. A different role
// trips the debug assertion.
void DtlsMessageHandlerManager::Initialize(bool isActive,
                                           const std::shared_ptr<const IDtlsMediaDescription>& remoteMedia) {
    const Role role = isActive ? Role::kActive : Role::kPassive;
    // The exchange stores the new role and fetches the old one in a single atomic step, so the
    // check below judges exactly the value that was replaced.
    const Role previous = isActive_.exchange(role);
    TAVRIN_DEBUG_ASSERT(previous == Role::kUndecided || previous == role,
                        "Trying to initialize an already-initialized DtlsMessageHandlerManager with a different "
                        "value, old value ["
                            << (previous == Role::kActive ? 1 : 0) << "], new value [" << (isActive ? 1 : 0) << "].");
    std::lock_guard<std::mutex> lock(remoteSdpMediaMutex_);
    remoteSdpMedia_ = remoteMedia;
}

// Returns its own shared reference, taken under the lock, so the caller can go on using the
// description after Initialize has put another in its place.
std::shared_ptr<const IDtlsMediaDescription> DtlsMessageHandlerManager::GetRemoteMedia() const {
    std::lock_guard<std::mutex> lock(remoteSdpMediaMutex_);
    return remoteSdpMedia_;
}

std::chrono::milliseconds DtlsMessageHandlerManager::CalculateInitialRetransmissionTimeout(
    const std::optional<std::chrono::microseconds>& roundTripTime, bool isActive) {
    std::chrono::milliseconds timeout = kInitialRetransmissionTimeoutWithoutRoundTripTime;
    if (roundTripTime) {
        // One and a half round trips, at least 450 ms, plus a margin.
        const auto scaled = std::chrono::milliseconds(
            static_cast<int64_t>(std::trunc(1.5f * static_cast<float>(roundTripTime->count()) / 1000.0f)));
        // A round trip of 400000 microseconds scales to 600 ms and stays; one of 100000 scales to
        // 150 ms and is raised to the 450 ms minimum. The margin is added after the maximum is
        // taken, so it lengthens both results.
        timeout = std::max(scaled, kMinimumRetransmissionTimeout) + kRetransmissionTimeoutMargin;
    }
    // The passive side waits a little longer, so that the client's retransmission comes first.
    return isActive ? timeout : timeout + kPassiveRetransmissionTimeoutExtra;
}

// Returns the handler already stored for the pair, in which case the engine passed in is not used,
// or null when the limit is reached. Otherwise the new handler is stored in the map before it is
// returned.
std::shared_ptr<DtlsMessageHandler> DtlsMessageHandlerManager::CreateDtlsMessageHandler(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    const std::shared_ptr<IOpenSslDtlsHandler>& dtlsHandler,
    const std::optional<std::chrono::microseconds>& roundTripTime) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "create dtls message handler");
    const auto existing = dtlsMessageHandlers_.find(*addressPair);
    if (existing != dtlsMessageHandlers_.end()) {
        TAVRIN_DEBUG_ASSERT(
            false, "Trying to add a dtls handler for an address pair that already has one [" << *addressPair << "]");
        return existing->second;
    }
    if (IsFull(*addressPair)) {
        return nullptr;
    }
    const Role role = isActive_.load();
    TAVRIN_DEBUG_ASSERT(role != Role::kUndecided, "DtlsMessageHandlerManager needs to be initialized");
    // The handler keeps the retriever and the map keeps the handler, so a strong reference
    // captured here would form a cycle that keeps manager and handlers alive for good.
    // shared_from_this also requires that a shared_ptr already owns the manager.
    const std::weak_ptr<DtlsMessageHandlerManager> weakSelf = shared_from_this();
    auto handler = dtlsMessageHandlerFactory_->CreateDtlsMessageHandler(
        CalculateInitialRetransmissionTimeout(roundTripTime, role == Role::kActive), localUsername_,
        [weakSelf]() -> std::shared_ptr<const IDtlsMediaDescription> {
            // The media is looked up at each call, so a handler sees what the latest Initialize
            // stored. Once the manager is gone the retriever yields null.
            const auto self = weakSelf.lock();
            return self ? self->GetRemoteMedia() : nullptr;
        },
        addressPair, dtlsContextManager_, dtlsHandler, timerFactory_, logger_);
    dtlsMessageHandlers_.emplace(*addressPair, handler);
    return handler;
}

bool DtlsMessageHandlerManager::IsFull(const network::SenderReceiverSocketAddressPair& addressPair) const {
    if (dtlsMessageHandlers_.size() < kMaximumHandlers) {
        return false;
    }
    // Each refusal is counted, while the warning below is throttled, so the counter and not the
    // log tells how often this happened.
    handlersFullDrops.CountOnly();
    TAVRIN_LOG_THROTTLED(logger_, Warn, std::chrono::seconds(5))
        << "Refusing a DTLS handler for [" << addressPair << "]: the socket has [" << kMaximumHandlers << "] already";
    return true;
}

// Tries the exact pair first and then the pair formed with the socket's own endpoint. Null means
// that neither is known, and TryHandleMessage then treats the pair as new.
std::shared_ptr<DtlsMessageHandler> DtlsMessageHandlerManager::FindHandler(
    const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const network::SenderReceiverSocketAddressPair& addressPair) const {
    const auto found = dtlsMessageHandlers_.find(addressPair);
    if (found != dtlsMessageHandlers_.end()) {
        return found->second;
    }
    // A datagram that reached another local address of the socket belongs to the pair of its sender and
    // the socket's own endpoint.
    const auto local = socket->GetLocalEndpoint();
    if (addressPair.GetRemoteEndpoint()->GetProtocol() != local->GetProtocol()) {
        return nullptr;
    }
    const auto alternative =
        dtlsMessageHandlers_.find(network::SenderReceiverSocketAddressPair(addressPair.GetRemoteEndpoint(), local));
    return alternative != dtlsMessageHandlers_.end() ? alternative->second : nullptr;
}

// Returns false for a datagram that is refused on the way, and otherwise whatever the handler
// reports. Pairs that already have a handler skip the ICE check, but their datagrams still have to
// pass the record check.
bool DtlsMessageHandlerManager::TryHandleMessage(
    const memory::Buffer2View<const uint8_t*>& message, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "handle dtls message");
    std::shared_ptr<DtlsMessageHandler> handler = FindHandler(socket, *addressPair);
    std::shared_ptr<IDtlsIceConnection> connection;
    if (!handler) {
        Role undecided = Role::kUndecided;
        // Only an undecided role changes: a role that Initialize has set, active or passive, makes
        // the exchange fail and stays as it is.
        isActive_.compare_exchange_strong(undecided, Role::kPassive);
        // State is kept only for pairs that ICE has validated: a datagram from anywhere else makes none.
        if (iceConnections_ == nullptr || !iceConnections_->TryGetConnection(*addressPair, &connection)) {
            LogNotReady(message, socket, *addressPair);
            return false;
        }
    }
    // A record that runs past the datagram, or bytes after the last record, is never handed on.
    if (!RecordsFillDatagram(message)) {
        TAVRIN_DROP_INPUT_TO(logger_, malformedRecordDrops)
            << "Dropping a DTLS datagram of [" << message.GetSize() << "] bytes from [" << *addressPair
            << "]: its records do not fill it exactly";
        return false;
    }
    if (!handler) {
        // Asked before the engine is created, so that a full map does not cost an engine that
        // would be thrown away. CreateDtlsMessageHandler asks again because it can also be called
        // directly.
        if (IsFull(*addressPair)) {
            return false;
        }
        // The connection is set only on the path without a handler, where the ICE lookup
        // succeeded, so it must not be used outside this block. Its round trip time goes to both
        // the engine and the handler's first timeout.
        const auto roundTripTime = connection->GetLastVerifiedRoundTripTime();
        const auto dtlsHandler = openSslDtlsHandlerFactory_->CreateOpenSslDtlsHandler(
            isActive_.load() == Role::kActive, dtlsContextManager_->GetTlsCertificateAndRsaKey(), addressPair, socket,
            roundTripTime, logger_);
        // Without an engine nothing has been stored for the pair, so its next datagram goes
        // through the same creation steps again.
        if (!dtlsHandler) {
            return false;
        }
        handler = CreateDtlsMessageHandler(addressPair, dtlsHandler, roundTripTime);
        if (!handler) {
            return false;
        }
    }
    LogRecords(message, *addressPair);
    return handler->HandleMessage(message, socket, addressPair);
}

void DtlsMessageHandlerManager::LogRecords(const memory::Buffer2View<const uint8_t*>& message,
                                           const network::SenderReceiverSocketAddressPair& addressPair) const {
    // Parsing serves only the log here, since the handler gets the raw datagram, so it is skipped
    // unless Debug output can pass.
    if (!logger_->PassesPrefilter(logging::LogLevel::Debug)) {
        return;
    }
    memory::Buffer2View<const uint8_t*> remainder;
    for (const auto& entry : dtlsMessageReader_->ParseMessages(message, &remainder)) {
        if (entry.message) {
            TAVRIN_LOG(logger_, Debug) << "<: [" << addressPair << "] Received [" << **entry.message << "]";
        }
    }
}

void DtlsMessageHandlerManager::LogNotReady(const memory::Buffer2View<const uint8_t*>& message,
                                            const std::shared_ptr<network::ISocketReaderWriter>& socket,
                                            const network::SenderReceiverSocketAddressPair& addressPair) const {
    // Counted before the throttle decides, so datagrams whose log line is suppressed are included.
    unvalidatedSourceDrops.CountOnly();
    // Anyone can send to the port: the records are parsed and printed only for a line that is written.
    static logging::SiteThrottle throttle{std::chrono::seconds(system::InputDropCounter::kThrottleWindowSeconds)};
    // The throttle is a function-local static shared by all managers, so many sockets together
    // still write at its single rate. The parsing sits in the loop body and is skipped when the
    // statement tests false.
    for (logging::LogStatement statement(*logger_, logging::LogLevel::Info, system::InputDropCounter::Decide(throttle));
         statement; statement.Push()) {
        statement.Stream() << "Received a DTLS message on [" << addressPair << "] and [" << *socket
                           << "] without being ready to receive it: " << [&] {
                                  memory::Buffer2View<const uint8_t*> remainder;
                                  std::ostringstream records;
                                  // Empty before the first record and a comma afterwards, so three
                                  // records print as "a, b, c" with no separator at either end.
                                  const char* separator = "";
                                  for (const auto& entry : dtlsMessageReader_->ParseMessages(message, &remainder)) {
                                      records << separator;
                                      separator = ", ";
                                      // The outer level may be empty and the value inside it may
                                      // be null; the two print differently, and both are ruled out
                                      // before the double dereference.
                                      if (!entry.message) {
                                          records << "N/A";
                                      } else if (!*entry.message) {
                                          records << "NULL";
                                      } else {
                                          records << **entry.message;
                                      }
                                  }
                                  return records.str();
                              }();
    }
}

// Closes the monitors but erases no handler, so FindHandler still finds the entries afterwards.
// The loop walks the map itself, so closing a monitor must not lead to the removal of the entry
// being visited.
void DtlsMessageHandlerManager::CloseResponseMonitors() {
    for (const auto& entry : dtlsMessageHandlers_) {
        entry.second->GetDtlsMessageResponseMonitor()->Close();
    }
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
