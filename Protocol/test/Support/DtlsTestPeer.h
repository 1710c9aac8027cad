/*
 * Sets up one endpoint for a DTLS handshake in memory and records what comes of it. Messages read
 * from the socket go to manager, whose answers land in accepted, while callbacks from the context
 * manager fill completed and failures. Two peers on one network can face each other: Describe
 * takes the other side's role and fingerprint, and Validate makes the address pair between them
 * known. Within a peer, both managers share one ICE fake, so they see the same pairs.
 */
#pragma once

#include "CommonTest/ManualTimerFactory.h"
#include "Protocol/Dtls/DtlsContextInformation.h"
#include "ProtocolTest/DtlsTestServices.h"
#include "ProtocolTest/FakeDtlsIceConnections.h"
#include "ProtocolTest/FakeDtlsMediaDescription.h"
#include "ProtocolTest/InMemoryNetwork.h"

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

// One end of a DTLS-SRTP association as a peer connection wires it: a socket of the in-memory network,
// the ICE pairs it knows, its context manager, the socket's DTLS manager and the media sections.
class DtlsTestPeer {
public:
    // Members are initialized in the order they are declared, so iceConnections exists before
    // contextManager is built from it. The callbacks capture this, so the peer has to stay at the
    // address where it was constructed.
    DtlsTestPeer(const DtlsTestServices& services, const std::shared_ptr<InMemoryNetwork>& network, uint16_t port,
                 const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey>& identity,
                 const std::shared_ptr<tavrin::test::ManualTimerFactory>& timers)
        : services_(services),
          identity(identity),
          socket(network->CreateSocket(port)),
          iceConnections(std::make_shared<FakeDtlsIceConnections>()),
          contextManager(
              services.dtlsContextManagerFactory->CreateDtlsContextManager(iceConnections, identity, services.logger)),
          localMedia(std::make_shared<FakeDtlsMediaDescription>()),
          remoteMedia(std::make_shared<FakeDtlsMediaDescription>()) {
        // The port keeps the fragments of two peers apart: port 5000 gives "ufrag5000".
        localMedia->iceUsernameFragment = "ufrag" + std::to_string(port);
        manager = services.dtlsMessageHandlerManagerFactory->CreateManager(
            socket->GetSocketId(), localMedia, contextManager, iceConnections, timers, services.logger);
        // Registered only after manager is set, because the handler dereferences it.
        readRegistration_ = socket->RegisterReadEventHandler(
            [this](const std::shared_ptr<network::ISocketReaderWriter>& from, memory::Buffer2&& data,
                   const std::shared_ptr<network::SenderReceiverSocketAddressPair>& pair) {
                // The handler returns true whatever the manager answered, so a refused message
                // shows up only as a false in accepted.
                accepted.push_back(manager->TryHandleMessage(memory::Buffer2View<const uint8_t*>(data), from, pair));
                return true;
            });
        registrations_.push_back(contextManager->RegisterDtlsHandshakeCompleteHandler(
            IceComponentId::kRtp, [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&,
                                         const std::shared_ptr<DtlsContextInformation>& context) {
                completed.push_back(context);
                return true;
            }));
        registrations_.push_back(contextManager->RegisterDtlsHandshakeFailedHandler(
            [this](const std::shared_ptr<network::SenderReceiverSocketAddressPair>&, const std::string& reason) {
                failures.push_back(reason);
                return true;
            }));
    }

    // Setup roles and the fingerprint the remote description announces, then the role decision.
    void Describe(DtlsSetupRole local, DtlsSetupRole remote, const DtlsFingerprint& remoteFingerprint) {
        localMedia->setupRole = local;
        remoteMedia->setupRole = remote;
        remoteMedia->fingerprints = {remoteFingerprint};
        // Both descriptions must be filled in by now, since the role decision is given them as
        // input.
        services_.dtlsMessageHandlerManagerFactory->InitializeBasedOnActiveStatus(
            iceConnections, identity, manager, localMedia, remoteMedia, services_.logger);
    }

    // ICE validates the pair towards the other peer.
    std::shared_ptr<FakeDtlsIceConnection> Validate(const DtlsTestPeer& other) {
        // Adding the pair raises no event; a test that needs the new-pair listeners to run calls
        // Raise on iceConnections as well.
        return iceConnections->Add(PairTo(other));
    }
    std::shared_ptr<network::SenderReceiverSocketAddressPair> PairTo(const DtlsTestPeer& other) const {
        // The remote endpoint comes first, the same order FakeDtlsIceConnections uses when it
        // builds a pair.
        return std::make_shared<network::SenderReceiverSocketAddressPair>(other.socket->GetLocalEndpoint(),
                                                                          socket->GetLocalEndpoint());
    }

    std::vector<std::shared_ptr<DtlsContextInformation>> Contexts() const {
        std::vector<std::shared_ptr<DtlsContextInformation>> contexts;
        // The result flag is dropped, so a query that writes nothing yields an empty vector.
        contextManager->TryGetDtlsContextInformations(&contexts);
        return contexts;
    }

    // Held by reference and used again in Describe, so the services must outlive the peer.
    const DtlsTestServices& services_;
    const std::shared_ptr<const tavrin::crypto::ITlsCertificateAndRsaKey> identity;
    const std::shared_ptr<InMemoryDatagramSocket> socket;
    const std::shared_ptr<FakeDtlsIceConnections> iceConnections;
    const std::shared_ptr<IDtlsContextManager> contextManager;
    const std::shared_ptr<FakeDtlsMediaDescription> localMedia;
    const std::shared_ptr<FakeDtlsMediaDescription> remoteMedia;
    std::shared_ptr<IDtlsMessageHandlerManager> manager;
    std::vector<std::shared_ptr<DtlsContextInformation>> completed;
    std::vector<std::string> failures;
    std::vector<bool> accepted;

private:
    // Declared last so that the registrations are destroyed first, before manager and the vectors
    // their callbacks write to.
    std::unique_ptr<disposable::IDisposable> readRegistration_;
    std::vector<std::unique_ptr<disposable::IDisposable>> registrations_;
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
