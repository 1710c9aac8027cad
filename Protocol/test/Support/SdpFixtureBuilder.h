#pragma once

#include "Protocol/Sdp/Sdp.h"
#include "Protocol/Sdp/SdpBuilder.h"
#include "Protocol/Sdp/SdpMediaBuilder.h"
#include "ProtocolTest/SdpTestObjects.h"

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

// Builds a description the way the text reader will: session lines, then one media builder per m=
// line, indexes counted from 0, lines in the order of the text.
class SdpFixtureBuilder {
public:
    explicit SdpFixtureBuilder(const SdpTestObjects& objects);

    SdpFixtureBuilder& Session(const std::shared_ptr<ISdpLineValue>& line);
    SdpFixtureBuilder& Section(const std::shared_ptr<SdpMediaLineValue>& mediaLine);
    // A line of the current section.
    SdpFixtureBuilder& Line(const std::shared_ptr<ISdpLineValue>& line);
    SdpFixtureBuilder& Lines(const std::vector<std::shared_ptr<ISdpLineValue>>& lines);

    // Fails the test's check when the builder refuses a line.
    std::shared_ptr<Sdp> Build() const;

private:
    const SdpTestObjects& objects_;
    std::shared_ptr<SdpBuilder> sdpBuilder_;
    std::shared_ptr<SdpMediaBuilder> section_;
    unsigned int sections_ = 0;
};

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
