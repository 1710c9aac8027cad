#include "Common/Logging/BytesUtilities.h"
#include "Common/Logging/PhysicalQuantityReaderWriter.h"

#include <gtest/gtest.h>

#include <limits>
#include <sstream>

namespace tavrin {
namespace logging {
namespace {

constexpr unsigned long kMax = std::numeric_limits<unsigned long>::max();

BytesUtilities::TryReadBytesImplementation Reader(bool acceptsUnset, unsigned long unsetValue = kMax) {
    return {acceptsUnset, unsetValue, &BytesUtilities::GetErrorHelpString};
}

TEST(PrefixesTest, TextsAndUnknownValues) {
    EXPECT_EQ(ToStdString(MetricPrefixes::Kilo), "k");
    EXPECT_EQ(ToStdString(MetricPrefixes::None), "");
    EXPECT_EQ(ToStdString(static_cast<MetricPrefixes>(4)), "[Unknown tavrin::logging::MetricPrefixes=4]");
    std::ostringstream binary;
    binary << BinaryPrefixes::Gibi << "|" << static_cast<BinaryPrefixes>(11);
    EXPECT_EQ(binary.str(), "Gi|[Unknown tavrin::logging::BinaryPrefixes=11]");

    MetricPrefixes prefix = MetricPrefixes::None;
    EXPECT_TRUE(TryFromString<MetricPrefixes>("u", &prefix));
    EXPECT_EQ(prefix, MetricPrefixes::Micro);
    EXPECT_FALSE(TryFromString<MetricPrefixes>("K", &prefix)) << "case-sensitive";
    EXPECT_EQ(prefix, MetricPrefixes::Micro);
}

TEST(PhysicalQuantityTest, UnitsListsAndSuffixes) {
    EXPECT_EQ(PhysicalQuantityReaderWriter::GetUnitsList<BinaryPrefixes>("B"), "B, KiB, MiB, GiB, TiB");
    EXPECT_EQ(PhysicalQuantityReaderWriter::GetUnitsList<MetricPrefixes>("B"), "nB, uB, mB, B, kB, MB, GB, TB");
    EXPECT_EQ(BytesUtilities::GetSupportedMetricAndBinarySuffixes(),
              "B, nB, uB, mB, B, kB, MB, GB, TB, B, KiB, MiB, GiB, TiB");
}

TEST(BytesUtilitiesTest, ReadsByteSizes) {
    const std::pair<const char*, unsigned long> cases[] = {
        {"10", 10},
        {"10B", 10},
        {"1.5KiB", 1536},
        {"1.5GiB", 1610612736},
        {"2kB", 2000},
        {"1.5GB", 1500000000},
        {"0.4", 0},
        {"0.5", 1},
        {".5KiB", 512},
        {"-0", 0},
        {"16777216TiB", kMax},
        {"Unset", 7},
    };
    for (const auto& [input, expected] : cases) {
        unsigned long value = 99;
        std::string error;
        EXPECT_TRUE(Reader(true, 7)(input, &value, &error)) << input << " " << error;
        EXPECT_EQ(value, expected) << input;
    }
}

TEST(BytesUtilitiesTest, RefusesMalformedSizesWithHelp) {
    for (const char* input : {"-1", "10KiB ", "10 kB", "10Ki", "10mB", "1e3", "KiB", "", "unset", "17179869184TiB"}) {
        unsigned long value = 0;
        std::string error;
        EXPECT_FALSE(Reader(true)(input, &value, &error)) << input;
        EXPECT_EQ(error.rfind("Misformatted filesystem object size [", 0), 0u) << error;
    }
    unsigned long value = 0;
    std::string error;
    EXPECT_FALSE(Reader(false)("Unset", &value, &error)) << "Unset only when accepted";

    EXPECT_FALSE(Reader(true)("abc", &value, &error));
    EXPECT_EQ(error,
              "Misformatted filesystem object size [abc] (The valid input is either \"Unset\" or the string of format "
              "<float><units>, where the supported <units> are: B, nB, uB, mB, B, kB, MB, GB, TB, B, KiB, MiB, GiB, "
              "TiB. If omitted, <units> default to B)");
    EXPECT_FALSE(Reader(false)("abc", &value, &error));
    EXPECT_NE(error.find("(The valid input is the string of format <float><units>, where"), std::string::npos);
}

TEST(BytesUtilitiesTest, WritesByteSizes) {
    const BytesUtilities::TryWriteBytesImplementation writer{true, 0};
    const std::pair<unsigned long, const char*> cases[] = {
        {0, "Unset"},      {1000, "1000B"},         {1024, "1KiB"},           {1536, "1.5KiB"},
        {1048576, "1MiB"}, {1000000, "976.562KiB"}, {kMax, "1.67772e+07TiB"},
    };
    for (const auto& [value, expected] : cases) {
        std::string text;
        std::string error;
        EXPECT_TRUE(writer(value, &text, &error));
        EXPECT_EQ(text, expected) << value;
    }
    std::string text;
    std::string error;
    EXPECT_TRUE((BytesUtilities::TryWriteBytesImplementation{false, 0})(0, &text, &error));
    EXPECT_EQ(text, "0B");
}

TEST(BytesUtilitiesTest, MegaBytes) {
    const std::pair<const char*, unsigned long> accepted[] = {
        {"512", 512}, {"1GB", 1000}, {"1000kB", 1}, {"100B", 0}, {" 64", 64}, {"2.5", 3},
    };
    for (const auto& [input, expected] : accepted) {
        unsigned long value = 99;
        std::string error;
        EXPECT_TRUE(BytesUtilities::TryReadMegaBytes(input, &value, &error)) << input;
        EXPECT_EQ(value, expected) << input;
    }
    for (const char* input : {"64 ", "64MiB", "-3", ""}) {
        unsigned long value = 0;
        std::string error;
        EXPECT_FALSE(BytesUtilities::TryReadMegaBytes(input, &value, &error)) << input;
        EXPECT_NE(error.find("where the supported <units> are: B, nB, uB, mB, B, kB, MB, GB, TB. If omitted, "
                             "<units> default to MB)"),
                  std::string::npos)
            << error;
    }
    std::string text;
    std::string error;
    EXPECT_TRUE(BytesUtilities::TryWriteMegaBytes(512, &text, &error));
    EXPECT_EQ(text, "512MB");
}

}  // namespace
}  // namespace logging
}  // namespace tavrin
