/*
 * Plays the ICE side for DTLS tests with a list of known pairs and a list of listeners, both
 * guarded by one mutex. Add makes a pair findable through TryGetConnection, and Raise tells the
 * listeners about a connection; neither does the other's work, so a test calls both when it needs
 * both. Listeners run with the mutex released and can therefore call back into the object.
 */
#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Protocol/Dtls/IDtlsIceConnections.h"

#include <algorithm>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

// A validated pair as a test describes it.
class FakeDtlsIceConnection : public IDtlsIceConnection {
public:
    explicit FakeDtlsIceConnection(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& addressPair)
        : addressPair_(addressPair) {}

    std::shared_ptr<network::SenderReceiverSocketAddressPair> GetAddressPair() const override { return addressPair_; }
    std::optional<std::chrono::microseconds> GetLastVerifiedRoundTripTime() const override { return roundTripTime; }
    std::vector<IceComponentId> GetComponentIds() const override { return componentIds; }
    bool IsLocalStunDisabled() const override { return stunDisabled; }
    void Print(std::ostream* stream) const override { *stream << "FakeDtlsIceConnection[" << *addressPair_ << "]"; }

    std::optional<std::chrono::microseconds> roundTripTime;
    std::vector<IceComponentId> componentIds{IceComponentId::kRtp};
    bool stunDisabled = false;

private:
    const std::shared_ptr<network::SenderReceiverSocketAddressPair> addressPair_;
};

// The validated pairs of a test and the new-pair event, raised on the caller's thread.
class FakeDtlsIceConnections : public IDtlsIceConnections, public std::enable_shared_from_this<FakeDtlsIceConnections> {
public:
    // The remote endpoint must match in full, the local one by port and protocol alone, so a pair
    // stored for local port 5000 is also found under another local address with that port. Among
    // duplicates the first one added wins, and on false the output is left alone.
    bool TryGetConnection(const network::SenderReceiverSocketAddressPair& addressPair,
                          std::shared_ptr<IDtlsIceConnection>* connection) const override {
        std::lock_guard<std::mutex> lock(mutex_);
        // Checked before the known pairs, so once set, each lookup returns a new object and
        // settings made on a connection from Add are not seen.
        if (acceptAnyPair_) {
            *connection =
                std::make_shared<FakeDtlsIceConnection>(std::make_shared<network::SenderReceiverSocketAddressPair>(
                    addressPair.GetRemoteEndpoint(), addressPair.GetLocalEndpoint()));
            return true;
        }
        for (const auto& known : connections_) {
            const auto& pair = *known->GetAddressPair();
            if (*pair.GetRemoteEndpoint() == *addressPair.GetRemoteEndpoint() &&
                pair.GetLocalEndpoint()->GetPort() == addressPair.GetLocalEndpoint()->GetPort() &&
                pair.GetLocalEndpoint()->GetProtocol() == addressPair.GetLocalEndpoint()->GetProtocol()) {
                *connection = known;
                return true;
            }
        }
        return false;
    }

    std::unique_ptr<disposable::IDisposable> RegisterNewConnectionEventHandler(
        const NewConnectionListenerType& listener) override {
        std::lock_guard<std::mutex> lock(mutex_);
        // The shared pointer gives the listener an identity: removal compares these pointers, not
        // the callables.
        auto shared = std::make_shared<NewConnectionListenerType>(listener);
        listeners_.push_back(shared);
        // A weak pointer lets the handle outlive this object without keeping it alive. The object
        // must be owned by a shared_ptr, otherwise this pointer is empty and disposal removes
        // nothing.
        const std::weak_ptr<FakeDtlsIceConnections> weakSelf = weak_from_this();
        return disposableFactory_.CreateAllDisposable([weakSelf, shared] {
            if (const auto self = weakSelf.lock()) {
                std::lock_guard<std::mutex> lock(self->mutex_);
                auto& listeners = self->listeners_;
                listeners.erase(std::remove(listeners.begin(), listeners.end(), shared), listeners.end());
            }
        });
    }

    // Validates the pair; it is then known to TryGetConnection.
    std::shared_ptr<FakeDtlsIceConnection> Add(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        auto connection = std::make_shared<FakeDtlsIceConnection>(pair);
        std::lock_guard<std::mutex> lock(mutex_);
        connections_.push_back(connection);
        return connection;
    }

    // The new-connection event, as ICE raises it once a pair is validated.
    void Raise(const std::shared_ptr<IDtlsIceConnection>& connection,
               const std::shared_ptr<network::ISocketReaderWriter>& socket) {
        std::vector<std::shared_ptr<NewConnectionListenerType>> snapshot;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            // Listeners are called from a copy without the lock, as std::mutex is not recursive
            // and a listener that registers, disposes or looks up a pair would otherwise lock it
            // twice. One registered during the round waits for the next Raise; one disposed during
            // it may still be called.
            snapshot = listeners_;
        }
        for (const auto& listener : snapshot) {
            // False means the listener is done: if the second of three returns it, the third still
            // runs and two remain registered.
            if (!(*listener)(connection, socket)) {
                std::lock_guard<std::mutex> lock(mutex_);
                listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
            }
        }
    }

    // Stands for ICE having validated whatever pair a peer of unknown address will use.
    void AcceptAnyPair() {
        std::lock_guard<std::mutex> lock(mutex_);
        // Nothing resets this flag, so it holds for the rest of the object's life.
        acceptAnyPair_ = true;
    }

    size_t GetListenerCount() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return listeners_.size();
    }

private:
    const disposable::DisposableFactory disposableFactory_;
    mutable std::mutex mutex_;
    std::vector<std::shared_ptr<FakeDtlsIceConnection>> connections_;
    std::vector<std::shared_ptr<NewConnectionListenerType>> listeners_;
    bool acceptAnyPair_ = false;
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
