/*
 * Passes lines on to an Sdp builder and to the media builder of the latest section, with each call
 * returning the builder for chaining. Section must come before the first Line, because `section_`
 * is null until then.
 */
#include "ProtocolTest/SdpFixtureBuilder.h"

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

SdpFixtureBuilder::SdpFixtureBuilder(const SdpTestObjects& objects)
    : objects_(objects), sdpBuilder_(objects.sdpBuilderFactory->CreateSdpBuilder()) {}

SdpFixtureBuilder& SdpFixtureBuilder::Session(const std::shared_ptr<ISdpLineValue>& line) {
    sdpBuilder_->AddLineValue(line);
    return *this;
}

SdpFixtureBuilder& SdpFixtureBuilder::Section(const std::shared_ptr<SdpMediaLineValue>& mediaLine) {
    section_ = objects_.mediaBuilderFactory->CreateSdpMediaBuilder();
    section_->WithMediaLineValue(mediaLine);
    // The media builder is registered while it holds just its m= line; later lines reach it
    // through the shared pointer. The first section gets index 0.
    sdpBuilder_->AddSdpMediaBuilder(sections_++, section_);
    return *this;
}

SdpFixtureBuilder& SdpFixtureBuilder::Line(const std::shared_ptr<ISdpLineValue>& line) {
    section_->AddLineValue(line);
    return *this;
}

SdpFixtureBuilder& SdpFixtureBuilder::Lines(const std::vector<std::shared_ptr<ISdpLineValue>>& lines) {
    for (const auto& line : lines) {
        Line(line);
    }
    return *this;
}

std::shared_ptr<Sdp> SdpFixtureBuilder::Build() const {
    return sdpBuilder_->BuildSdp();
}

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
