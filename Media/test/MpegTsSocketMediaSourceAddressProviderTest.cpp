/*
 * Checks that the provider returns the very address object it holds, and that one made without an
 * address can be constructed but throws when the address is read.
 */
#include "Media/MpegTs/MpegTsSocketMediaSourceAddressProvider.h"

#include "Common/System/TavrinException.h"

#include <gtest/gtest.h>

#include <string>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

TEST(MpegTsSocketMediaSourceAddressProviderTest, GivesTheAddressItWasMadeWithAndRefusesWithoutOne) {
    const MpegTsSocketMediaSourceAddressProvider given(std::string("127.0.0.1:5004"));
    EXPECT_EQ(given.GetSourceAddress(), "127.0.0.1:5004");
    EXPECT_EQ(&given.GetSourceAddress(), &given.GetSourceAddress()) << "the one held, not a copy";

    const MpegTsSocketMediaSourceAddressProvider none;
    try {
        none.GetSourceAddress();
        ADD_FAILURE() << "no address, no exception";
    } catch (const system::TavrinException& e) {
        // Fragments are matched instead of the whole text, so the line number in it may change. An
        // exception of another type would pass this handler and fail the test.
        const std::string what = e.what();
        EXPECT_NE(what.find("GetSourceAddress"), std::string::npos) << what;
        EXPECT_NE(what.find(", line "), std::string::npos) << what;
        EXPECT_NE(what.find(": mpegTsSocketMediaSourceAddress is not specified"), std::string::npos) << what;
    }
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
