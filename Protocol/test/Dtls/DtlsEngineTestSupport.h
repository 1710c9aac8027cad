/*
 * Helpers for driving two DTLS engines against each other without sockets or timers. The byte
 * functions convert between vectors and the buffers that the engines use. EnginePair builds one
 * engine per role, gives each a test identity and a profile, and then passes every flight straight
 * to the other side while recording it. Initialize must come before Run, and callers check
 * initialized themselves because Run does not.
 */
#pragma once

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Dtls/DtlsDiffieHellmanParameterManager.h"
#include "Dtls/OpenSslDtlsHandler.h"
#include "ProtocolTest/DtlsTestIdentities.h"

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace test {

// Flattens a buffer by visiting its pieces in order, so the result does not depend on how the
// bytes were fragmented.
inline std::vector<uint8_t> BytesOf(const memory::Buffer2& buffer) {
    std::vector<uint8_t> bytes;
    memory::BufferUtilities::ForEachPiece(
        memory::Buffer2View<const uint8_t*>(buffer),
        [&bytes](const uint8_t* data, size_t length) { bytes.insert(bytes.end(), data, data + length); });
    return bytes;
}

// Makes a buffer of exactly the given size, though its capacity may be rounded up by the factory.
// All bytes are copied into fragment 0.
inline memory::Buffer2 BufferOf(const std::vector<uint8_t>& bytes) {
    const memory::BufferFactory factory;
    memory::Buffer2 buffer = factory.CreateBuffer2(bytes.size(), factory.CalculateBufferCapacity(bytes.size()));
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (!bytes.empty()) {
        std::memcpy(buffer.GetFragment(0).GetBytes(), bytes.data(), bytes.size());
    }
    return buffer;
}

// Writes two uppercase digits per byte, high half first: 0x2F splits into 2 and 15 and becomes
// "2F".
inline std::string Hex(const std::vector<uint8_t>& bytes) {
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : bytes) {
        text += kDigits[byte >> 4];
        text += kDigits[byte & 0x0F];
    }
    return text;
}

// A client and a server engine of one handshake, in memory.
class EnginePair {
public:
    EnginePair()
        : client(std::make_shared<OpenSslDtlsHandler>("client pair", std::make_shared<const memory::BufferFactory>(),
                                                      DtlsTestIdentities::Utilities(), Logger())),
          server(std::make_shared<OpenSslDtlsHandler>("server pair", std::make_shared<const memory::BufferFactory>(),
                                                      DtlsTestIdentities::Utilities(), Logger())) {}

    static std::shared_ptr<logging::Logger> Logger() {
        static const auto logger = std::make_shared<logging::Logger>("DtlsEngineTest", boost::none, false);
        return logger;
    }
    static std::shared_ptr<DtlsDiffieHellmanParameter> Group() {
        // Static so that the manager is built once and shared by all pairs in the test program.
        static const DtlsDiffieHellmanParameterManager manager;
        return manager.GetDiffieHellmanParameter();
    }

    // The profiles are separate parameters so that a test can give the two ends different ones. If
    // the client cannot be initialized, the server's call is skipped by the && and initialized is
    // false.
    void Initialize(SrtpProfileType clientProfile = SrtpProfileType::kSrtpAes128CmSha1_80,
                    SrtpProfileType serverProfile = SrtpProfileType::kSrtpAes128CmSha1_80) {
        const auto first = DtlsTestIdentities::First();
        const auto second = DtlsTestIdentities::Second();
        initialized = client->InitializeConnectionAsClient(clientProfile, first->GetTlsCertificate(),
                                                           first->GetRsaKey(), Group()) &&
                      server->InitializeConnectionAsServer(serverProfile, second->GetTlsCertificate(),
                                                           second->GetRsaKey(), Group());
    }

    // Runs the handshake, each flight handed over whole; returns the flights in order (client first).
    // Stops when both are complete, one fails, or nothing more is produced.
    std::vector<std::vector<uint8_t>> Run() {
        std::vector<std::vector<uint8_t>> flights;
        memory::Buffer2 output;
        if (!client->TryStartHandshake(&output)) {
            return flights;
        }
        bool toServer = true;
        // An empty output means that neither side has more to say. The limit of 16 keeps two
        // engines that go on answering each other from looping forever.
        while (output.GetTotalSize() != 0 && flights.size() < 16) {
            flights.push_back(BytesOf(output));
            const memory::Buffer2 datagram = BufferOf(flights.back());
            memory::Buffer2 answer;
            const auto& receiver = toServer ? server : client;
            if (!receiver->TryHandleHandshakeTraffic(memory::Buffer2View<const uint8_t*>(datagram), &answer)) {
                // A receiver that fails may still have produced an answer, such as an alert. It is
                // recorded as the last flight but not delivered.
                if (answer.GetTotalSize() != 0) {
                    flights.push_back(BytesOf(answer));
                }
                break;
            }
            // The answer becomes the next flight in the other direction, so even indexes come from
            // the client and odd ones from the server.
            output = std::move(answer);
            toServer = !toServer;
        }
        return flights;
    }

    std::shared_ptr<OpenSslDtlsHandler> client;
    std::shared_ptr<OpenSslDtlsHandler> server;
    bool initialized = false;
};

}  // namespace test
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
