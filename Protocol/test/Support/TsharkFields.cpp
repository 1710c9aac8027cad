/*
 * Lets tshark dissect datagrams, as an independent check, and returns the requested fields as
 * text. DissectFields writes the datagrams to a temporary capture, runs tshark on it and splits
 * the output into lines; SplitFields then cuts one line into its values.
 */
#include "TsharkFields.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "PcapWriter.h"

#include <boost/algorithm/string.hpp>

namespace tavrin {
namespace protocol {
namespace test {

TsharkFieldsResult DissectFields(const std::vector<std::vector<uint8_t>>& datagrams, uint16_t port,
                                 const std::vector<std::string>& decodeAs, const std::vector<std::string>& fields) {
    tavrin::test::ScratchDirectory directory("tavrin-tshark-fields");
    const std::string path = directory.File("capture.pcap");
    PcapWriter pcap(path);
    for (const auto& datagram : datagrams) {
        pcap.Write(port, port, datagram);
    }
    // Closed before tshark starts, so that it reads a finished capture.
    pcap.Close();
    std::vector<std::string> arguments = {"tshark", "-r", path};
    for (const auto& rule : decodeAs) {
        arguments.push_back("-d");
        arguments.push_back(rule);
    }
    // The separator must match the one in SplitFields. A field that occurs several times in a
    // packet gives all its values, joined by commas.
    for (const char* option : {"-T", "fields", "-E", "separator=|", "-E", "occurrence=a", "-E", "aggregator=,"}) {
        arguments.push_back(option);
    }
    for (const auto& field : fields) {
        arguments.push_back("-e");
        arguments.push_back(field);
    }
    const auto run = tavrin::test::ExternalProcess::Run(arguments);
    TsharkFieldsResult result;
    result.exitCode = run.exitCode;
    result.errors = run.errors;
    const std::string output = boost::algorithm::trim_copy(run.output);
    // Splitting an empty string would yield one empty line, so lines stays empty instead.
    if (!output.empty()) {
        boost::algorithm::split(result.lines, output, boost::is_any_of("\n"));
    }
    return result;
}

std::vector<std::string> SplitFields(const std::string& line) {
    std::vector<std::string> fields;
    // Neighbouring separators are not merged, so an absent field keeps its place: "1||3" gives
    // three values, the middle one empty.
    boost::algorithm::split(fields, line, boost::is_any_of("|"));
    return fields;
}

}  // namespace test
}  // namespace protocol
}  // namespace tavrin
