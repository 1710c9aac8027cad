/*
 * Lets packets through as they are or hands back a copy with some bytes inverted, at a rate that
 * can change while packets flow. Set stores the rate and seeds the generator under the mutex, then
 * switches on_. Apply checks on_ without the lock, draws under it, and does the copying and
 * inverting outside it, so threads contend only for the draw. TryParse and Describe turn settings
 * from and to text.
 */
#include "VideoCorruption.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Memory/Buffer2View.h"
#include "Common/Memory/Buffer2ViewAccessor.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Pipeline/PayloadDeriver.h"

#include <limits>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace tavrin {
namespace testbackend {

void VideoCorruption::Set(const Settings& settings) {
    // Written as a negated range check so that NaN, which fails both comparisons, is refused too.
    if (!(settings.rate >= 0.0f && settings.rate <= 1.0f)) {
        throw std::invalid_argument("the rate of altered video packets lies in [0, 1]");
    }
    std::lock_guard<std::mutex> lock(mutex_);
    rate_ = settings.rate;
    // Seeding restarts the draws even when the settings are the same as before, so a repeated Set
    // repeats the sequence.
    engine_.seed(settings.seed);
    on_.store(settings.rate > 0.0f);
}

std::shared_ptr<pipeline::Payload> VideoCorruption::Apply(const std::shared_ptr<pipeline::Payload>& packet) {
    if (!on_.load(std::memory_order_relaxed) || packet->GetPayloadInfo().GetMediaType() != pipeline::MediaType::kRtp) {
        return packet;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The rate is read under the lock, so a packet that passed the first check just before the
        // rate became 0 still goes on unaltered. A draw of 0.3 passes at rate 0.25 and is altered
        // at 0.5.
        if (std::uniform_real_distribution<float>(0.0f, 1.0f)(engine_) >= rate_) {
            return packet;
        }
    }
    const auto& rtp = packet->GetPayloadInfo().GetRtpInfo();
    // With a header of 12 bytes and an extension of 8, the first byte to alter is at 12 + 8 + 24 =
    // 44.
    const size_t from = size_t{rtp.headerSize} + rtp.extensionHeaderSize + kKeptPayloadBytes;
    std::vector<uint8_t> bytes;
    if (packet->HasMediaDataAsBuffer2()) {
        const memory::Buffer2View<const uint8_t*> view(packet->GetBuffer2());
        bytes.resize(static_cast<size_t>(view.GetSize()));
        memory::Buffer2ViewAccessor::ReadBytes(view, bytes.data(), 0, bytes.size());
    } else if (packet->HasMediaDataAsIBuffer()) {
        const auto& data = *packet->GetMediaData();
        bytes.resize(data.GetSize());
        for (size_t index = 0; index < bytes.size(); ++index) {
            bytes[index] = data.GetUInt8(index);
        }
    }
    // Also catches a packet with neither kind of buffer, whose bytes stay empty. Adding rather
    // than subtracting keeps the unsigned sizes from wrapping.
    if (bytes.size() < from + rtp.footerSize + 1) {
        return packet;
    }
    // Every fourth byte of the rest inverted: far more than a decoder's checks can refuse.
    for (size_t index = from; index + rtp.footerSize < bytes.size(); index += 4) {
        bytes[index] = static_cast<uint8_t>(~bytes[index]);
    }
    static const auto factory = std::make_shared<const memory::BufferFactory>();
    altered_.fetch_add(1);
    return pipeline::PayloadDeriver::Derive(
        *packet, memory::BufferUtilities::CreateBuffer2WithData(factory, bytes.data(), bytes.size()),
        packet->GetMediaType(), packet->GetPayloadInfo());
}

std::string VideoCorruption::Describe(const Settings& settings) {
    std::ostringstream text;
    text << "rate=" << settings.rate << " seed=" << settings.seed;
    return text.str();
}

bool VideoCorruption::TryParse(const std::string& text, Settings* settings, std::string* error) {
    std::istringstream input(text);
    double rate = -1;
    // Wider than the 32-bit seed and signed, so that -1 or 4294967296 is read whole and refused
    // below.
    int64_t seed = -1;
    std::string rest;
    if (!(input >> rate >> seed) || (input >> rest)) {
        *error = "expected <rate> <seed>";
        return false;
    }
    if (!(rate >= 0.0 && rate <= 1.0) || seed < 0 || seed > std::numeric_limits<uint32_t>::max()) {
        *error = "the rate lies in [0, 1] and the seed is a 32-bit number";
        return false;
    }
    settings->rate = static_cast<float>(rate);
    settings->seed = static_cast<uint32_t>(seed);
    return true;
}

}  // namespace testbackend
}  // namespace tavrin
