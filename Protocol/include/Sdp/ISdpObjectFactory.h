#pragma once

#include <memory>

namespace tavrin {
namespace random {
class AlphaNumericRandomStringGenerator;
}  // namespace random
namespace protocol {
namespace sdp {
class SdpAdjuster;
class SdpBuilderFactory;
class SsrcGenerator;

// The SDP services of one SDK context, as the objects that build session descriptions see them. Each
// getter returns the same object every time.
class ISdpObjectFactory {
public:
    virtual ~ISdpObjectFactory() = default;

    virtual const std::shared_ptr<random::AlphaNumericRandomStringGenerator>& GetCnameGenerator() const = 0;
    virtual const std::shared_ptr<SsrcGenerator>& GetSsrcGenerator() const = 0;
    virtual const std::shared_ptr<SdpBuilderFactory>& GetSdpBuilderFactory() const = 0;
    virtual const std::shared_ptr<SdpAdjuster>& GetSdpAdjuster() const = 0;
};

}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
