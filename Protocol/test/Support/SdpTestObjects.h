#pragma once

#include "Common/BuildInfo/BuildInfo.h"
#include "Common/Disposable/DisposableFactory.h"
#include "Common/Random/UuidGenerator.h"
#include "Protocol/Sdp/SdpAttributeValueFactory.h"
#include "Protocol/Sdp/SdpBuilderFactory.h"
#include "Protocol/Sdp/SdpDefaultBuilderUtilities.h"
#include "Protocol/Sdp/SdpDefaults.h"
#include "Protocol/Sdp/SdpLineFactory.h"
#include "Protocol/Sdp/SdpMediaBuilderFactory.h"

#include <memory>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

// The build time that the tool lines of descriptions made in tests carry.
constexpr const char* kTestBuildTime = "2024-05-06T07:08:09Z";

// The SDP objects one SDK context shares, made for a test.
struct SdpTestObjects {
    SdpTestObjects();

    std::shared_ptr<disposable::DisposableFactory> disposableFactory;
    std::shared_ptr<const SdpLineFactory> lineFactory;
    std::shared_ptr<const SdpAttributeValueFactory> attributeValueFactory;
    std::shared_ptr<random::UuidGenerator> uuidGenerator;
    std::shared_ptr<const buildinfo::BuildInfo> buildInfo;
    std::shared_ptr<const SdpDefaultBuilderUtilities> utilities;
    std::shared_ptr<const SdpBuilderFactory> sdpBuilderFactory;
    std::shared_ptr<const SdpMediaBuilderFactory> mediaBuilderFactory;
    std::shared_ptr<const SdpDefaults> defaults;
};

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
