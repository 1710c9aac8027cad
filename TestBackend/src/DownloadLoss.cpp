/*
 * Decides for each outgoing RTP packet whether it is sent or dropped, and tracks what becomes of
 * the dropped ones. ShouldDispatchPacket asks the strategy that Set built, then forms a key from
 * the SSRC and sequence number in the packet's header. A dropped key waits in lost_ until the same
 * key is sent again, counted as a resend, or until its successor goes out after NoteInBandFec
 * marked it, counted as recovery by FEC. Settings, notes and packets may come from different
 * threads, so they meet under mutex_.
 */
#include "DownloadLoss.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Network/IDispatchablePacket.h"
#include "Common/Network/SuccessiveDispatchStrategy.h"
#include "Common/Random/IRandomFloatGenerator.h"

#include <algorithm>
#include <limits>
#include <ostream>
#include <random>
#include <sstream>
#include <stdexcept>

namespace tavrin {
namespace testbackend {

namespace {

// Uniform floats in [0, 1) from a seeded engine: the same seed draws the same losses.
class SeededUnitGenerator final : public random::IRandomFloatGenerator {
public:
    explicit SeededUnitGenerator(uint32_t seed) : engine_(seed) {}

    float GenerateRandomNumber() override { return unit_(engine_); }
    float GetMaxNumber() const override { return 1.0f; }
    float GetMinNumber() const override { return 0.0f; }

private:
    std::mt19937 engine_;
    std::uniform_real_distribution<float> unit_{0.0f, 1.0f};
};

// Packets dropped and still awaited, and packets noted as carrying FEC, at most.
constexpr size_t kLostKept = 8192;

// The sequence number fills the low 16 bits and the SSRC the bits above: SSRC 1 with sequence
// number 5 gives 65541.
uint64_t KeyOf(uint32_t ssrc, uint16_t sequenceNumber) {
    return (uint64_t{ssrc} << 16) | sequenceNumber;
}

// The key of the packet sent before this one in its stream.
uint64_t PredecessorOf(uint64_t key) {
    // The cast back to 16 bits makes the sequence number wrap within its stream: the predecessor
    // of 0 is 65535 under the same SSRC, with no borrow from the SSRC bits.
    return KeyOf(static_cast<uint32_t>(key >> 16), static_cast<uint16_t>((key & 0xffff) - 1));
}

// Adds the key, forgetting the oldest beyond kLostKept.
template <typename Keys, typename... Value>
void Remember(uint64_t key, Keys* keys, std::deque<uint64_t>* order, Value... value) {
    // A key already held keeps its first value and gets no second place in the order, so a packet
    // dropped again while awaited keeps the time of its first drop.
    if (keys->emplace(key, value...).second) {
        order->push_back(key);
        if (order->size() > kLostKept) {
            keys->erase(order->front());
            order->pop_front();
        }
    }
}

// The SSRC and sequence number of an RTP packet, or false for a packet too short for its header.
bool TryGetKey(const std::shared_ptr<network::IDispatchablePacket>& packet, uint64_t* key) {
    // 12 bytes is the fixed part of an RTP header, and only the first buffer is looked at.
    if (packet == nullptr || packet->GetFirstBuffer().GetTotalSize() < 12) {
        return false;
    }
    uint8_t header[12];
    memory::Buffer2ViewAccessor::ReadBytes(memory::Buffer2View<const uint8_t*>(packet->GetFirstBuffer()), header, 0,
                                           sizeof(header));
    // RTP fields are big-endian: bytes 0x12 0x34 make 0x1234.
    const auto sequenceNumber = static_cast<uint16_t>((header[2] << 8) | header[3]);
    const uint32_t ssrc =
        (uint32_t{header[8]} << 24) | (uint32_t{header[9]} << 16) | (uint32_t{header[10]} << 8) | header[11];
    *key = KeyOf(ssrc, sequenceNumber);
    return true;
}

}  // namespace

void DownloadLoss::Set(const Settings& settings) {
    // Written as a negated range so that NaN, which fails both comparisons, is rejected too.
    if (!(settings.rate >= 0.0f && settings.rate <= 1.0f)) {
        throw std::invalid_argument("the loss rate must lie in [0, 1]");
    }
    if (settings.packetsAtATime == 0) {
        throw std::invalid_argument("at least one packet is dropped at a time");
    }
    // Built before the lock is taken, so the packet path is not held up. The new strategy starts
    // its draws from the seed again, while the counts and awaited packets carry on.
    auto drops = std::make_shared<network::SuccessiveDispatchStrategy>(
        std::make_shared<SeededUnitGenerator>(settings.seed), settings.rate, settings.packetsAtATime);
    std::lock_guard<std::mutex> lock(mutex_);
    drops_ = std::move(drops);
}

DownloadLoss::Counts DownloadLoss::GetCounts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
}

std::shared_ptr<const BitRateMeter> DownloadLoss::GetSent(uint32_t ssrc) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto found = sent_.find(ssrc);
    return found == sent_.end() ? nullptr : found->second;
}

void DownloadLoss::Print(std::ostream* stream) const {
    std::lock_guard<std::mutex> lock(mutex_);
    *stream << "DownloadLoss[";
    if (drops_) {
        drops_->Print(stream);
    }
    *stream << "]";
}

bool DownloadLoss::ShouldDispatchPacket(const std::shared_ptr<network::IDispatchablePacket>& packet,
                                        std::chrono::microseconds* delay) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Until Set is called everything is sent and *delay is left as it was.
    const bool send = drops_ == nullptr || drops_->ShouldDispatchPacket(packet, delay);
    // Counted before the header is read, so a packet too short for a key still shows in the
    // totals.
    ++(send ? counts_.sent : counts_.dropped);
    uint64_t key = 0;
    if (!TryGetKey(packet, &key)) {
        return send;
    }
    const auto now = std::chrono::steady_clock::now();
    if (send) {
        auto& sent = sent_[static_cast<uint32_t>(key >> 16)];
        if (sent == nullptr) {
            sent = std::make_shared<BitRateMeter>();
        }
        sent->Count(packet->GetTotalSize());
        const auto lost = lost_.find(key);
        if (lost != lost_.end()) {
            const auto delay = std::chrono::duration_cast<std::chrono::microseconds>(now - lost->second);
            ++counts_.recovered;
            counts_.resendDelays += delay;
            counts_.longestResendDelay = std::max(counts_.longestResendDelay, delay);
            lost_.erase(lost);
        }
        // If 7 was dropped and 8 is noted and now sent, 7 leaves lost_ and counts once; a later
        // resend of 7 is then not counted as recovered. If 7 was already resent, erase returns 0
        // and nothing is added.
        if (fecCarriers_.count(key) != 0) {
            counts_.recoveredByFec += lost_.erase(PredecessorOf(key));
        }
    } else {
        Remember(key, &lost_, &lostOrder_, now);
    }
    return send;
}

void DownloadLoss::NoteInBandFec(uint32_t ssrc, uint16_t sequenceNumber) {
    std::lock_guard<std::mutex> lock(mutex_);
    ++counts_.fecCarriers;
    Remember(KeyOf(ssrc, sequenceNumber), &fecCarriers_, &fecCarrierOrder_);
}

std::string DownloadLoss::Describe(const Settings& settings) {
    std::ostringstream text;
    // The default settings give "rate=0 packets_at_a_time=1 seed=1".
    text << "rate=" << settings.rate << " packets_at_a_time=" << settings.packetsAtATime << " seed=" << settings.seed;
    return text.str();
}

bool DownloadLoss::TryParse(const std::string& text, Settings* settings, std::string* error) {
    std::istringstream input(text);
    double rate = -1;
    int64_t count = 0;
    int64_t seed = -1;
    std::string rest;
    // The last read has to fail: "0.1 3 42" passes, "0.1 3 42 x" does not.
    if (!(input >> rate >> count >> seed) || (input >> rest)) {
        *error = "expected <rate> <packets at a time> <seed>";
        return false;
    }
    // Checked in the wide types before narrowing: a count of 4294967296 would otherwise become 0
    // as a uint32_t. *settings is written only after every check has passed.
    if (!(rate >= 0.0 && rate <= 1.0) || count < 1 || count > std::numeric_limits<uint32_t>::max() || seed < 0 ||
        seed > std::numeric_limits<uint32_t>::max()) {
        *error = "the rate lies in [0, 1], at least one packet goes at a time and the seed is a 32-bit number";
        return false;
    }
    settings->rate = static_cast<float>(rate);
    settings->packetsAtATime = static_cast<uint32_t>(count);
    settings->seed = static_cast<uint32_t>(seed);
    return true;
}

}  // namespace testbackend
}  // namespace tavrin
