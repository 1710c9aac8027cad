#pragma once

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Disposable/IDisposable.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/IStunPasswordManager.h"
#include "Protocol/Stun/StunLocalRemoteType.h"

#include <memory>
#include <string>
#include <unordered_map>

namespace tavrin {
namespace protocol {
namespace stun {

// ICE passwords by user name for one side of one socket. Confined to one thread (checked).
class StunPasswordManager : public IStunPasswordManager, public std::enable_shared_from_this<StunPasswordManager> {
public:
    StunPasswordManager(StunLocalRemoteType side,
                        const std::shared_ptr<const event::EventHandlerFactory>& eventHandlerFactory,
                        const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory);
    ~StunPasswordManager() override;

    bool ContainsPasswordForUsername(const std::string& userName) const;
    // Null when the user name is registered already; otherwise disposing the result removes it.
    std::unique_ptr<disposable::IDisposable> AddPassword(const std::string& userName, const std::string& password);
    void RemovePassword(const std::string& userName);
    bool TryGetPassword(const std::string& userName, std::string* password) const override;

private:
    const std::shared_ptr<const disposable::DisposableFactory> disposableFactory_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    std::unordered_map<std::string, std::string> passwords_;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
