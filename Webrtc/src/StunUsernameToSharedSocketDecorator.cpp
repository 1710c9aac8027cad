/*
 * Hands each datagram read from a shared socket to the decorator of the connection it belongs to.
 * TryHandleRead first looks for a route of the address pair; without one, a STUN datagram goes
 * through LearnFromStun and other packets are matched through the registered managers, and success
 * adds a route that later datagrams use directly. A route can be made only for a user name known
 * from both AddSocket and AddStunUsername. The disposables those two return undo the registration.
 * One mutex guards the tables, and objects taken out of them are kept in locals that outlive the
 * lock.
 */
#include "StunUsernameToSharedSocketDecorator.h"

#include "Common/Disposable/NullDisposable.h"
#include "Common/Logging/LogStatement.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Network/SharedSocketDecorator.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Webrtc/PacketIdentifier.h"

#include <chrono>
#include <exception>
#include <utility>

namespace tavrin {
namespace webrtc {

using namespace std::chrono_literals;
using protocol::stun::parsing::StunMessage;

namespace {

// A datagram of a sender no connection knows, dropped unread; a STUN message that binds it to none.
system::InputDropCounter unboundSourceDrops("unbound-source");
system::InputDropCounter unboundStunDrops("stun-unbound");

}  // namespace

StunUsernameToSharedSocketDecorator::StunUsernameToSharedSocketDecorator(
    const std::shared_ptr<protocol::stun::StunBufferedMessageReaderManager>& readerManager,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<environment::ITimeProvider>& timeProvider, const std::shared_ptr<logging::Logger>& logger)
    : readerManager_(readerManager),
      disposableFactory_(disposableFactory),
      logger_(logger->Clone()),
      stunBinaryLogger_("BinaryLogs/stunMessage.bin", timeProvider, false) {
    // The load factor is set first because reserve derives the bucket count from it: 1024 routes
    // at 1.0 need at least 1024 buckets. The table never grows beyond that, so no insertion has to
    // rehash while the lock is held.
    addressPairData_.max_load_factor(1.0f);
    addressPairData_.reserve(kMaximumRoutes);
}

// Returns true once a decorator has taken the datagram, and false when it was dropped or an
// exception was caught.
bool StunUsernameToSharedSocketDecorator::TryHandleRead(
    const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    try {
        // std::move is only a cast here: TryRouteBoundPair takes the buffer only when it finds a
        // route, so after false the data is still whole for the code below.
        if (TryRouteBoundPair(std::move(data), addressPair)) {
            return true;
        }
        const ProtocolType type = PacketIdentifier::GetProtocolType(data);
        TAVRIN_LOG_THROTTLED(logger_, Info, 2s) << "Received [" << type << "] packet on address pair [" << *addressPair
                                                << "] that doesn't have a handler for it.";
        if (type == ProtocolType::Stun) {
            return LearnFromStun(socket, std::move(data), addressPair);
        }
        // Without STUN, only a pair that a connection's managers already know binds: the remote candidate
        // of a section without checks is one. Anything else from an unknown sender is dropped unread.
        std::string username;
        std::shared_ptr<network::SharedSocketDecorator> target;
        // The order matters: the second call needs the name found by the first. When the first
        // fails the name is empty, and that is what the log below shows.
        if (!TryGetLocalUsername(addressPair, &username) ||
            !TryAssociateAddressPairToSocketDecorator(username, socket, addressPair, &target)) {
            unboundSourceDrops.CountOnly();
            TAVRIN_LOG_THROTTLED_SITE(logger_, Info, 2s)
                << "Unable to associate address pair [" << *addressPair << "] to socket [" << *socket << "] for ["
                << type << "] packet with username [" << username << "]";
            return false;
        }
        TAVRIN_LOG(logger_, Info) << "Associated address pair [" << *addressPair << "] from [" << type
                                  << "] packet with username [" << username << "] and socket [" << *socket << "]";
        // The datagram that made the route is delivered too, so the first packet of a pair is not
        // lost.
        target->TriggerRead(std::move(data), addressPair);
        return true;
    } catch (const std::exception& e) {
        // Network input must never end the read thread (two user names on one pair, for example).
        unboundSourceDrops.CountOnly();
        TAVRIN_LOG_THROTTLED_SITE(logger_, Error, 2s) << "Routing a packet of address pair [" << *addressPair
                                                      << "] on socket [" << *socket << "] failed [" << e.what() << "]";
        return false;
    }
}

// Returns false, with the buffer untouched, when the pair has no route. The decorator pointer is
// copied under the lock and used after it: the copy keeps the decorator alive if the route is
// removed meanwhile, and code reached by TriggerRead may call back into this class without
// blocking on the mutex, which is not recursive.
bool StunUsernameToSharedSocketDecorator::TryRouteBoundPair(
    memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    std::shared_ptr<network::SharedSocketDecorator> target;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = addressPairData_.find(addressPair);
        if (found == addressPairData_.end()) {
            return false;
        }
        // A counter serves as the clock: each use or new route takes the next number, so the
        // smallest lastUse marks the route unused for longest.
        found->second.lastUse = ++uses_;
        target = found->second.sharedSocketDecorator;
    }
    target->TriggerRead(std::move(data), addressPair);
    return true;
}

// Parses a STUN datagram from a pair without a route, looks for the first message that leads to a
// registered user name, binds the pair to it and forwards the datagram. Returns false when nothing
// could be parsed or no message leads to a binding.
bool StunUsernameToSharedSocketDecorator::LearnFromStun(
    const std::shared_ptr<network::ISocketReaderWriter>& socket, memory::Buffer2&& data,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair) {
    // Logged before parsing, so datagrams that are refused later are in the binary log as well.
    stunBinaryLogger_.Log(memory::Buffer2View<const uint8_t*>(data));
    std::vector<std::shared_ptr<StunMessage>> messages;
    memory::Buffer2 buffered;
    // The reader gets a shallow copy because the original buffer is still needed for the decorator
    // at the end.
    const bool read = readerManager_->TryHandleRead(data.CreateShallowCopy(), addressPair, &messages, &buffered);
    // A datagram holds whole messages: nothing of an unbound pair is kept for the next one.
    readerManager_->RemoveReader(addressPair);
    // Past this point there is at least one message, which the messages.front() calls in the log
    // statements depend on.
    if (!read || messages.empty()) {
        return false;
    }
    const ProtocolType bufferedType = PacketIdentifier::GetProtocolType(buffered);
    bool ready = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Only a snapshot that picks the log message and skips useless work. A name may come or go
        // right after it, which does no harm because the association looks the name up again under
        // the lock.
        ready = !usernameData_.empty();
    }
    std::shared_ptr<network::SharedSocketDecorator> target;
    if (!ready) {
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, 2s)
            << "Received a stun message [" << *messages.front() << "] before being ready for it on address pair ["
            << *addressPair << "] and socket [" << *socket << "]";
    } else {
        // Messages are tried in order and the first that binds ends the search. If the first fails
        // its integrity check and the second binds, a third is not looked at.
        for (const auto& message : messages) {
            std::string username;
            std::string remoteUsername;
            // A message that carries user names must prove them. One that carries none, as is
            // usual for a STUN response, can still bind if the managers already know its address
            // pair.
            if (message->TryGetUsernamePair(&username, &remoteUsername)) {
                // This has to come before the association: once the pair has a route,
                // TryRouteBoundPair forwards its datagrams without coming back here.
                if (!IsAuthenticated(*message, username)) {
                    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, 2s)
                        << "Refusing stun message [" << *message << "] on address pair [" << *addressPair
                        << "] and socket [" << *socket << "]: its MESSAGE-INTEGRITY does not verify for username ["
                        << username << "]";
                    continue;
                }
            } else if (!TryGetLocalUsername(addressPair, &username)) {
                TAVRIN_LOG_THROTTLED_SITE(logger_, Info, 2s)
                    << "Received a stun message [" << *message << "] and couldn't get a username from it nor from "
                    << "the address pair [" << *addressPair << "] on socket [" << *socket << "]";
                continue;
            }
            if (TryAssociateAddressPairToSocketDecorator(username, socket, addressPair, &target)) {
                break;
            }
        }
    }
    if (target == nullptr) {
        unboundStunDrops.CountOnly();
        TAVRIN_LOG_THROTTLED_SITE(logger_, Info, 2s)
            << "Unable to associate address pair [" << *addressPair << "] to socket [" << *socket << "] for ["
            << bufferedType << "] packet with [" << *messages.front() << "]";
        return false;
    }
    TAVRIN_LOG(logger_, Info) << "Associated address pair [" << *addressPair << "] from [" << bufferedType
                              << "] packet with [" << *messages.front() << "] and socket [" << *socket << "]";
    // The decorator gets the complete datagram, with all its messages, and not just the one that
    // bound the pair.
    target->TriggerRead(std::move(data), addressPair);
    return true;
}

// The password manager is copied out under the lock and asked after it, so a slow manager, or one
// that calls back into this class, doesn't hold up routing.
bool StunUsernameToSharedSocketDecorator::IsAuthenticated(const StunMessage& message,
                                                          const std::string& username) const {
    std::shared_ptr<const protocol::stun::IStunPasswordManager> passwords;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = usernameData_.find(username);
        if (found == usernameData_.end()) {
            return false;
        }
        passwords = found->second.localPasswordManager;
    }
    std::string password;
    // A missing manager, a failed look-up and an empty password each refuse the message before its
    // integrity is computed.
    return passwords != nullptr && passwords->TryGetPassword(username, &password) && !password.empty() &&
           message.VerifyIntegrity(password);
}

// For each registration, asks the connections first, then the candidates, then the servers, and
// stops at the first answer.
bool StunUsernameToSharedSocketDecorator::TryGetLocalUsername(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair, std::string* username) const {
    std::shared_ptr<const Registrations> registrations;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The list is never changed once published, only replaced, so it can be walked without the
        // lock. It may name a user that is deregistered meanwhile;
        // TryAssociateAddressPairToSocketDecorator checks for that.
        registrations = registrations_;
    }
    // No user name is preferred: the first whose managers know the pair answers.
    for (const auto& [registered, data] : *registrations) {
        std::shared_ptr<protocol::stun::StunConnection> connection;
        if (data.stunConnectionManager != nullptr &&
            data.stunConnectionManager->TryGetStunConnection(addressPair, &connection) && connection != nullptr) {
            // The name comes from the connection's own local credentials, not from the
            // registration. Unset or empty credentials are no answer, and the search goes on with
            // the candidates.
            const auto& credentials = connection->GetCredentials(protocol::stun::StunLocalRemoteType::kLocal);
            if (credentials.isSet && !credentials.username.empty()) {
                *username = credentials.username;
                return true;
            }
        }
        // One pointer captured, so that the visitor fits in the function object without an allocation.
        struct Search {
            const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair;
            std::string* username;
            bool found;
        } search{addressPair, username, false};
        if (data.stunConnectionCandidateManager != nullptr) {
            data.stunConnectionCandidateManager->VisitStunConnectionCandidateCollections(
                [s = &search](const network::LocalSocketIdAndRemoteAddress&,
                              const std::shared_ptr<protocol::stun::StunConnectionCandidateCollection>& collection) {
                    std::string local;
                    std::string remote;
                    // The visitor has no way to stop the visit, so the flag makes the first match
                    // stand and the remaining collections do nothing.
                    if (!s->found && collection->TryGetUserNamesForStunMessage(s->addressPair, &local, &remote) &&
                        !local.empty()) {
                        *s->username = local;
                        s->found = true;
                    }
                });
        }
        if (search.found) {
            return true;
        }
        std::shared_ptr<protocol::stun::StunServer> server;
        // A server match yields no credentials to read, so the name of the registration itself is
        // the answer.
        if (data.stunServerManager != nullptr && data.stunServerManager->TryGetStunServer(addressPair, &server)) {
            *username = registered;
            return true;
        }
    }
    // TryHandleRead logs the name after a failure, so it is emptied rather than left with an
    // earlier value.
    username->clear();
    return false;
}

// Binds the pair to the decorator registered for the user name and returns that decorator. Returns
// false, with the output untouched, when the name lacks either its socket or its managers.
bool StunUsernameToSharedSocketDecorator::TryAssociateAddressPairToSocketDecorator(
    const std::string& username, const std::shared_ptr<network::ISocketReaderWriter>& socket,
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair,
    std::shared_ptr<network::SharedSocketDecorator>* socketDecorator) {
    // Released after the lock, so no destructor runs under it.
    DataPerAddressPair evicted;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto socketFound = usernameToSocket_.find(username);
        // Both tables are checked under one lock, so a name deregistered since the caller found it
        // gets no new route.
        if (socketFound != usernameToSocket_.end() && usernameData_.count(username) != 0) {
            // Another call may have bound the pair since TryRouteBoundPair missed it. That route
            // then stays as it is and nothing is pushed out.
            if (addressPairData_.find(addressPair) == addressPairData_.end()) {
                // Only a new pair meeting a full table pays for this scan over all routes. With
                // lastUse values 7, 3 and 9, the route with 3 goes, which keeps the size at the
                // limit after the insertion.
                if (addressPairData_.size() >= kMaximumRoutes) {
                    auto oldest = addressPairData_.begin();
                    for (auto it = addressPairData_.begin(); it != addressPairData_.end(); ++it) {
                        if (it->second.lastUse < oldest->second.lastUse) {
                            oldest = it;
                        }
                    }
                    evicted = std::move(oldest->second);
                    addressPairData_.erase(oldest);
                }
                addressPairData_.emplace(addressPair, DataPerAddressPair{socketFound->second, username, ++uses_});
            }
            *socketDecorator = socketFound->second;
            return true;
        }
    }
    TAVRIN_LOG_THROTTLED_SITE(logger_, Info, 2s) << "Unable to find username [" << username << "] on address pair ["
                                                 << *addressPair << "] and socket [" << *socket << "]";
    return false;
}

// The returned disposable removes the registration again. A refused call gets one that does
// nothing, so disposing it can't remove the registration that was there first.
std::unique_ptr<disposable::IDisposable> StunUsernameToSharedSocketDecorator::AddSocket(
    const std::string& username, const std::shared_ptr<network::SharedSocketDecorator>& socket) {
    bool inserted = false;
    if (!username.empty() && socket != nullptr) {
        std::lock_guard<std::mutex> lock(mutex_);
        // Names and decorators are paired one to one: a second socket for a name is refused, and
        // so is a second name for a socket. Both maps change together, or the check would go wrong
        // later.
        if (usernameToSocket_.count(username) == 0 && socketToUsername_.count(socket.get()) == 0) {
            usernameToSocket_.emplace(username, socket);
            socketToUsername_.emplace(socket.get(), username);
            inserted = true;
        }
    }
    if (!inserted) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add stun username [" << username << "] for socket ["
                                                                   << (socket ? socket.get() : nullptr) << "]");
        return std::make_unique<disposable::NullDisposable>();
    }
    // The callback holds a shared pointer to this object, so the registration can be undone even
    // after other owners have let go. It also means the object must itself be owned by a
    // shared_ptr.
    return disposableFactory_->CreateAllDisposable(
        [self = shared_from_this(), username] { self->DeregisterUsernameToSocket(username); });
}

std::unique_ptr<disposable::IDisposable> StunUsernameToSharedSocketDecorator::AddStunUsername(
    const std::string& username, const std::shared_ptr<protocol::stun::StunConnectionManager>& connectionManager,
    const std::shared_ptr<protocol::stun::StunConnectionCandidateManager>& candidateManager,
    const std::shared_ptr<protocol::stun::StunServerManager>& serverManager,
    const std::shared_ptr<const protocol::stun::IStunPasswordManager>& localPasswordManager) {
    bool inserted = false;
    std::shared_ptr<const Registrations> replaced;
    if (!username.empty()) {
        std::lock_guard<std::mutex> lock(mutex_);
        // emplace leaves an existing entry alone, so a name registered twice keeps its first
        // managers and the second call gets the disposable that does nothing.
        inserted = usernameData_
                       .emplace(username, DataPerUsername{connectionManager, candidateManager, serverManager,
                                                          localPasswordManager})
                       .second;
        if (inserted) {
            // The old list moves into a local declared outside the locked block, so if this was
            // its last reference it is destroyed after the unlock.
            replaced = std::exchange(registrations_, MakeRegistrations());
        }
    }
    if (!inserted) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add stun username [" << username << "] for DataPerUsername");
        return std::make_unique<disposable::NullDisposable>();
    }
    return disposableFactory_->CreateAllDisposable(
        [self = shared_from_this(), username] { self->DeregisterUsername(username); });
}

void StunUsernameToSharedSocketDecorator::DeregisterUsernameToSocket(const std::string& username) {
    // Declared before the lock guard on purpose: locals are destroyed in reverse order, so the
    // mutex is released before the decorator reference is dropped.
    std::shared_ptr<network::SharedSocketDecorator> released;
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = usernameToSocket_.find(username);
    if (found == usernameToSocket_.end()) {
        return;
    }
    // Pairs bound already keep reaching the decorator.
    socketToUsername_.erase(found->second.get());
    // Moved out only after the reverse entry was erased by its raw pointer, since a moved-from
    // shared_ptr is null and would no longer find that entry.
    released = std::move(found->second);
    usernameToSocket_.erase(found);
}

// Unlike DeregisterUsernameToSocket, this also removes the routes bound under the name, so the
// next datagram of such a pair has to be matched anew.
void StunUsernameToSharedSocketDecorator::DeregisterUsername(const std::string& username) {
    std::vector<DataPerAddressPair> released;
    DataPerUsername data;
    std::shared_ptr<const Registrations> replaced;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto found = usernameData_.find(username);
        if (found == usernameData_.end()) {
            return;
        }
        data = std::move(found->second);
        usernameData_.erase(found);
        // Must follow the erase, because MakeRegistrations copies the table as it stands; the
        // other way round the removed name would stay in the published list.
        replaced = std::exchange(registrations_, MakeRegistrations());
        // Routes are keyed by address pair, so finding those of one user name takes a walk over
        // the whole table. erase returns the next position, which is why the iterator advances
        // only in the other branch.
        for (auto it = addressPairData_.begin(); it != addressPairData_.end();) {
            if (it->second.username == username) {
                released.push_back(std::move(it->second));
                it = addressPairData_.erase(it);
            } else {
                ++it;
            }
        }
    }
}

std::shared_ptr<const StunUsernameToSharedSocketDecorator::Registrations>
StunUsernameToSharedSocketDecorator::MakeRegistrations() const {
    // Copies the names and the shared pointers, not the managers. The order follows the hash table
    // and is unspecified, so which registration TryGetLocalUsername asks first is not fixed.
    return std::make_shared<const Registrations>(usernameData_.begin(), usernameData_.end());
}

size_t StunUsernameToSharedSocketDecorator::GetRouteCount() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return addressPairData_.size();
}

}  // namespace webrtc
}  // namespace tavrin
