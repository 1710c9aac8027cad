/*
 * Holds an optional shared pointer to the current keychain and hands it out in three ways: by
 * reference with an exception when unset, as a raw pointer, or as a shared copy with a success
 * flag. Each method first asserts that it runs on the same thread, since the slot has no lock.
 */
#include "Rtp/RtpKeychainProvider.h"

#include "Common/System/Checks.h"

namespace tavrin {
namespace protocol {
namespace rtp {

void RtpKeychainProvider::SetRtpKeychain(const std::shared_ptr<RtpKeychain>& keychain) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(
        threadAsserter_,
        "void tavrin::protocol::rtp::RtpKeychainProvider::SetRtpKeychain(const std::shared_ptr<RtpKeychain> &), line "
            << 16);
    rtpKeychain_ = keychain;
}

const std::shared_ptr<RtpKeychain>& RtpKeychainProvider::GetRtpKeychain() const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(
        threadAsserter_,
        "std::shared_ptr<RtpKeychain> tavrin::protocol::rtp::RtpKeychainProvider::GetRtpKeychain() const, line " << 21);
    TAVRIN_CHECK(rtpKeychain_.has_value(), "rtpKeychain_ needs to be set");
    return *rtpKeychain_;
}

RtpKeychain* RtpKeychainProvider::TryGetRtpKeychain() const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtpKeychainProvider::TryGetRtpKeychain");
    // Null both for an unset slot and for a slot set to an empty pointer.
    return rtpKeychain_ ? rtpKeychain_->get() : nullptr;
}

bool RtpKeychainProvider::TryGetRtpKeychain(std::shared_ptr<RtpKeychain>* keychain) const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "RtpKeychainProvider::TryGetRtpKeychain");
    if (!rtpKeychain_) {
        return false;
    }
    *keychain = *rtpKeychain_;
    return true;
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
