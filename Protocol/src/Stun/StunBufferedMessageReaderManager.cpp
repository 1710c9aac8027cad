#include "Protocol/Stun/StunBufferedMessageReaderManager.h"

#include "Common/Logging/LogStatement.h"
#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"

#include <boost/container_hash/hash.hpp>

namespace tavrin {
namespace protocol {
namespace stun {

size_t StunBufferedMessageReaderManager::KeyHash::operator()(const Key& key) const {
    size_t seed = 0;
    boost::hash_combine(seed, network::HashEndpoint(*key.local));
    boost::hash_combine(seed, network::HashEndpoint(*key.remote));
    return seed;
}

StunBufferedMessageReaderManager::StunBufferedMessageReaderManager(
    const std::shared_ptr<const parsing::IStunBufferedMessageReaderFactory>& readerFactory,
    const std::shared_ptr<logging::Logger>& logger)
    : readerFactory_(readerFactory), logger_(logger) {
    readers_.max_load_factor(1.0f);
}

bool StunBufferedMessageReaderManager::TryHandleRead(
    memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
    std::vector<std::shared_ptr<parsing::StunMessage>>* messages, memory::Buffer2* remaining) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const Key key{pair->GetLocalEndpoint(), pair->GetRemoteEndpoint()};
    auto found = readers_.find(key);
    if (found == readers_.end()) {
        if (readers_.size() >= kMaximumReaders) {
            auto oldest = readers_.begin();
            for (auto it = readers_.begin(); it != readers_.end(); ++it) {
                if (it->second.lastUse < oldest->second.lastUse) {
                    oldest = it;
                }
            }
            readers_.erase(oldest);
        }
        found = readers_.emplace(key, Entry{readerFactory_->Create(logger_), 0}).first;
    }
    found->second.lastUse = ++reads_;
    const auto reader = found->second.reader;
    if (!reader->PushDataAndCheckForCompleteStunMessage(std::move(data))) {
        return false;
    }
    if (reader->TryBuildMessages(messages, remaining)) {
        return true;
    }
    // The readers counted the drop.
    TAVRIN_DROP_DETAIL() << "Unable to read Stun Message.  Potentially this isn't a stun message: "
                         << logging::LoggingUtilities::HexByteBuffer2ViewToString(
                                memory::Buffer2View<const uint8_t*>(*remaining));
    return false;
}

void StunBufferedMessageReaderManager::RemoveReader(
    const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    const size_t removed = readers_.erase(Key{pair->GetLocalEndpoint(), pair->GetRemoteEndpoint()});
    TAVRIN_DEBUG_ASSERT(removed == 1,
                        "We should have removed 1 reader for [" << *pair << "], but we removed [" << removed << "]");
}

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
