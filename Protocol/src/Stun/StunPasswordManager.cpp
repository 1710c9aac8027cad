#include "Protocol/Stun/StunPasswordManager.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace stun {

StunPasswordManager::StunPasswordManager(StunLocalRemoteType, const std::shared_ptr<const event::EventHandlerFactory>&,
                                         const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory)
    : disposableFactory_(disposableFactory) {}

StunPasswordManager::~StunPasswordManager() {
    TAVRIN_DEBUG_ASSERT(passwords_.empty(), "Password dictionary should be empty on destruction");
}

bool StunPasswordManager::ContainsPasswordForUsername(const std::string& userName) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "checking for a password");
    return passwords_.count(userName) != 0;
}

std::unique_ptr<disposable::IDisposable> StunPasswordManager::AddPassword(const std::string& userName,
                                                                          const std::string& password) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "add password");
    if (!passwords_.emplace(userName, password).second) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to add username [" << userName << "] and password [***]");
        return nullptr;
    }
    auto self = shared_from_this();
    return disposableFactory_->CreateAllDisposable([self, userName]() { self->RemovePassword(userName); });
}

void StunPasswordManager::RemovePassword(const std::string& userName) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "remove password");
    if (passwords_.erase(userName) == 0) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to remove password for username [" << userName << "]");
    }
}

bool StunPasswordManager::TryGetPassword(const std::string& userName, std::string* password) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "try get password");
    const auto found = passwords_.find(userName);
    if (found == passwords_.end()) {
        return false;
    }
    *password = found->second;
    return true;
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
