// SRTP protect and unprotect per packet, against a bare OpenSSL loop and against libsrtp2 in the
// same run. The bare loop is the floor: AES-128-CTR through one EVP context keyed once (only the
// counter block set per packet), and HMAC-SHA1 from the key's inner and outer pad states computed
// once (per packet: the data, then two compression blocks). Ours runs the path the SRTP stages run:
// roll-over counter, keychain look-ups, payload cryptographer, tag calculator, and on receipt the tag
// verifier with its replay list, then decryption.
//
// "ours" uses Common's HmacSha1Calculator (pad states as words on the processor's SHA extensions);
// "ours_pads" gives the same path the library's own SHA-1 on pad states, as the bare loop has it, to
// show the path's cost apart from the block function's.
//
// Each iteration runs a batch of every contender, in rotating order; the reported time is ours.
// ratio = bare time / our time (1 is the floor's speed); allocations are counted for ours only, of
// ours (operator new) and of OpenSSL's (its allocator, replaced before first use).
#include "Support/BareSrtp.h"

#include "Common/Crypto/IHmacCalculator.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/BufferFactory.h"
#include "Protocol/Crypto/SrtpProtectionProfile.h"
#include "Rtp/RtpAuthenticationTagCalculatorFactory.h"
#include "Rtp/RtpAuthenticationTagVerifier.h"
#include "Rtp/RtpKeyDerivationCalculatorFactory.h"
#include "Rtp/RtpKeychain.h"
#include "Rtp/RtpPayloadCryptographerFactory.h"
#include "Rtp/RtpRolloverCounter.h"

#include "Support/AllocationCounter.h"

#include <benchmark/benchmark.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/sha.h>
#include <srtp2/srtp.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

using tavrin::memory::Buffer2;
using ConstView = tavrin::memory::Buffer2View<const uint8_t*>;
using View = tavrin::memory::Buffer2View<uint8_t*>;
using Label = tavrin::protocol::rtp::RtpKeychain::Label;
using namespace tavrin::protocol::rtp;
using tavrin::bench::BareOpenSsl;
using tavrin::bench::PadStateHmac;
using tavrin::bench::SessionKeys;

// The batch size divides kRing (4096 / 64 = 64 batches), so a batch never straddles the end of the
// ring and the restart test on a batch's first packet hits each new round exactly. Keep it a
// divisor when changing either constant.
constexpr size_t kBatch = 64;
constexpr size_t kHeaderLength = 12;
// The tag on the wire is the first 10 bytes (80 bits) of the HMAC-SHA1 output, which is 20 bytes
// long.
constexpr size_t kTagLength = 10;
// The ring stays below 65536 packets, so its sequence numbers 0 to 4095 never wrap and the
// roll-over count of each packet in it is 0.
constexpr size_t kRing = 4096;
constexpr uint32_t kSsrc = 0x11223344;

// Race reads this before and after a batch and keeps the difference, so allocations made elsewhere
// in the process do not matter unless they fall inside a batch.
std::atomic<uint64_t> libraryAllocations{0};
void* CountingMalloc(size_t size, const char*, int) {
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::malloc(size);
}
// A realloc counts as one allocation, even when the block could grow where it stands.
void* CountingRealloc(void* pointer, size_t size, const char*, int) {
    libraryAllocations.fetch_add(1, std::memory_order_relaxed);
    return std::realloc(pointer, size);
}
void CountingFree(void* pointer, const char*, int) {
    std::free(pointer);
}
// OpenSSL accepts replacement functions only before its first allocation, hence the call during
// static initialization, ahead of main. The result is kept because a refusal would leave the
// counter at zero, which would read as "no allocations"; Race reports -1 instead.
const bool libraryAllocationsCounted = CRYPTO_set_mem_functions(CountingMalloc, CountingRealloc, CountingFree) == 1;

// libsrtp's key form: master key, then master salt.
const std::array<uint8_t, 30> kKeyAndSalt = {0xe1, 0xf9, 0x7a, 0x0d, 0x3e, 0x01, 0x8b, 0xe0, 0xd6, 0x4f,
                                             0xa3, 0x2c, 0x06, 0xde, 0x41, 0x39, 0x0e, 0xc6, 0x75, 0xad,
                                             0x49, 0x8a, 0xfe, 0xeb, 0xb6, 0x96, 0x0b, 0x3a, 0xab, 0xe6};

// Copies size bytes into the buffer's first fragment. The capacity may exceed the size to leave
// room behind the data, but must not be below it.
Buffer2 BufferOf(const uint8_t* bytes, size_t size, size_t capacity) {
    tavrin::memory::BufferFactory factory;
    Buffer2 buffer = factory.CreateBuffer2(size, capacity);
    std::memcpy(buffer.GetFragment(0).GetBytes(), bytes, size);
    return buffer;
}

// Writes the fixed 12-byte RTP header in network byte order: version 2 with no padding, extension
// or CSRC entries, so the payload starts right at kHeaderLength. Sequence number 2 gives timestamp
// 1920 (0x780), written as 00 00 07 80.
void WriteHeader(uint8_t* packet, uint16_t sequenceNumber) {
    packet[0] = 0x80;
    packet[1] = 96;
    packet[2] = static_cast<uint8_t>(sequenceNumber >> 8);
    packet[3] = static_cast<uint8_t>(sequenceNumber);
    const uint32_t timestamp = sequenceNumber * 960u;
    for (int byte = 0; byte < 4; ++byte) {
        packet[4 + byte] = static_cast<uint8_t>(timestamp >> (24 - 8 * byte));
        packet[8 + byte] = static_cast<uint8_t>(kSsrc >> (24 - 8 * byte));
    }
}

// The pad-state HMAC behind the HMAC calculator interface, re-keyed only when the key changes.
class PadStateHmacCalculator : public tavrin::crypto::IHmacCalculator {
public:
    // The one-shot form goes through the same three steps, so it shares the cached key with the
    // incremental form.
    void CalculateHmac(const char* key, size_t keyLength, const unsigned char* data, size_t dataLength,
                       unsigned char* out) override {
        StartHmac(key, keyLength);
        UpdateHmac(data, dataLength);
        FinishHmac(out);
    }
    void StartHmac(const char* key, size_t keyLength) override {
        // The length is compared first, so memcmp only looks at bytes that an earlier call stored.
        // With an unchanged key the pad states inside hmac_ are kept and only the message itself
        // is hashed.
        if (keyLength != keyLength_ || std::memcmp(key, key_.data(), keyLength) != 0) {
            hmac_.Key(reinterpret_cast<const uint8_t*>(key), keyLength);
            std::memcpy(key_.data(), key, keyLength);
            keyLength_ = keyLength;
        }
        // Each message has to begin from the pad state again, whether or not the key was just
        // changed.
        hmac_.Start();
    }
    void UpdateHmac(const unsigned char* data, size_t length) override { hmac_.Update(data, length); }
    void FinishHmac(unsigned char* out) override { hmac_.Finish(out); }

private:
    PadStateHmac hmac_;
    // The cached key holds up to one SHA-1 block, 64 bytes; the SRTP authentication key used here
    // has 20.
    std::array<char, SHA_CBLOCK> key_{};
    // No real key has this length, so the first StartHmac always sets the key and never compares
    // against the empty cache.
    size_t keyLength_ = SIZE_MAX;
};

// Splits the 30 bytes into a 16-byte master key and a 14-byte salt. Every call uses the same
// master key, so keychains made separately for senders and receivers derive the same session keys,
// and packets from one can be opened by the other.
std::shared_ptr<RtpKeychain> MakeKeychain(const std::shared_ptr<const tavrin::memory::BufferFactory>& factory) {
    auto masterKey = std::make_shared<const tavrin::protocol::crypto::SrtpCryptoKey>(
        BufferOf(kKeyAndSalt.data(), 16, 16), BufferOf(kKeyAndSalt.data() + 16, 14, 14));
    const auto profile = tavrin::protocol::crypto::kSrtpAes128CmSha1_80;
    return std::make_shared<RtpKeychain>(
        RtpKeyDerivationCalculatorFactory(factory).CreateRtpKeyDerivationCalculator(profile), profile, masterKey,
        RtpKeychain::kSupportedRtpKeyLabels, 0,
        std::make_shared<tavrin::logging::Logger>("SrtpBench", boost::none, false));
}

// The bare loop takes its session keys from our own key derivation, so it encrypts and
// authenticates with the same keys as the other contenders. It asks for the keys of packet index 0
// once; the bare loop does not go back to the keychain.
SessionKeys DeriveSessionKeys() {
    const auto keychain = MakeKeychain(std::make_shared<tavrin::memory::BufferFactory>());
    SessionKeys keys;
    // The three lengths are those of the AES-128 key, the 112-bit session salt and the HMAC-SHA1
    // key: 16, 14 and 20 bytes.
    std::memcpy(keys.key.data(),
                keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, 0).GetFragment(0).GetBytes(), 16);
    std::memcpy(keys.salt.data(),
                keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpSalting, 0).GetFragment(0).GetBytes(), 14);
    std::memcpy(keys.authenticationKey.data(),
                keychain->GetCryptoKeyWithSequenceNumber(Label::SrtpMessageAuthentication, 0).GetFragment(0).GetBytes(),
                20);
    return keys;
}

// The sending stages: counter, keychain, cryptographer (in place), tag calculator.
class OurSender {
public:
    // A null hmac selects the calculator the factory supplies; otherwise the given one is placed
    // under the same tag calculator, so the two variants differ only in the HMAC. The initializers
    // build on factory_, which therefore has to stay the first member.
    explicit OurSender(std::shared_ptr<tavrin::crypto::IHmacCalculator> hmac)
        : factory_(std::make_shared<tavrin::memory::BufferFactory>()),
          keychain_(MakeKeychain(factory_)),
          cryptographer_(RtpPayloadCryptographerFactory(factory_).CreateRtpPayloadCryptographer(
              tavrin::protocol::crypto::kSrtpAes128CmSha1_80)),
          tagCalculator_(hmac == nullptr
                             ? RtpAuthenticationTagCalculatorFactory(factory_).CreateRtpAuthenticationTagCalculator()
                             : std::make_shared<RtpAuthenticationTagCalculator>(hmac, factory_)),
          counter_(std::make_shared<RtpRolloverCounter>()),
          iv_(factory_->CreateBuffer2(16, 16)) {}

    // The RTP packet's payload is encrypted in place and the tag written behind it.
    void Protect(const Buffer2& packet, size_t payloadLength) {
        // The sequence number is read back from the packet, as a sending stage would do, so the
        // caller must have written the header before this call.
        const uint8_t* header = packet.GetFragment(0).GetBytes();
        const auto sequenceNumber = static_cast<uint16_t>(header[2] << 8 | header[3]);
        // The order matters: the offset is relative to the counter's present state, so the index
        // has to be worked out before TryUpdateSequenceNumber changes that state.
        const int16_t offset = counter_->EstimateRolloverOffset(sequenceNumber);
        const uint64_t index = counter_->CalculatePacketIndex(sequenceNumber, offset);
        counter_->TryUpdateSequenceNumber(sequenceNumber, offset);
        // Session keys are held for batches of packet indexes, and shifting the index right gives
        // the batch it belongs to. New keys are requested only when the packet lies ahead of the
        // current batch, and before the look-ups below need them.
        if (keychain_->GetCurrentBatchIndex() < (index >> keychain_->GetBatchShiftAmount())) {
            keychain_->RequestNewKeys(index);
        }
        // The same view serves as input and output, which makes the encryption work in place. The
        // 12 header bytes lie outside it and stay readable.
        const View payload(packet, kHeaderLength, payloadLength);
        cryptographer_->EncryptPacket(
            payload, parsing::RtpSsrc(kSsrc), index,
            ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, index)),
            ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpSalting, index)), View(iv_), payload);
        // The calculator writes its full output, so the buffer has kOutputLength bytes although
        // only the first kTagLength of them are sent.
        uint8_t tag[RtpAuthenticationTagCalculator::kOutputLength];
        // The tag covers header and ciphertext, so it comes after the encryption. The offset is
        // worked out afresh because the update above may have moved the roll-over count: for index
        // 65536, index >> 16 is 1, and if the count is now 1 too, the offset is 0, where the
        // earlier value would count the wrap twice.
        tagCalculator_->CalculateAuthenticationTag(
            ConstView(packet, 0, kHeaderLength + payloadLength),
            ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpMessageAuthentication, index)), counter_,
            static_cast<short>(static_cast<int64_t>(index >> 16) - counter_->GetRolloverCount()), tag);
        // Only the first 10 bytes go behind the payload. The packet needs that room already, which
        // MakePacket provides.
        std::memcpy(packet.GetFragment(0).GetBytes() + kHeaderLength + payloadLength, tag, kTagLength);
    }

private:
    const std::shared_ptr<const tavrin::memory::BufferFactory> factory_;
    const std::shared_ptr<RtpKeychain> keychain_;
    const std::shared_ptr<RtpPayloadCryptographer> cryptographer_;
    const std::shared_ptr<RtpAuthenticationTagCalculator> tagCalculator_;
    const std::shared_ptr<RtpRolloverCounter> counter_;
    // One 16-byte buffer serves as the IV's working space for all packets, so no packet has to
    // allocate it. It also means that a sender can handle only one packet at a time.
    const Buffer2 iv_;
};

// The receiving stages: tag verification (counter and replay list), then decryption.
class OurReceiver {
public:
    explicit OurReceiver(std::shared_ptr<tavrin::crypto::IHmacCalculator> hmac)
        : factory_(std::make_shared<tavrin::memory::BufferFactory>()),
          keychain_(MakeKeychain(factory_)),
          cryptographer_(RtpPayloadCryptographerFactory(factory_).CreateRtpPayloadCryptographer(
              tavrin::protocol::crypto::kSrtpAes128CmSha1_80)),
          tagCalculator_(hmac == nullptr
                             ? RtpAuthenticationTagCalculatorFactory(factory_).CreateRtpAuthenticationTagCalculator()
                             : std::make_shared<RtpAuthenticationTagCalculator>(hmac, factory_)) {
        // The counter and the verifier are created here and not in the initializer list, so that
        // construction and a later restart leave the receiver in the same state.
        Restart();
    }

    // A new stream: the ring of packets starts over.
    void Restart() {
        // Both are replaced together, because the verifier must work on the very counter that
        // Unprotect reads the index from. Keychain and cryptographer stay, as the repeated ring
        // was protected with the same keys.
        counter_ = std::make_shared<RtpRolloverCounter>();
        verifier_ = std::make_shared<RtpAuthenticationTagVerifier>(counter_, tagCalculator_, factory_);
    }

    bool Unprotect(const Buffer2& packet, size_t payloadLength) {
        const uint8_t* header = packet.GetFragment(0).GetBytes();
        const auto sequenceNumber = static_cast<uint16_t>(header[2] << 8 | header[3]);
        // The view spans the whole buffer with its tag, so the buffer's size must be exactly the
        // packet's length. A refused packet is never decrypted.
        if (!verifier_->AuthenticatePacket(sequenceNumber, ConstView(packet), *keychain_)) {
            return false;
        }
        // The index is not estimated again as in OurSender::Protect: this relies on the
        // authentication having left the counter at this packet. Reading it before the call would
        // give the index of an earlier one.
        const uint64_t index = counter_->GetPacketIndex();
        // The packet is passed as a read-only view and the plaintext comes back in a buffer of its
        // own, so a ring packet can be used again in the next round.
        const Buffer2 plaintext = cryptographer_->DecryptPacket(
            ConstView(packet, kHeaderLength, payloadLength), parsing::RtpSsrc(kSsrc), index,
            ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpEncryption, index)),
            ConstView(keychain_->GetCryptoKeyWithSequenceNumber(Label::SrtpSalting, index)));
        // Nothing reads the plaintext, so the compiler is told that it is used and cannot drop
        // work whose result is unused.
        benchmark::DoNotOptimize(plaintext.GetFragment(0).GetBytes());
        return true;
    }

private:
    const std::shared_ptr<const tavrin::memory::BufferFactory> factory_;
    const std::shared_ptr<RtpKeychain> keychain_;
    const std::shared_ptr<RtpPayloadCryptographer> cryptographer_;
    const std::shared_ptr<RtpAuthenticationTagCalculator> tagCalculator_;
    std::shared_ptr<RtpRolloverCounter> counter_;
    std::shared_ptr<RtpAuthenticationTagVerifier> verifier_;
};

// Wraps one libsrtp session that works in a single direction, set up with the same master key,
// salt and profile as our own contenders.
class Libsrtp {
public:
    explicit Libsrtp(bool outbound) {
        // The static makes srtp_init run once per process, on the first construction, although the
        // unprotect benchmark creates a new session for each round of the ring.
        static const bool initialized = srtp_init() == srtp_err_status_ok;
        (void)initialized;
        srtp_policy_t policy;
        // Zeroing also leaves the policy's next pointer null, which tells srtp_create that the
        // list ends with this one policy.
        std::memset(&policy, 0, sizeof(policy));
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtp);
        srtp_crypto_policy_set_aes_cm_128_hmac_sha1_80(&policy.rtcp);
        // The wildcard types let the session accept whatever SSRC the packets carry, but they fix
        // the direction: a session is either for sending or for receiving.
        policy.ssrc.type = outbound ? ssrc_any_outbound : ssrc_any_inbound;
        // The policy takes a pointer to non-const bytes, so the constant is copied first. The copy
        // only has to live until srtp_create returns, by which time the session keys have been
        // derived.
        std::array<uint8_t, 30> key = kKeyAndSalt;
        policy.key = key.data();
        policy.window_size = 128;
        // Without this flag libsrtp refuses to protect a packet whose index it has already
        // protected.
        policy.allow_repeat_tx = 1;
        srtp_create(&session_, &policy);
    }
    ~Libsrtp() { srtp_dealloc(session_); }

    void Protect(uint8_t* packet, size_t payloadLength) {
        // libsrtp takes the length without the tag and raises it by the trailer it appends. The
        // new value is dropped here because the packet sizes are fixed.
        int length = static_cast<int>(kHeaderLength + payloadLength);
        srtp_protect(session_, packet, &length);
    }
    bool Unprotect(uint8_t* packet, size_t payloadLength) {
        // On receipt the length passed in includes the tag. libsrtp authenticates, checks for
        // replay and decrypts in place, so the same bytes cannot be unprotected twice.
        int length = static_cast<int>(kHeaderLength + payloadLength + kTagLength);
        return srtp_unprotect(session_, packet, &length) == srtp_err_status_ok;
    }

private:
    srtp_t session_ = nullptr;
};

struct Contender {
    const char* name;
    // Receives the running packet number, which keeps growing over all iterations; each contender
    // maps it to a sequence number or a ring slot itself.
    std::function<void(size_t packet)> run;
    std::chrono::nanoseconds time{0};
    uint64_t allocations = 0;
    uint64_t libraryAllocations = 0;
};

// Runs every contender's batch per iteration, in rotating order; contenders[0] is the timed one.
void Race(benchmark::State& state, size_t packetSize, std::vector<Contender>& contenders,
          const std::function<void(size_t contender, size_t first)>& beforeBatch) {
    // Number of the first packet in the present iteration's batch. It moves on only after all
    // contenders had their turn, so they all process the same packet numbers.
    size_t first = 0;
    size_t rotation = 0;
    uint64_t packets = 0;
    for (auto _ : state) {
        std::chrono::nanoseconds oursTime{0};
        for (size_t turn = 0; turn < contenders.size(); ++turn) {
            // With four contenders and a rotation of 1 the order is 1, 2, 3, 0. Shifting it by one
            // each iteration gives every contender each place in turn, so none always runs with
            // the caches its predecessor left.
            const size_t which = (turn + rotation) % contenders.size();
            Contender& contender = contenders[which];
            // Set-up runs before the counters and the clock are read, so restarting a receiver or
            // copying packets is charged to nobody.
            beforeBatch(which, first);
            const uint64_t allocationsBefore = tavrin::bench::AllocationCount();
            const uint64_t libraryBefore = libraryAllocations.load();
            const auto start = std::chrono::steady_clock::now();
            for (size_t packet = first; packet < first + kBatch; ++packet) {
                contender.run(packet);
            }
            // The clock is stopped before the allocation counters are read, which keeps the
            // reading out of the measured time.
            const auto elapsed = std::chrono::steady_clock::now() - start;
            contender.allocations += tavrin::bench::AllocationCount() - allocationsBefore;
            contender.libraryAllocations += libraryAllocations.load() - libraryBefore;
            contender.time += elapsed;
            if (which == 0) {
                oursTime = elapsed;
            }
        }
        rotation = (rotation + 1) % contenders.size();
        first += kBatch;
        packets += kBatch;
        // Only contender 0 determines the time the benchmark reports, and with it how many
        // iterations the library chooses to run.
        state.SetIterationTime(std::chrono::duration<double>(oursTime).count());
    }
    const double count = static_cast<double>(packets);
    // The counters below address contenders by position: 0 is ours, 1 ours with pad states, 2 the
    // bare loop and 3 libsrtp. Both benchmarks must fill their lists in this order.
    const double bare = static_cast<double>(contenders[2].time.count());
    for (const Contender& contender : contenders) {
        const double time = static_cast<double>(contender.time.count());
        state.counters[std::string(contender.name) + "_ns"] = time / count;
    }
    // A bare time of 800 ns against 1000 ns for ours gives 0.8; higher is better, and 1 means the
    // path adds nothing to the floor.
    state.counters["ratio"] = bare / static_cast<double>(contenders[0].time.count());
    state.counters["ratio_pads"] = bare / static_cast<double>(contenders[1].time.count());
    // This has libsrtp's time on top, so a value above 1 means that ours is faster.
    state.counters["vs_libsrtp"] =
        static_cast<double>(contenders[3].time.count()) / static_cast<double>(contenders[0].time.count());
    state.counters["allocs/packet"] = static_cast<double>(contenders[0].allocations) / count;
    state.counters["allocs_pads/packet"] = static_cast<double>(contenders[1].allocations) / count;
    state.counters["lib_allocs/packet"] =
        libraryAllocationsCounted ? static_cast<double>(contenders[0].libraryAllocations) / count : -1;
    state.counters["lib_allocs_pads/packet"] =
        libraryAllocationsCounted ? static_cast<double>(contenders[1].libraryAllocations) / count : -1;
    // The count of packets is per contender, so together with the manual time this gives the
    // throughput of ours alone.
    state.SetBytesProcessed(static_cast<int64_t>(packets * packetSize));
}

// An RTP packet with room behind it for the tag: header, payload pattern, then tag bytes.
Buffer2 MakePacket(size_t payloadLength) {
    // The vector starts zeroed, so header and tag bytes are 0 until WriteHeader and the protection
    // fill them in.
    std::vector<uint8_t> bytes(kHeaderLength + payloadLength + kTagLength);
    for (size_t index = 0; index < payloadLength; ++index) {
        bytes[kHeaderLength + index] = static_cast<uint8_t>(index * 13 + 5);
    }
    return BufferOf(bytes.data(), bytes.size(), bytes.size() + 16);
}

// Each contender keeps one buffer and protects it over and over, so from the second packet on it
// encrypts its own earlier output. That is fine for timing, as the work depends on the payload's
// length and not on its content.
void BM_SrtpProtect(benchmark::State& state) {
    const size_t payloadLength = static_cast<size_t>(state.range(0));
    const size_t capacity = kHeaderLength + payloadLength + 16;
    const Buffer2 ours = MakePacket(payloadLength);
    const Buffer2 oursPads = MakePacket(payloadLength);
    std::vector<uint8_t> bare(capacity);
    // libsrtp asks callers for SRTP_MAX_TRAILER_LEN bytes of room behind the packet, whatever the
    // chosen tag length.
    std::vector<uint8_t> theirs(capacity + SRTP_MAX_TRAILER_LEN);
    OurSender ourSender(nullptr);
    OurSender ourPadsSender(std::make_shared<PadStateHmacCalculator>());
    BareOpenSsl bareSender(DeriveSessionKeys());
    Libsrtp libsrtpSender(true);
    // The cast keeps the low 16 bits, so packet 65537 gets sequence number 1. The senders then
    // have to handle the wrap, as they would in a long stream.
    auto header = [](uint8_t* packet, size_t number) { WriteHeader(packet, static_cast<uint16_t>(number)); };
    std::vector<Contender> contenders = {
        {"ours",
         [&](size_t n) {
             header(ours.GetFragment(0).GetBytes(), n);
             ourSender.Protect(ours, payloadLength);
         }},
        {"ours_pads",
         [&](size_t n) {
             header(oursPads.GetFragment(0).GetBytes(), n);
             ourPadsSender.Protect(oursPads, payloadLength);
         }},
        {"bare",
         [&](size_t n) {
             header(bare.data(), n);
             // The bare loop keeps no roll-over counter and gets the count from the packet number:
             // 65537 >> 16 is 1. The other contenders work it out from the sequence numbers they
             // see.
             bareSender.Protect(bare.data(), payloadLength, static_cast<uint32_t>(n >> 16));
         }},
        {"libsrtp",
         [&](size_t n) {
             header(theirs.data(), n);
             libsrtpSender.Protect(theirs.data(), payloadLength);
         }},
    };
    Race(state, kHeaderLength + payloadLength, contenders, [](size_t, size_t) {});
}

void BM_SrtpUnprotect(benchmark::State& state) {
    const size_t payloadLength = static_cast<size_t>(state.range(0));
    const size_t packetLength = kHeaderLength + payloadLength + kTagLength;
    // A ring of protected packets with consecutive sequence numbers; receivers start a new stream
    // whenever the ring starts over, so no packet is a replay.
    std::vector<std::vector<uint8_t>> ring;
    {
        // The ring is made by our sender, so its packets being accepted by the bare loop and by
        // libsrtp also shows that the three agree on keys, counter and tag.
        OurSender sender(nullptr);
        for (size_t n = 0; n < kRing; ++n) {
            const Buffer2 packet = MakePacket(payloadLength);
            WriteHeader(packet.GetFragment(0).GetBytes(), static_cast<uint16_t>(n));
            sender.Protect(packet, payloadLength);
            // Copies exactly the packet with its tag and leaves out the spare capacity behind it.
            ring.emplace_back(packet.GetFragment(0).GetBytes(), packet.GetFragment(0).GetBytes() + packetLength);
        }
    }
    std::vector<Buffer2> ringBuffers;
    for (const auto& packet : ring) {
        // Size and capacity equal the packet length, as the verifier is given a view of the whole
        // buffer.
        ringBuffers.push_back(BufferOf(packet.data(), packet.size(), packet.size()));
    }
    std::vector<std::vector<uint8_t>> scratch(kBatch, std::vector<uint8_t>(packetLength));
    std::vector<uint8_t> plaintext(payloadLength);
    OurReceiver ourReceiver(nullptr);
    OurReceiver ourPadsReceiver(std::make_shared<PadStateHmacCalculator>());
    BareOpenSsl bareReceiver(DeriveSessionKeys());
    auto libsrtpReceiver = std::make_unique<Libsrtp>(false);
    // Any contender's refusal sets this and nothing clears it, so one check after the race covers
    // every packet. A refused packet skips work and would make its contender look faster.
    bool refused = false;
    std::vector<Contender> contenders = {
        {"ours", [&](size_t n) { refused |= !ourReceiver.Unprotect(ringBuffers[n % kRing], payloadLength); }},
        {"ours_pads", [&](size_t n) { refused |= !ourPadsReceiver.Unprotect(ringBuffers[n % kRing], payloadLength); }},
        {"bare",
         [&](size_t n) {
             // The roll-over count is always 0 because the ring is shorter than 65536 packets. The
             // plaintext goes to a separate buffer, so the ring keeps its ciphertext.
             refused |= !bareReceiver.Unprotect(ring[n % kRing].data(), payloadLength, 0, plaintext.data());
         }},
        {"libsrtp",
         [&](size_t n) { refused |= !libsrtpReceiver->Unprotect(scratch[n % kBatch].data(), payloadLength); }},
    };
    Race(state, packetLength, contenders, [&](size_t contender, size_t first) {
        // The test is true on the first batch and then every 64th. Each contender restarts just
        // before its own batch, so the rotating order does not matter.
        if (first % kRing == 0 && contender == 0) {
            ourReceiver.Restart();
        } else if (first % kRing == 0 && contender == 1) {
            ourPadsReceiver.Restart();
        } else if (first % kRing == 0 && contender == 3) {
            libsrtpReceiver = std::make_unique<Libsrtp>(false);
        }
        // A separate test and not another else branch, since at the start of a round libsrtp needs
        // both a new session and its copies.
        if (contender == 3) {
            // libsrtp decrypts in place: it gets a copy of the batch, made before its clock starts.
            for (size_t n = 0; n < kBatch; ++n) {
                // The slot matches the n % kBatch look-up above because first is a multiple of 64:
                // packet 4160 reads slot 0, which was filled from ring[4160 % 4096], packet 64.
                scratch[n] = ring[(first + n) % kRing];
            }
        }
    });
    if (refused) {
        state.SkipWithError("a genuine packet was refused");
    }
}

// The arguments are payload lengths in bytes. UseManualTime is required, as the library would
// otherwise report the time of the whole loop with all four contenders in it.
BENCHMARK(BM_SrtpProtect)->Arg(160)->Arg(1200)->Arg(1400)->UseManualTime();
BENCHMARK(BM_SrtpUnprotect)->Arg(160)->Arg(1200)->Arg(1400)->UseManualTime();

}  // namespace
