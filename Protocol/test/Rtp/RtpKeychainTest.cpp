/*
 * Checks which session keys an RtpKeychain hands out over the lifetime of one master key. The
 * fixture's helper builds a keychain from a calculator and a master key, ready for lookups at
 * once; the deferred form gets a retriever instead and has no keys until
 * EnsureCalculatorIsInitialized finds a local one. Lookups go by label and packet index, and the
 * bytes returned are compared with the vectors below. Tests that look for a log line install their
 * sink before the call that writes it.
 */
#include "Rtp/RtpKeychain.h"

#include "Common/System/TavrinException.h"
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/HexBytes.h"
#include "CommonTest/SettableTimeProvider.h"
#include "ProtocolTest/FakeDtlsContextRetriever.h"
#include "ProtocolTest/SrtpTestKeys.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace {

using Label = RtpKeychain::Label;
using tavrin::crypto::test::BytesOf;
using tavrin::crypto::test::FromHex;

// An SRTP packet index has 48 bits, a 32-bit rollover counter above the 16-bit sequence number.
// This is therefore the first index past the end, and kSrtpLifetime - 1 is the last usable one.
constexpr uint64_t kSrtpLifetime = uint64_t{1} << 48;
// The SRTCP index has 31 bits, so its master key runs out much sooner.
constexpr uint64_t kSrtcpLifetime = uint64_t{1} << 31;

// RFC 3711 Appendix B.3: master key and salt, and the SRTP session keys at index 0.
const char kMasterKey[] = "E1D1A04BBDFB00F95C07463AF37BB78B";
const char kMasterSalt[] = "0EC675AD498AFEEBB6960B3AABE6";
const char kCipherKey[] = "C61E7A93744F39EE10734AFE3FF7A087";
const char kCipherSalt[] = "30CBBC08863D8C85D49DB34A9AE1";
const char kAuthenticationKey[] = "CEBE321F6FF7716B6FD4AB49AF256A156D38BAA4";

// True when the call throws a TavrinException whose text contains the message. No exception, or
// one with another text, gives false, and an exception of another type passes through and fails
// the test by itself.
bool Throws(const std::function<void()>& call, const std::string& message) {
    try {
        call();
    } catch (const system::TavrinException& exception) {
        return std::string(exception.what()).find(message) != std::string::npos;
    }
    return false;
}

class RtpKeychainTest : public testing::Test {
protected:
    // Builds the form that has its key from the start. The labels choose which session keys can be
    // looked up later, so an RTP keychain and an RTCP keychain differ just in this list.
    std::shared_ptr<RtpKeychain> Immediate(const std::vector<Label>& labels, uint64_t initialIndex = 0) {
        return std::make_shared<RtpKeychain>(calculatorFactory_->CreateRtpKeyDerivationCalculator(profile_), profile_,
                                             key_, labels, initialIndex, logger_);
    }

    // Members are initialized in declaration order, so this one must stay above
    // calculatorFactory_, which is built from it.
    const std::shared_ptr<const memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<const RtpKeyDerivationCalculatorFactory> calculatorFactory_ =
        std::make_shared<RtpKeyDerivationCalculatorFactory>(bufferFactory_);
    const std::shared_ptr<const protocol::crypto::SrtpProtectionProfile> profile_ =
        protocol::crypto::kSrtpAes128CmSha1_80;
    const std::shared_ptr<const protocol::crypto::SrtpCryptoKey> key_ =
        tavrin::protocol::test::MakeCryptoKey(FromHex(kMasterKey), FromHex(kMasterSalt));
    const std::shared_ptr<logging::Logger> logger_ =
        std::make_shared<logging::Logger>("RtpKeychainTest", boost::none, false);
};

TEST_F(RtpKeychainTest, ServesEachSrtpKeyForTheWholeLifetimeOfTheMasterKey) {
    const auto keychain = Immediate(RtpKeychain::kSupportedRtpKeyLabels);
    EXPECT_EQ(profile_, keychain->GetProtectionProfile());
    // An index shifted right by 48 is 0 up to kSrtpLifetime - 1 and becomes 1 at kSrtpLifetime, so
    // a single batch of keys covers the whole lifetime.
    EXPECT_EQ(48u, keychain->GetBatchShiftAmount());
    EXPECT_EQ(0u, keychain->GetCurrentBatchIndex());
    // Both ends of the range, plus 2^31, where SRTCP would already refuse, and 2^32, which would
    // turn into 0 if the index were cut to 32 bits.
    for (const uint64_t index : {uint64_t{0}, uint64_t{1} << 31, uint64_t{1} << 32, kSrtpLifetime - 1}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(FromHex(kCipherKey), BytesOf(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, index)));
        EXPECT_EQ(FromHex(kCipherSalt), BytesOf(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpSalting, index)));
        EXPECT_EQ(FromHex(kAuthenticationKey),
                  BytesOf(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpMessageAuthentication, index)));
    }
    // The same buffer every time: looked up, never derived again or copied.
    EXPECT_EQ(&keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, 0),
              &keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, kSrtpLifetime - 1));
}

TEST_F(RtpKeychainTest, RefusesKeysPastTheLifetimeAndLabelsItDidNotDerive) {
    const auto rtp = Immediate(RtpKeychain::kSupportedRtpKeyLabels);
    const auto rtcp = Immediate(RtpKeychain::kSupportedRtcpKeyLabels);
    EXPECT_EQ(31u, rtcp->GetBatchShiftAmount());
    // The last valid SRTCP index is still served; the table below starts one past it.
    EXPECT_NO_THROW(rtcp->GetCryptoKeyWithSequenceNumber(Label::SrtcpMessageAuthentication, kSrtcpLifetime - 1));
    // Three reasons for refusal: an index at or far beyond the limit, a label that belongs to the
    // other list, and numbers cast to a label that neither list contains. They share one message,
    // so a caller can't tell them apart by the text.
    const struct {
        std::shared_ptr<RtpKeychain> keychain;
        Label label;
        uint64_t index;
    } refusals[] = {
        {rtp, Label::SrtpEncryption, kSrtpLifetime},
        {rtp, Label::SrtpMessageAuthentication, ~uint64_t{0}},
        {rtp, Label::SrtcpEncryption, 0},
        {rtcp, Label::SrtcpSalting, kSrtcpLifetime},
        {rtcp, Label::SrtpEncryption, 0},
        {rtp, static_cast<Label>(6), 0},
        {rtp, static_cast<Label>(200), 0},
    };
    for (const auto& refusal : refusals) {
        tavrin::test::CapturedWarnings errors;
        EXPECT_TRUE(Throws([&] { refusal.keychain->GetCryptoKeyWithSequenceNumber(refusal.label, refusal.index); },
                           "Can not find the requested key"))
            << static_cast<int>(refusal.label) << " at " << refusal.index;
    }
}

TEST_F(RtpKeychainTest, RequestsForNewKeysInsideTheLifetimeChangeNothingAndPastItAreRefused) {
    // A rollover counter of 70000 puts the initial index at 4587520000, above 2^32 but well below
    // 2^48, so the keychain still starts in batch 0.
    const auto keychain = Immediate(RtpKeychain::kSupportedRtpKeyLabels, uint64_t{70000} << 16);
    // Lookups return a reference, so comparing addresses shows whether the stored key was
    // replaced, which equal bytes alone would not.
    const memory::Buffer2* key = &keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, 0);
    keychain->RequestNewKeys(uint64_t{1} << 40);
    EXPECT_EQ(key, &keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, 0));
    {
        tavrin::test::CapturedWarnings errors;
        EXPECT_TRUE(
            Throws([&] { keychain->RequestNewKeys(kSrtpLifetime); }, "lies beyond the lifetime of the master key"));
    }
    // The refused request must leave the keychain as it was: same batch, same key.
    EXPECT_EQ(0u, keychain->GetCurrentBatchIndex());
    EXPECT_EQ(FromHex(kCipherKey), BytesOf(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, 0)));
}

TEST_F(RtpKeychainTest, DeferredFormWaitsForTheLocalKeyOfItsRetriever) {
    // An hour ahead of the real clock, so that no earlier warning of this process throttles this one.
    tavrin::test::SettableTimeProvider clock(
        std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count() +
        int64_t{3600} * 1000000);
    // The logger holds a plain pointer to a clock on this stack frame, so the old pointer has to
    // be back before the frame ends. restoreClock is declared after clock and is therefore
    // destroyed first, also when a failed assertion leaves the test early.
    const environment::ITimeProvider* const savedClock = logging::Logger::timeProvider_.exchange(&clock);
    struct RestoreClock {
        const environment::ITimeProvider* saved;
        ~RestoreClock() { logging::Logger::timeProvider_.store(saved); }
    } restoreClock{savedClock};
    auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
    retriever->succeeds = false;
    const auto keychain =
        std::make_shared<RtpKeychain>(calculatorFactory_, retriever, RtpKeychain::kSupportedRtpKeyLabels, 0,
                                      protocol::sdp::SdpMediaValueType::kVideo, logger_);
    // Construction alone asks the retriever for nothing.
    EXPECT_EQ(0, retriever->requests);
    {
        tavrin::test::CapturingLogSink log;
        keychain->EnsureCalculatorIsInitialized();
        EXPECT_TRUE(
            log.Contains("Unable to retrieve protection profiles and crypto keys for [FakeDtlsContextRetriever]"));
    }
    // A failed attempt leaves the keychain empty but usable: no profile, and lookups throw the
    // same error as for an unknown label.
    EXPECT_EQ(nullptr, keychain->GetProtectionProfile());
    {
        tavrin::test::CapturedWarnings errors;
        EXPECT_TRUE(Throws([&] { keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, 0); },
                           "Can not find the requested key"));
    }

    // The remote key is not the one to protect with; an empty list is no better than a failure.
    retriever->succeeds = true;
    retriever->candidates[protocol::crypto::CryptoType::Remote] = {
        {profile_, tavrin::protocol::test::MakeCryptoKey(std::vector<uint8_t>(30, 1)), {}}};
    keychain->EnsureCalculatorIsInitialized();
    EXPECT_EQ(nullptr, keychain->GetProtectionProfile());

    // Two local candidates, of which the first must win: the cipher key expected below derives
    // from key_, not from the bytes of the second.
    retriever->candidates[protocol::crypto::CryptoType::Local] = {
        {profile_, key_, {}}, {profile_, tavrin::protocol::test::MakeCryptoKey(std::vector<uint8_t>(30, 2)), {}}};
    tavrin::test::CapturingLogSink log;
    // The third attempt succeeds, so the earlier failures were not remembered as final.
    keychain->EnsureCalculatorIsInitialized();
    EXPECT_TRUE(
        log.Contains("Using crypto from address pair [N/A] and media type [video]: [SrtpProtecionProfile[Cipher=AES "
                     "counter mode"));
    EXPECT_EQ(profile_, keychain->GetProtectionProfile());
    EXPECT_EQ(FromHex(kCipherKey), BytesOf(keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, 5)));
    // Once a key is in place, a further call returns without asking the retriever again.
    const int requests = retriever->requests;
    keychain->EnsureCalculatorIsInitialized();
    EXPECT_EQ(requests, retriever->requests);
}

TEST_F(RtpKeychainTest, NamesTheAddressPairOfTheKeyItUses) {
    struct AddressPair : system::IPrintable {
        void Print(std::ostream* stream) const override { *stream << "192.0.2.1:5000 <-> 198.51.100.7:6000"; }
    };
    // The address pair is an optional holding a pointer, which gives three outcomes: a pair that
    // prints itself, a present but null pointer shown as NULL, and an absent value, shown as N/A
    // in the test above.
    const std::pair<boost::optional<std::shared_ptr<const system::IPrintable>>, std::string> cases[] = {
        {std::shared_ptr<const system::IPrintable>(std::make_shared<AddressPair>()),
         "address pair [192.0.2.1:5000 <-> 198.51.100.7:6000]"},
        {std::shared_ptr<const system::IPrintable>(), "address pair [NULL]"},
    };
    for (const auto& c : cases) {
        auto retriever = std::make_shared<tavrin::protocol::test::FakeDtlsContextRetriever>();
        retriever->candidates[protocol::crypto::CryptoType::Local] = {{profile_, key_, c.first}};
        RtpKeychain keychain(calculatorFactory_, retriever, RtpKeychain::kSupportedRtpKeyLabels, 0,
                             protocol::sdp::SdpMediaValueType::kAudio, logger_);
        tavrin::test::CapturingLogSink log;
        keychain.EnsureCalculatorIsInitialized();
        EXPECT_TRUE(log.Contains(c.second + " and media type [audio]")) << c.second;
    }
}

}  // namespace
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
