/*
 * Runs the SDP reader and writer over a directory of sample descriptions, steered by a manifest.
 * The manifest is read into a map from file name to an expected-failure flag, and each file in the
 * directory is looked up there before it is parsed. Valid files go through read, write, read and
 * write again, and the results are compared. At the end the number of files is compared with the
 * number of rows, so neither side can have extra entries.
 */
#include "CommonTest/InteropCorpus.h"
#include "ProtocolTest/SdpCodecTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace test {
namespace {

// Binary mode keeps carriage returns as they are in the file. A file that cannot be opened gives
// an empty string and no error.
std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

// The manifest's SDP rows: file name to whether it is malformed on purpose.
std::map<std::string, bool> ManifestRows(const std::filesystem::path& corpus) {
    std::map<std::string, bool> rows;
    std::istringstream manifest(ReadFile(corpus / "MANIFEST.md"));
    std::string line;
    while (std::getline(manifest, line)) {
        const std::string prefix = "| sdp/";
        if (line.compare(0, prefix.size(), prefix) != 0) {
            continue;
        }
        // The name ends at the first space after the prefix, so "| sdp/a.sdp | ..." yields
        // "a.sdp". A name containing a space would be cut short and not match its file.
        const std::size_t end = line.find(' ', prefix.size());
        rows[line.substr(prefix.size(), end - prefix.size())] = line.find("malformed on purpose") != std::string::npos;
    }
    return rows;
}

std::size_t CountLines(const std::string& text) {
    std::size_t count = 0;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        // Empty lines and lone carriage returns are skipped, so a different line ending or a
        // trailing blank line does not change the count.
        count += line != "" && line != "\r" ? 1 : 0;
    }
    return count;
}

// Every description of the corpus is read, written and read again to the same model, with no line
// lost; the files the manifest calls malformed are refused without a crash.
TEST(SdpInteropCorpusTest, EveryDescriptionReadsWritesAndReadsBackTheSame) {
    const auto corpus = tavrin::test::InteropCorpus();
    const auto rows = ManifestRows(corpus);
    // An unreadable manifest gives no rows, and this stops the test there.
    ASSERT_FALSE(rows.empty());
    const SdpCodecTestSupport support;
    std::size_t files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(corpus / "sdp")) {
        const std::string name = entry.path().filename().string();
        SCOPED_TRACE(name);
        const auto row = rows.find(name);
        ASSERT_NE(row, rows.end()) << "not in the manifest";
        ++files;
        const std::string text = ReadFile(entry.path());
        const auto sdp = support.Read(text);
        if (row->second) {
            EXPECT_EQ(sdp, nullptr);
            continue;
        }
        ASSERT_NE(sdp, nullptr);
        const auto written = support.Write(*sdp);
        ASSERT_TRUE(written.has_value());
        EXPECT_EQ(written->find('\r'), std::string::npos);
        EXPECT_EQ(CountLines(*written), CountLines(text));
        const auto again = support.Read(*written);
        ASSERT_NE(again, nullptr);
        EXPECT_EQ(SdpCodecTestSupport::Printed(*again), SdpCodecTestSupport::Printed(*sdp));
        // The second writing must match the first character by character, which shows that the
        // written form is stable.
        EXPECT_EQ(support.Write(*again), written);
    }
    // Every file was found among the rows, so equal counts mean that no row lacks its file.
    EXPECT_EQ(files, rows.size());
}

}  // namespace
}  // namespace test
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
