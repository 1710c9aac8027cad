/*
 * Takes the place of the context manager and lets a test decide when things happen. Code waiting
 * on the shared future goes on once the test resolves promise, and completion handlers run only
 * when the test calls Complete. Contexts and failures reported to it are discarded, so no
 * handshake state builds up beyond the counters and the registered handlers.
 */
#pragma once

#include "Common/Disposable/NullDisposable.h"
#include "Common/Threading/FutureFactory.h"
#include "Common/Threading/IPromise.h"
#include "Protocol/Dtls/IDtlsContextManager.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace test {

// The description's DTLS flags come from a promise the test resolves; handshake-complete listeners are
// kept, with their components, and run by Complete; questions for finished handshakes are counted.
class FakeDtlsContextManager final : public dtls::IDtlsContextManager {
public:
    // The future is taken from promise, which must therefore be declared first. Share turns it
    // into one that can be handed to several callers.
    explicit FakeDtlsContextManager(const std::shared_ptr<threading::FutureFactory>& futures)
        : promise(futures->CreatePromise<std::vector<bool>>("DtlsHandshakeExpected")),
          future(promise->GetFuture()->Share()) {}

    void Initialize(const std::shared_ptr<dtls::IDtlsSessionDescription>&) override { ++initializations; }
    std::unique_ptr<disposable::IDisposable> AddContext(
        const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
        const std::shared_ptr<const dtls::DtlsSrtpKeyingMaterial>&,
        const std::shared_ptr<const tavrin::crypto::TlsCertificateManager>&, std::vector<std::string>&&,
        std::string&&) override {
        return nullptr;
    }
    void RemoveContext(const std::shared_ptr<network::SenderReceiverSocketAddressPair>&) override {}
    void ReportHandshakeFailure(const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                const std::string&) override {}
    bool TryGetDtlsContextInformations(std::vector<std::shared_ptr<dtls::DtlsContextInformation>>*) const override {
        ++contextQuestions;
        // Says that there is nothing to report, even after Complete, and leaves the output vector
        // as it was.
        return false;
    }
    std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeCompleteHandler(
        dtls::IceComponentId componentId, const HandshakeCompleteListenerType& handler) override {
        components.push_back(componentId);
        handlers.push_back(handler);
        // Disposing this handle does not unregister: the handler stays in handlers and Complete
        // goes on calling it.
        return std::make_unique<disposable::NullDisposable>();
    }
    std::unique_ptr<disposable::IDisposable> RegisterDtlsHandshakeFailedHandler(
        const HandshakeFailedListenerType&) override {
        return nullptr;
    }
    std::shared_ptr<threading::ISharedFuture<std::vector<bool>>> GetDtlsHandshakeExpectedFuture() const override {
        return future;
    }
    std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> GetTlsCertificateAndRsaKey() const override {
        return nullptr;
    }

    void Complete(const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
        // Handlers receive a null context, whatever component they registered for, and their
        // return values are ignored. A handler must not register another one meanwhile, because
        // growing the vector could invalidate this loop.
        for (const auto& handler : handlers) {
            handler(pair, nullptr);
        }
    }

    std::shared_ptr<threading::IPromise<std::vector<bool>>> promise;
    std::shared_ptr<threading::ISharedFuture<std::vector<bool>>> future;
    // Filled in step with handlers: components[1] belongs to handlers[1].
    std::vector<dtls::IceComponentId> components;
    std::vector<HandshakeCompleteListenerType> handlers;
    int initializations = 0;
    // How often the finished handshakes were asked for.
    mutable int contextQuestions = 0;
};

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
