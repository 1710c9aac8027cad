#include "DownloadLoss.h"

#include "Common/Network/SuccessiveDispatchStrategy.h"
#include "Common/Random/IRandomFloatGenerator.h"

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

}  // namespace

void DownloadLoss::Set(const Settings& settings) {
    if (!(settings.rate >= 0.0f && settings.rate <= 1.0f)) {
        throw std::invalid_argument("the loss rate must lie in [0, 1]");
    }
    if (settings.packetsAtATime == 0) {
        throw std::invalid_argument("at least one packet is dropped at a time");
    }
    auto drops = std::make_shared<network::SuccessiveDispatchStrategy>(
        std::make_shared<SeededUnitGenerator>(settings.seed), settings.rate, settings.packetsAtATime);
    std::lock_guard<std::mutex> lock(mutex_);
    drops_ = std::move(drops);
}

DownloadLoss::Counts DownloadLoss::GetCounts() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counts_;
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
    const bool send = drops_ == nullptr || drops_->ShouldDispatchPacket(packet, delay);
    ++(send ? counts_.sent : counts_.dropped);
    return send;
}

std::string DownloadLoss::Describe(const Settings& settings) {
    std::ostringstream text;
    text << "rate=" << settings.rate << " packets_at_a_time=" << settings.packetsAtATime << " seed=" << settings.seed;
    return text.str();
}

bool DownloadLoss::TryParse(const std::string& text, Settings* settings, std::string* error) {
    std::istringstream input(text);
    double rate = -1;
    int64_t count = 0;
    int64_t seed = -1;
    std::string rest;
    if (!(input >> rate >> count >> seed) || (input >> rest)) {
        *error = "expected <rate> <packets at a time> <seed>";
        return false;
    }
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
