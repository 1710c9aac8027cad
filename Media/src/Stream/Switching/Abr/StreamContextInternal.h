#pragma once

#include "Common/Environment/ITimeProvider.h"
#include "Common/System/BitsPerSecond.h"
#include "Pipeline/Payload.h"
#include "Webrtc/IStreamOrigin.h"
#include "Webrtc/IStreamSubscription.h"

#include <boost/optional.hpp>

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

namespace tavrin {
namespace media {
namespace stream {
namespace switching {
namespace abr {

// A strategy's own record of one layer. Its address never changes while the strategy lives: the
// numbering tells inputs apart by the address of firstFragmentSequenceNumber.
struct StreamContextInternal {
    static constexpr size_t kRecentPayloadCount = 100;

    std::shared_ptr<webrtc::IStreamOrigin> origin;
    std::shared_ptr<webrtc::IStreamSubscription> subscription;
    system::BitsPerSecond bitRateInBitsPerSecond;
    bool constantKeyFramePeriod = false;
    bool dynamicLayer = false;
    bool variableBitRate = false;
    bool firstPayloadLogged = false;
    // The latest video payloads, slot = sequence number modulo 100.
    std::array<std::shared_ptr<pipeline::Payload>, kRecentPayloadCount> recentPayloads;
    environment::ITimeProvider::SteadyClockTimePoint lastPayloadTime{};
    uint64_t firstFragmentSequenceNumber = 0;
    boost::optional<uint64_t> firstFragmentOriginSequenceNumber;

    bool IsStatic() const { return !dynamicLayer && constantKeyFramePeriod; }
    bool IsOnDemandCandidate() const { return !IsStatic(); }
};

}  // namespace abr
}  // namespace switching
}  // namespace stream
}  // namespace media
}  // namespace tavrin
