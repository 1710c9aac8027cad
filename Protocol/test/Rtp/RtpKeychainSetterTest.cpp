/*
 * Checks how the first SRTP packet selects the session's keychain. RtpKeychainSetter asks the DTLS
 * retriever for candidate keys, tries each against the packet's authentication tag, and on a match
 * stores a keychain in the provider, reports the verified candidate to the retriever and starts
 * the rollover counter. Otherwise the packet is dropped and counted, and the warning is throttled.
 * The tests protect packets with a chosen key byte, so a packet verifies just when a candidate has
 * the same byte.
 */
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpAuthenticationTagVerifier.h"
#include "Rtp/RtpKeychainSetter.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer2IBufferAdapter.h"
#include "Common/System/InputDropCounter.h"
#include "Common/System/TavrinException.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/SettableTimeProvider.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/FakeRtpHeader.h"
#include "ProtocolTest/RtpTestPacket.h"
#include "ProtocolTest/SrtpTestKeys.h"
#include "ProtocolTest/SrtpTestSender.h"

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using protocol::crypto::CryptoType;
using tavrin::protocol::test::RtpTestPacket;

// Log throttling depends on the logger's static time source, so the fixture puts a settable clock
// in its place while a test runs.
class RtpKeychainSetterTest : public testing::Test {
protected:
    // Swaps in the test clock and keeps the old provider. clock_ is declared first, so it is
    // already built when its address is handed out.
    RtpKeychainSetterTest() : savedTimeProvider_(logging::Logger::timeProvider_.exchange(&clock_)) {}
    // Has to run before clock_ is destroyed, which a destructor body does; otherwise the logger
    // would be left with a dangling pointer.
    ~RtpKeychainSetterTest() override { logging::Logger::timeProvider_.store(savedTimeProvider_); }

    // Makes the kind of entry the retriever offers: a profile with its master key, 30 equal bytes
    // for key and salt.
    protocol::crypto::ProtectionProfileAndCryptoKey Candidate(uint8_t keyByte) {
        return {protocol::crypto::kSrtpAes128CmSha1_80,
                tavrin::protocol::test::MakeCryptoKey(std::vector<uint8_t>(30, keyByte)),
                {}};
    }

    // Protects a packet with the given key. A 12-byte header, 100 bytes of payload and a 10-byte
    // tag make the 122 bytes named in the expected warnings.
    RtpHeaderAndFullBuffer Packet(uint16_t sequenceNumber, uint8_t keyByte) {
        tavrin::protocol::test::SrtpTestSender sender(
            protocol::crypto::kSrtpAes128CmSha1_80,
            tavrin::protocol::test::MakeCryptoKey(std::vector<uint8_t>(30, keyByte)));
        return {std::make_shared<tavrin::protocol::test::FakeRtpHeader>(sequenceNumber),
                std::make_shared<memory::Buffer2IBufferAdapter>(tavrin::protocol::test::BufferOf(
                    sender.Protect(RtpTestPacket::Make(sequenceNumber, 0x5555, 100))))};
    }

    tavrin::test::SettableTimeProvider clock_;
    const environment::ITimeProvider* savedTimeProvider_;
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<tavrin::protocol::test::FakeDtlsContextRetriever> retriever_ =
        std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    // Shared with the verifier inside setter_, so a test can see whether verification has started
    // the counter.
    const std::shared_ptr<RtpRolloverCounter> counter_ = std::make_shared<RtpRolloverCounter>();
    const std::shared_ptr<RtpKeychainProvider> provider_ = std::make_shared<RtpKeychainProvider>();
    // Serves the tests where no keychain gets set. The success test builds its own setters,
    // because its cases need one that has not yet found its keychain.
    RtpKeychainSetter setter_{
        retriever_,
        std::make_shared<RtpAuthenticationTagVerifier>(
            counter_, RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator(),
            bufferFactory_),
        provider_,
        std::make_shared<RtpKeychainFactory>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_)),
        std::make_shared<logging::Logger>("RtpKeychainSetterTest", boost::none, false)};
};

TEST_F(RtpKeychainSetterTest, KeepsTheKeychainOfTheCandidateThatVerifies) {
    // The packet is protected with key 7, so in the second row candidate 3 has to fail without
    // ending the search.
    const struct {
        std::string name;
        std::vector<uint8_t> candidateKeys;
    } cases[] = {{"the only candidate", {7}}, {"the second of two", {3, 7}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        for (const uint8_t key : c.candidateKeys) {
            retriever->candidates[CryptoType::Remote].push_back(Candidate(key));
        }
        auto counter = std::make_shared<RtpRolloverCounter>();
        auto provider = std::make_shared<RtpKeychainProvider>();
        RtpKeychainSetter setter(
            retriever,
            std::make_shared<RtpAuthenticationTagVerifier>(
                counter, RtpAuthenticationTagCalculatorFactory(bufferFactory_).CreateRtpAuthenticationTagCalculator(),
                bufferFactory_),
            provider,
            std::make_shared<RtpKeychainFactory>(std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_)),
            std::make_shared<logging::Logger>("RtpKeychainSetterTest", boost::none, false));
        tavrin::test::CapturingLogSink log;
        EXPECT_FALSE(setter.IsKeychainSet());
        EXPECT_TRUE(setter.TrySetKeychain(Packet(4321, 7)));
        EXPECT_TRUE(setter.IsKeychainSet());
        EXPECT_TRUE(log.Lines().empty());
        // The choice is reported to the retriever once, not once for each candidate tried.
        EXPECT_EQ(1, retriever->verifications);
        // In both rows the matching candidate is the last. Comparing the key pointers shows that
        // this very candidate was reported.
        EXPECT_EQ(retriever->candidates[CryptoType::Remote].back().cryptoKey,
                  retriever->verified[CryptoType::Remote].cryptoKey);
        const auto keychain = provider->GetRtpKeychain();
        EXPECT_EQ(protocol::crypto::kSrtpAes128CmSha1_80, keychain->GetProtectionProfile());
        // With a rollover counter of zero the packet index equals the sequence number, so 4321
        // shows that the counter was started from this packet.
        EXPECT_EQ(4321u, counter->GetPacketIndex());
        EXPECT_NO_THROW(counter->AssertInitialized());
    }
}

TEST_F(RtpKeychainSetterTest, DropsPacketsNoCandidateVerifiesWithAThrottledWarning) {
    retriever_->candidates[CryptoType::Remote] = {Candidate(1), Candidate(2)};
    tavrin::test::CapturingLogSink log;
    const uint64_t unverifiedBefore = system::InputDropCounter::CountOf("srtp-first-packet-unverified");
    // Packets 10, 11 and 12 are protected with key 9, which neither candidate has. All three are
    // counted, but only the first is logged.
    for (uint16_t sequenceNumber = 10; sequenceNumber < 13; ++sequenceNumber) {
        EXPECT_FALSE(setter_.TrySetKeychain(Packet(sequenceNumber, 9)));
    }
    EXPECT_EQ(system::InputDropCounter::CountOf("srtp-first-packet-unverified") - unverifiedBefore, 3u)
        << "each refusal counted, whichever line the throttle lets through";
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_NE(std::string::npos,
              log.Lines()[0].message.find("Rtp Keychain was not set for [RtpHeader[SequenceNumber=10] and buffer with "
                                          "size [122]] with [FakeDtlsContextRetriever]"));
    // Moves past the throttle interval without waiting, so the next warning gets through and
    // reports the two held back, for packets 11 and 12.
    clock_.Advance(std::chrono::seconds(5));
    // An empty list from a retriever that succeeds takes the same path as candidates that don't
    // match, so the same throttled warning is used.
    retriever_->candidates[CryptoType::Remote].clear();
    EXPECT_FALSE(setter_.TrySetKeychain(Packet(13, 9)));
    ASSERT_EQ(2u, log.Lines().size());
    EXPECT_NE(std::string::npos, log.Lines()[1].message.find("-- dropped [2] such message(s) in the past [5s]"));
    EXPECT_FALSE(setter_.IsKeychainSet());
    // A packet that fails verification must not start the counter, or its unproven sequence number
    // would shape the index of later packets.
    EXPECT_THROW(counter_->AssertInitialized(), system::TavrinException);
    EXPECT_EQ(0, retriever_->verifications);
}

TEST_F(RtpKeychainSetterTest, ARetrieverWithoutCandidatesDropsThePacket) {
    // The request for candidates itself now fails, which has its own drop reason and its own
    // warning, apart from candidates that don't verify.
    retriever_->succeeds = false;
    tavrin::test::CapturingLogSink log;
    const uint64_t noKeysBefore = system::InputDropCounter::CountOf("srtp-no-keys");
    EXPECT_FALSE(setter_.TrySetKeychain(Packet(10, 1)));
    EXPECT_FALSE(setter_.TrySetKeychain(Packet(11, 1)));
    EXPECT_EQ(system::InputDropCounter::CountOf("srtp-no-keys") - noKeysBefore, 2u);
    // The second refusal is counted above but held back from the log by the throttle.
    ASSERT_EQ(1u, log.Lines().size());
    EXPECT_NE(
        std::string::npos,
        log.Lines()[0].message.find("Unable to get protection profiles and crypto keys from [FakeDtlsContextRetriever] "
                                    "for [RtpHeader[SequenceNumber=10] and buffer with size [122]]"));
}

// Calling the setter without DTLS keys enabled is a mistake in the calling code, not bad input, so
// it throws instead of dropping the packet.
TEST_F(RtpKeychainSetterTest, ARetrieverThatIsNotEnabledIsAnError) {
    retriever_->enabled = false;
    tavrin::test::CapturingLogSink log;
    EXPECT_THROW(setter_.TrySetKeychain(Packet(10, 1)), system::TavrinException);
    // The check comes first: the retriever is never asked for candidates.
    EXPECT_EQ(0, retriever_->requests);
    EXPECT_TRUE(
        log.Contains("RtpKeychainSetter::TrySetKeychain shouldn't be called without dtls context retriever enabled"));
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
