#include "Protocol/Rtp/HandshakeStatusFuture.h"

#include "Common/System/Checks.h"
#include "Common/Threading/UniqueFutureWithContinuation.h"
#include "Rtp/HandshakeStatus.h"

#include <future>

namespace tavrin {
namespace protocol {
namespace rtp {

std::shared_ptr<HandshakeStatusFuture> HandshakeStatusFuture::CreateHandshakeStatusFuture(
    const std::shared_ptr<sdp::SdpMedia>& media,
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<rtcp::IHandshakeStatus>& handshakeStatus,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& /*disposableFactory*/,
    const std::shared_ptr<logging::Logger>& /*logger*/) {
    auto future = std::make_shared<HandshakeStatusFuture>(stunConnectionCollection, dtlsContextManager, handshakeStatus,
                                                          futureFactory);
    future->Initialize(media->GetIndexInParentSdp());
    return future;
}

std::shared_ptr<HandshakeStatusFuture> HandshakeStatusFuture::CreateHandshakeStatusFuture(
    const std::shared_ptr<sdp::SdpMedia>& media,
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory,
    const std::shared_ptr<const disposable::DisposableFactory>& disposableFactory,
    const std::shared_ptr<logging::Logger>& logger) {
    return CreateHandshakeStatusFuture(media, stunConnectionCollection, dtlsContextManager,
                                       std::make_shared<HandshakeStatus>(), futureFactory, disposableFactory, logger);
}

HandshakeStatusFuture::HandshakeStatusFuture(
    const std::shared_ptr<stun::StunConnectionCollection>& stunConnectionCollection,
    const std::shared_ptr<dtls::IDtlsContextManager>& dtlsContextManager,
    const std::shared_ptr<rtcp::IHandshakeStatus>& handshakeStatus,
    const std::shared_ptr<const threading::FutureFactory>& futureFactory)
    : stunConnectionCollection_(stunConnectionCollection),
      dtlsContextManager_(dtlsContextManager),
      handshakeStatus_(handshakeStatus),
      handshakePromise_(futureFactory->CreatePromise<AddressPair>("Handshake Complete")),
      handshakeFuture_(handshakePromise_->GetFuture()->Share()) {}

HandshakeStatusFuture::~HandshakeStatusFuture() {
    // A continuation that has not run yet never runs; then the listeners go.
    initializationContinuation_.reset();
    registrations_.Dispose();
    // Whoever waits learns that the gate will not open (ignored when it did).
    handshakePromise_->Fail(std::make_exception_ptr(std::future_error(std::future_errc::broken_promise)));
}

void HandshakeStatusFuture::Initialize(uint64_t mediaIndex) {
    const std::weak_ptr<HandshakeStatusFuture> weakSelf = shared_from_this();
    const auto expected = dtlsContextManager_->GetDtlsHandshakeExpectedFuture();
    const threading::FutureFactory& factory = expected->GetFutureFactory();
    auto promise = factory.CreatePromise<void>("");
    auto result = promise->GetFuture();
    auto continuation = factory.CreateContinuation<std::vector<bool>, void>(
        [weakSelf, expected, mediaIndex](const threading::IFuture<std::vector<bool>>& /*future*/,
                                         const std::shared_ptr<threading::IPromise<void>>& done) {
            if (const auto self = weakSelf.lock()) {
                TAVRIN_ASSERT_SAME_THREAD_FOR(self->threadAsserter_,
                                              "HandshakeStatusFuture::Initialize - dtls handshake expected promise");
                self->Arm(mediaIndex, expected->Get());
            }
            done->Resolve();
        },
        promise, expected);
    expected->AddContinuation(continuation);
    initializationContinuation_ =
        std::make_unique<threading::UniqueFutureWithContinuation<void>>(std::move(result), std::move(continuation));
}

void HandshakeStatusFuture::Arm(uint64_t mediaIndex, const std::vector<bool>& dtlsHandshakeExpected) {
    const std::weak_ptr<HandshakeStatusFuture> weakSelf = shared_from_this();
    handshakeStatus_->AddExpectedHandshake(HandshakeType::kStun);
    registrations_.AddDisposable(stunConnectionCollection_->newStunConnectionEvent->AddListener(
        stun::StunConnectionCollection::NewStunConnectionEvent::CreateEventListener(
            &HandshakeStatusFuture::HandleStunNewConnectionEvent, weakSelf),
        ""));
    // A section past the end of the flags expects no DTLS.
    if (mediaIndex < dtlsHandshakeExpected.size() && dtlsHandshakeExpected[mediaIndex]) {
        handshakeStatus_->AddExpectedHandshake(HandshakeType::kDtls);
        registrations_.AddDisposable(dtlsContextManager_->RegisterDtlsHandshakeCompleteHandler(
            dtls::IceComponentId::kRtp,
            [weakSelf](const AddressPair& addressPair, const std::shared_ptr<dtls::DtlsContextInformation>& context) {
                const auto self = weakSelf.lock();
                if (!self) {
                    return false;
                }
                self->HandleDtlsHandshakeCompleteHandler(addressPair, context);
                return true;
            }));
    }
}

void HandshakeStatusFuture::HandleStunNewConnectionEvent(
    const std::shared_ptr<stun::StunConnection>& stunConnection,
    const std::shared_ptr<network::ISocketReaderWriter>& /*socket*/) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (!handshakeStatus_->SignalHandshakeAndCheckIfAllExpectedAreDone(HandshakeType::kStun)) {
        return;
    }
    const auto pair = stunConnection->TryGetSenderReceiverSocketAddressPair();
    handshakePromise_->Resolve(pair ? *pair : nullptr);
}

void HandshakeStatusFuture::HandleDtlsHandshakeCompleteHandler(
    const AddressPair& addressPair, const std::shared_ptr<dtls::DtlsContextInformation>& /*context*/) {
    TAVRIN_ASSERT_SAME_THREAD(threadAsserter_);
    if (handshakeStatus_->SignalHandshakeAndCheckIfAllExpectedAreDone(HandshakeType::kDtls)) {
        handshakePromise_->Resolve(addressPair);
    }
}

}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
