#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Network/LocalSocketIdAndRemoteAddress.h"
#include "Common/Network/SenderReceiverSocketAddressPair.h"
#include "Common/Threading/ThreadAsserter.h"
#include "Protocol/Stun/Parsing/StunBufferedMessageReaderFactory.h"

#include <memory>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {

// One buffered STUN reader per address pair, for a user that reads stream bytes or not yet associated
// pairs: whole messages come out as they complete. At most kMaximumReaders pairs are kept; a new pair
// past it drops the oldest one's buffered bytes. Confined to one thread (checked).
class StunBufferedMessageReaderManager : public std::enable_shared_from_this<StunBufferedMessageReaderManager> {
public:
    static constexpr size_t kMaximumReaders = 256;

    StunBufferedMessageReaderManager(
        const std::shared_ptr<const parsing::IStunBufferedMessageReaderFactory>& readerFactory,
        const std::shared_ptr<logging::Logger>& logger);

    // True with the built messages appended and *remaining the bytes buffered; false when no whole message
    // is buffered yet or the buffered bytes were no STUN.
    bool TryHandleRead(memory::Buffer2&& data, const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair,
                       std::vector<std::shared_ptr<parsing::StunMessage>>* messages, memory::Buffer2* remaining);
    void RemoveReader(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair);

    size_t GetReaderCount() const { return readers_.size(); }

private:
    struct Key {
        std::shared_ptr<network::IEndpoint> local;
        std::shared_ptr<network::IEndpoint> remote;
        bool operator==(const Key& other) const { return *local == *other.local && *remote == *other.remote; }
    };
    struct KeyHash {
        size_t operator()(const Key& key) const;
    };
    struct Entry {
        std::shared_ptr<parsing::StunBufferedMessageReader> reader;
        uint64_t lastUse = 0;
    };

    const std::shared_ptr<const parsing::IStunBufferedMessageReaderFactory> readerFactory_;
    const std::shared_ptr<logging::Logger> logger_;
    tavrin::threading::ThreadAsserter threadAsserter_;
    std::unordered_map<Key, Entry, KeyHash> readers_;
    uint64_t reads_ = 0;
};

}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
