#include "Protocol/Stun/StunPasswordManagersBySocketId.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace stun {

StunPasswordManagersBySocketId::StunPasswordManagersBySocketId(
    const std::shared_ptr<const StunPasswordManagerFactory>& factory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : factory_(factory), disposableFactory_(disposableFactory) {}

bool StunPasswordManagersBySocketId::ContainsPasswordManagersForSocketId(const network::SocketId& socketId) const {
    return !table_.ValueFor(socketId, Managers()).empty();
}

std::unique_ptr<disposable::IDisposable> StunPasswordManagersBySocketId::AddPasswordManagers(
    const network::SocketId& socketId) {
    Managers managers;
    managers.emplace(StunLocalRemoteType::kLocal, factory_->CreateStunPasswordManager(StunLocalRemoteType::kLocal));
    managers.emplace(StunLocalRemoteType::kRemote, factory_->CreateStunPasswordManager(StunLocalRemoteType::kRemote));
    if (!table_.Insert(socketId, managers)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add password manager for [" << socketId << "]");
    }
    auto self = shared_from_this();
    return disposableFactory_->CreateAllDisposable([self, socketId]() { self->RemovePasswordManager(socketId); });
}

void StunPasswordManagersBySocketId::RemovePasswordManager(const network::SocketId& socketId) {
    if (!table_.RemoveMapping(socketId)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to remove StunPasswordManager for [" << socketId << "]");
    }
}

bool StunPasswordManagersBySocketId::TryGetPasswordManager(const network::SocketId& socketId, StunLocalRemoteType side,
                                                           std::shared_ptr<StunPasswordManager>* manager) const {
    const Managers managers = table_.ValueFor(socketId, Managers());
    if (managers.empty()) {
        return false;
    }
    *manager = managers.at(side);
    return true;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
