// What reading a browser's offer costs in heap allocations, counted (never timed): a regression that
// makes the reader allocate per line again fails here.
#include "CommonTest/CountingOperatorNew.h"
#include "CommonTest/InteropCorpus.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {
namespace {

using tavrin::test::CountedAllocations;

// Safari's offer: 112 lines in an audio, a video (rtx, red, ulpfec) and a data channel section.
constexpr const char* kBrowserOffer = "aiortc_safari.sdp";
// Its values, sections and description share one block; what is left is the text the values keep
// as strings too long to be held in place (URIs, stream identifiers, IPv6 addresses, fingerprints,
// ICE passwords, format parameters), the lists of formats and of SSRCs, and each level's list of
// lines.
constexpr uint64_t kMostAllocations = 49;

TEST(SdpReaderAllocationTest, ABrowserOfferReadsWithinItsAllocationBudget) {
    std::ifstream file(tavrin::test::InteropCorpus("sdp") / kBrowserOffer, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    const std::string offer = text.str();
    const SdpCodecTestSupport support;
    ASSERT_NE(nullptr, support.Read(offer));
    const uint64_t before = CountedAllocations::OnThisThread();
    std::shared_ptr<Sdp> sdp;
    ASSERT_TRUE(support.factory.GetReader()->TryRead(offer, &sdp));
    const uint64_t allocations = CountedAllocations::OnThisThread() - before;
    EXPECT_LE(allocations, kMostAllocations);
    EXPECT_EQ(3u, sdp->GetSdpMedias().size());
}

}  // namespace
}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
