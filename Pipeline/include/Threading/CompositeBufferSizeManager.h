/*
 * Splits the admission decision of one queue among inner managers chosen by a discriminator, so a
 * full manager for audio does not by itself refuse video. Admission finds or creates the manager
 * for the message's value and asks it; removal reports each message to the manager of the same
 * value. The discriminator must therefore give a payload the same value when it leaves the queue
 * as when it entered.
 */
#pragma once

#include "Common/Generic/IFactory.h"
#include "Common/Meta/TypeList.h"
#include "Common/System/Checks.h"
#include "Pipeline/Payload.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterMessage.h"

#include <boost/optional.hpp>

#include <functional>
#include <memory>
#include <ostream>
#include <unordered_map>
#include <vector>

namespace tavrin {
namespace pipeline {
namespace threading {

// Bounds each kind of payload on its own: one inner manager per value of a discriminator (for example
// the media type), made at the first message of that value and kept. Called under the queue's lock
// only, like every buffer-size manager; one composite serves one queue.
template <typename V>
class CompositeBufferSizeManager final : public IProducerConsumerThreadFilterBufferSizeManager {
public:
    using Discriminator = std::function<V(const Payload&)>;
    using ManagerFactory = tavrin::generic::IFactory<IProducerConsumerThreadFilterBufferSizeManager, meta::TypeList<>>;

    // Every value gets a manager of the default factory.
    static std::shared_ptr<CompositeBufferSizeManager> Create(const Discriminator& discriminator,
                                                              const std::shared_ptr<ManagerFactory>& defaultFactory) {
        // The constructor is private, so std::make_shared could not reach it. No per-value
        // factories are passed, which leaves the default factory to serve every value.
        return std::shared_ptr<CompositeBufferSizeManager>(
            new CompositeBufferSizeManager(discriminator, boost::none, defaultFactory));
    }

    bool CanBufferMessage(const ProducerConsumerThreadFilterMessage& message, std::ostream* reason) override {
        // The message must carry a payload with its sink, since both pointers are dereferenced
        // unchecked.
        const V value = discriminator_(*message.payloadWithSink->first);
        auto entry = managers_.find(value);
        if (entry == managers_.end()) {
            // A null result is stored too, so later messages of this value are refused without
            // another factory lookup.
            entry = managers_.emplace(value, GetBufferSizeManagerFor(value)).first;
        }
        if (entry->second) {
            return entry->second->CanBufferMessage(message, reason);
        }
        // The caller may pass null when it does not want the reason.
        if (reason != nullptr) {
            *reason << "Unable to get a queue size manager";
        }
        return false;
    }

    void OnMessagesRemovedFromBuffer(const std::vector<ProducerConsumerThreadFilterMessage>& removed) override {
        for (const auto& message : removed) {
            const V value = discriminator_(*message.payloadWithSink->first);
            const auto entry = managers_.find(value);
            if (entry == managers_.end() || !entry->second) {
                TAVRIN_DEBUG_ASSERT(false,
                                    "Expected map to contain a manager for discriminator value [" << value << "]");
                return;
            }
            // Forwarded one message at a time, so each inner manager hears only of its own
            // messages and in the order of the removed list. For audio, video, audio, the audio
            // manager gets two calls and the video manager one.
            entry->second->OnMessagesRemovedFromBuffer({message});
        }
    }

    void Print(std::ostream* stream) const override { *stream << "CompositeBufferSizeManager[]"; }

    // A new manager for the value; empty when no factory serves it.
    std::shared_ptr<IProducerConsumerThreadFilterBufferSizeManager> GetBufferSizeManagerFor(const V& value) const {
        // Two checks: the optional may be empty, or it may hold a null pointer, as when Create was
        // given a null factory. A usable default takes precedence over the per-value factories.
        if (defaultFactory_ && *defaultFactory_) {
            return (*defaultFactory_)->Create();
        }
        if (factories_) {
            const auto found = factories_->find(value);
            if (found != factories_->end()) {
                return found->second->Create();
            }
        }
        TAVRIN_DEBUG_ASSERT(false, "Do not have a factory for discriminator value [" << value << "]");
        return nullptr;
    }

private:
    CompositeBufferSizeManager(const Discriminator& discriminator,
                               const boost::optional<std::unordered_map<V, std::shared_ptr<ManagerFactory>>>& factories,
                               const boost::optional<std::shared_ptr<ManagerFactory>>& defaultFactory)
        : discriminator_(discriminator), factories_(factories), defaultFactory_(defaultFactory) {}

    const Discriminator discriminator_;
    const boost::optional<std::unordered_map<V, std::shared_ptr<ManagerFactory>>> factories_;
    const boost::optional<std::shared_ptr<ManagerFactory>> defaultFactory_;
    // Entries are never erased, so a manager keeps its accounting even when no message of its
    // value is queued. V needs a hash and equality to serve as the key. There is no lock here; the
    // queue's lock guards the map.
    std::unordered_map<V, std::shared_ptr<IProducerConsumerThreadFilterBufferSizeManager>> managers_;
};

}  // namespace threading
}  // namespace pipeline
}  // namespace tavrin
