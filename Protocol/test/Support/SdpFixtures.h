#pragma once

#include "Protocol/Sdp/Sdp.h"
#include "ProtocolTest/SdpTestObjects.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {

// A real-world description: its text as the peer wrote it (lines ended by a line feed, each line in
// the form the description writer gives it) and the same description built with the model's
// builders. Once the text reader exists, reading the text must give what Build gives.
struct SdpFixture {
    std::string name;
    std::string text;
    std::function<std::shared_ptr<Sdp>(const SdpTestObjects&)> build;
};

class SdpFixtures {
public:
    // A browser's audio and video offer: BUNDLE, rtx, transport-cc, several extmap lines, host,
    // server-reflexive and TCP candidates, ssrc-group FID.
    static const SdpFixture& BrowserAudioVideoOffer();
    // A browser's answer with a receive-only audio section and a data channel section.
    static const SdpFixture& DataChannelAnswer();
    // A browser's sending video offer with three simulcast layers named by rid lines.
    static const SdpFixture& SimulcastOffer();

    static std::vector<const SdpFixture*> All();
};

}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
