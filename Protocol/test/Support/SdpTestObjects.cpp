#include "ProtocolTest/SdpTestObjects.h"

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

SdpTestObjects::SdpTestObjects()
    : disposableFactory(std::make_shared<disposable::DisposableFactory>()),
      lineFactory(std::make_shared<SdpLineFactory>()),
      attributeValueFactory(std::make_shared<SdpAttributeValueFactory>()),
      uuidGenerator(std::make_shared<random::UuidGenerator>()),
      buildInfo(std::make_shared<buildinfo::BuildInfo>(kTestBuildTime, "0.0.0", "0000000", "test")),
      utilities(
          std::make_shared<SdpDefaultBuilderUtilities>(lineFactory, attributeValueFactory, uuidGenerator, buildInfo)),
      sdpBuilderFactory(std::make_shared<SdpBuilderFactory>(disposableFactory)),
      mediaBuilderFactory(std::make_shared<SdpMediaBuilderFactory>(disposableFactory)),
      defaults(std::make_shared<SdpDefaults>(attributeValueFactory, utilities, disposableFactory)) {}

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
