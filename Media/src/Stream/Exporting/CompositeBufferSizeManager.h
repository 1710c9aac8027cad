#pragma once

#include "Pipeline/Payload.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <functional>
#include <map>
#include <memory>
#include <ostream>
#include <vector>

namespace tavrin {
namespace media {
namespace stream {
namespace exporting {

// Bounds a queue per key of its payloads (a media type, say), each key with a manager of its own
// made on first use. Called under the queue's mutex only.
template <typename Key>
class CompositeBufferSizeManager final : public pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager {
public:
    using Manager = pipeline::threading::IProducerConsumerThreadFilterBufferSizeManager;
    using KeyOf = std::function<Key(const pipeline::Payload&)>;
    using ManagerFactory = std::function<std::shared_ptr<Manager>()>;

    static std::shared_ptr<CompositeBufferSizeManager> Create(KeyOf keyOf, ManagerFactory managerFactory) {
        return std::make_shared<CompositeBufferSizeManager>(std::move(keyOf), std::move(managerFactory));
    }

    CompositeBufferSizeManager(KeyOf keyOf, ManagerFactory managerFactory)
        : keyOf_(std::move(keyOf)), managerFactory_(std::move(managerFactory)) {}

    bool CanBufferMessage(const pipeline::threading::ProducerConsumerThreadFilterMessage& message,
                          std::ostream* reason) override {
        return ManagerOf(keyOf_(*message.payloadWithSink->first)).CanBufferMessage(message, reason);
    }
    void OnMessagesRemovedFromBuffer(
        const std::vector<pipeline::threading::ProducerConsumerThreadFilterMessage>& removed) override {
        for (const auto& message : removed) {
            ManagerOf(keyOf_(*message.payloadWithSink->first)).OnMessagesRemovedFromBuffer({message});
        }
    }
    void Print(std::ostream* stream) const override {
        *stream << "CompositeBufferSizeManager[managers=" << managers_.size() << "]";
    }

private:
    Manager& ManagerOf(const Key& key) {
        auto found = managers_.find(key);
        if (found == managers_.end()) {
            found = managers_.emplace(key, managerFactory_()).first;
        }
        return *found->second;
    }

    const KeyOf keyOf_;
    const ManagerFactory managerFactory_;
    std::map<Key, std::shared_ptr<Manager>> managers_;
};

}  // namespace exporting
}  // namespace stream
}  // namespace media
}  // namespace tavrin
