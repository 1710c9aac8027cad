#pragma once

#include "Protocol/Rtp/Fec/FecPacketHeader.h"
#include "Rtp/Fec/RandomIntegerSetGenerator.h"

#include <cstddef>
#include <cstdint>
#include <memory>

#include <boost/container/static_vector.hpp>

namespace tavrin {
namespace protocol {
namespace rtp {
namespace fec {

// Chooses at random which media payloads of a block each FEC payload protects: every payload of the
// block lands in exactly `fecMaskDensity` masks. All masks take the block's smallest sequence number
// as their base.
class FecMaskArray {
public:
    static constexpr size_t kMaximumSequenceNumberSpan = 48;
    static constexpr size_t kMaximumFecPayloads = 48;
    using Masks = boost::container::static_vector<FecLevel0HeaderMask, kMaximumFecPayloads>;

    explicit FecMaskArray(std::shared_ptr<RandomIntegerSetGenerator> generator) : generator_(std::move(generator)) {}

    // `sequenceNumbers` ascending (duplicates allowed). False, with a log-only check, for a density of
    // 0, fewer FEC payloads than the density, more than 48 FEC payloads or a span beyond 48.
    bool TryGenerate(const uint64_t* sequenceNumbers, size_t count, size_t numberOfFecPayloads, size_t fecMaskDensity,
                     Masks* masks) const;

private:
    const std::shared_ptr<RandomIntegerSetGenerator> generator_;
};

// Each mask array draws from its own generator.
class FecMaskArrayFactory {
public:
    explicit FecMaskArrayFactory(RandomIntegerSetGenerator::SeedSource seedSource = {})
        : seedSource_(std::move(seedSource)) {}

    std::shared_ptr<FecMaskArray> CreateFecMaskArray() const {
        return std::make_shared<FecMaskArray>(std::make_shared<RandomIntegerSetGenerator>(seedSource_));
    }

private:
    const RandomIntegerSetGenerator::SeedSource seedSource_;
};

}  // namespace fec
}  // namespace rtp
}  // namespace protocol
}  // namespace tavrin
