/*
 * Finds the protocol object that belongs to a Kovra instance, using the address of the undecorated
 * instance as the key, so a decorator and the object it wraps lead to the same entry.
 */
#include "Api/Protocol/ProtocolRegistry.h"

#include "Sdk/Api/TransparentDecoratorHelper.h"
#include "Sdk/Kovra/KovraAdmin.h"

namespace tavrin {
namespace sdk {
namespace api {
namespace protocol {

const void* ProtocolRegistry::KeyOf(const tavrin::kovra::Kovra& kovra) {
    // Tried first, because an admin object is unwrapped through its own interface.
    if (const auto* admin = dynamic_cast<const tavrin::kovra::KovraAdmin*>(&kovra)) {
        return &TransparentDecoratorHelper::Unwrap<tavrin::kovra::KovraAdmin>(*admin);
    }
    return &TransparentDecoratorHelper::Unwrap<tavrin::kovra::Kovra>(kovra);
}

boost::optional<std::shared_ptr<IProtocol>> ProtocolRegistry::TryGetProtocol(const tavrin::kovra::Kovra& kovra) const {
    std::shared_ptr<IProtocol> protocol;
    // A missing entry gives boost::none, not a null pointer.
    if (!protocols_.TryValueFor(KeyOf(kovra), &protocol)) {
        return boost::none;
    }
    return protocol;
}

void ProtocolRegistry::Register(const tavrin::kovra::Kovra& kovra, const std::shared_ptr<IProtocol>& protocol) {
    // Replaces an earlier entry for the same instance. The key is a bare address that keeps
    // nothing alive, so unregister before the instance goes away, or a new one at that address
    // would find the old protocol.
    protocols_.AddOrUpdateMapping(KeyOf(kovra), protocol);
}

void ProtocolRegistry::Unregister(const tavrin::kovra::Kovra& kovra) {
    protocols_.RemoveMapping(KeyOf(kovra));
}

}  // namespace protocol
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
