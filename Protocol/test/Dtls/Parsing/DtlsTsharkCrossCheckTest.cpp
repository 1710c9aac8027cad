// The parser against tshark's DTLS dissector on the datagrams of a real handshake between two engines.
#include "../DtlsEngineTestSupport.h"
#include "DtlsParsingTestSupport.h"
#include "ProtocolTest/PcapWriter.h"

#include "CommonTest/ExternalProcess.h"
#include "CommonTest/ScratchDirectory.h"
#include "Dtls/DtlsDatagramRecords.h"
#include "Dtls/Parsing/DtlsPlaintextMessage.h"
#include "Protocol/Dtls/DtlsMessageReader.h"
#include "Protocol/Dtls/Parsing/IDtlsHandshakeContent.h"

#include <boost/algorithm/string.hpp>

#include <gtest/gtest.h>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace parsing {
namespace test {
namespace {

// Only kServerPort is tied to the tshark call: the argument "udp.port==6000,dtls" names the same
// port as a literal, so the two have to change together. That rule matches the port on either side
// of a packet, so it covers both directions of the handshake.
constexpr uint16_t kClientPort = 5000;
constexpr uint16_t kServerPort = 6000;

// Per datagram: the content types, epochs and lengths of its records and the types of its readable
// handshake messages, each list joined by commas as tshark aggregates them.
struct Dissection {
    std::string contentTypes;
    std::string epochs;
    std::string lengths;
    // Can hold fewer entries than the other three lists, because a record whose content is not a
    // readable handshake message adds its type, epoch and length but nothing here.
    std::string handshakeTypes;

    // Compares the joined text, so the order of the records counts: "20,22" and "22,20" are
    // different dissections.
    bool operator==(const Dissection& other) const {
        return contentTypes == other.contentTypes && epochs == other.epochs && lengths == other.lengths &&
               handshakeTypes == other.handshakeTypes;
    }
};

// Lets gtest print both sides in words when the comparison at the end of the test fails.
std::ostream& operator<<(std::ostream& stream, const Dissection& dissection) {
    return stream << "[types " << dissection.contentTypes << " | epochs " << dissection.epochs << " | lengths "
                  << dissection.lengths << " | handshake " << dissection.handshakeTypes << "]";
}

// Puts the comma before every value but the first: 20 and then 22 give "20,22", and a list that
// got no value stays empty, which is also how tshark prints a field that does not occur.
void Append(std::string* list, uint64_t value) {
    if (!list->empty()) {
        *list += ",";
    }
    *list += std::to_string(value);
}

// Runs one datagram through the reader and collects the four lists in record order. The checks
// inside are EXPECT and not ASSERT because gtest's fatal assertions return without a value and so
// cannot be used in a function that returns one.
Dissection Dissect(const DtlsMessageReader& reader, const std::vector<uint8_t>& datagram) {
    const memory::Buffer2 buffer = Buffer(datagram);
    memory::Buffer2View<const uint8_t*> remainder;
    Dissection dissection;
    for (const auto& entry : reader.ParseMessages(memory::Buffer2View<const uint8_t*>(buffer), &remainder)) {
        EXPECT_TRUE(entry.message) << "every record of a real handshake is read";
        // The failure is already noted; skipping the record keeps the dereferences below away from
        // an empty message.
        if (!entry.message) {
            continue;
        }
        const auto& header = (*entry.message)->GetMessageHeader();
        // The header values are taken for every record that was read, whether its content is
        // readable or not.
        Append(&dissection.contentTypes, static_cast<uint64_t>(header->GetContentType()));
        Append(&dissection.epochs, header->GetEpoch());
        Append(&dissection.lengths, header->GetLength());
        // A record that is not a plaintext message counts with its header only. tshark is given no
        // keys, so it cannot name the handshake message inside an encrypted record either.
        const auto* plaintext = dynamic_cast<const DtlsPlaintextMessage*>(entry.message->get());
        if (plaintext == nullptr) {
            continue;
        }
        // Plaintext records can carry other content than a handshake message, such as a change of
        // cipher spec; the cast gives null for those and they add no handshake type.
        const auto* handshake = dynamic_cast<const IDtlsHandshakeContent*>(plaintext->GetContent().get());
        if (handshake != nullptr) {
            Append(&dissection.handshakeTypes, static_cast<uint64_t>(handshake->GetHandshakeHeader().messageType));
        }
    }
    // Bytes left over would mean that the reader stopped before the end of the datagram and the
    // lists are short.
    EXPECT_EQ(remainder.GetSize(), 0u);
    return dissection;
}

// Runs a handshake in memory, cuts its flights into datagrams, writes them to a capture file, lets
// tshark dissect that file and compares its output with Dissect, datagram by datagram. It needs a
// tshark that can be started by that name.
TEST(DtlsTsharkCrossCheckTest, TheParserSeesEveryRecordAsTsharkDoes) {
    dtls::test::EnginePair engines;
    engines.Initialize();
    ASSERT_TRUE(engines.initialized);
    const auto flights = engines.Run();
    // Fatal, because the sender of a flight is worked out below from its index alone.
    ASSERT_EQ(flights.size(), 4u);

    // The flights as the socket sender sends them: whole records, none past the MTU.
    std::vector<std::pair<bool, std::vector<uint8_t>>> datagrams;
    for (size_t index = 0; index < flights.size(); ++index) {
        const memory::Buffer2 flight = Buffer(flights[index]);
        const memory::Buffer2View<const uint8_t*> view(flight);
        // Each range is an offset and a size within the flight: offset 1000 with size 500 copies
        // bytes 1000 to 1499 into a datagram of its own.
        for (const auto& range : DtlsDatagramRecords::SplitAtRecords(view, 1200)) {
            // The flag is true for datagrams from the client. The sides take turns and the client
            // starts, so flights 0 and 2 are the client's and flights 1 and 3 the server's.
            datagrams.emplace_back(index % 2 == 0,
                                   std::vector<uint8_t>(flights[index].begin() + range.offset,
                                                        flights[index].begin() + range.offset + range.size));
        }
    }
    // Stays in scope to the end of the test, so the capture is still there when tshark opens it.
    tavrin::test::ScratchDirectory directory("tavrin-dtls-pcap");
    const std::string path = directory.File("handshake.pcap");
    protocol::test::PcapWriter writer(path);
    for (const auto& datagram : datagrams) {
        writer.Write(datagram.first ? kClientPort : kServerPort, datagram.first ? kServerPort : kClientPort,
                     datagram.second);
    }
    // Has to come before tshark starts, which reads the file from another process and needs all of
    // it.
    writer.Close();

    // The -d rule makes tshark treat the port as DTLS, and -Y leaves out packets it does not see
    // as DTLS. The -E options put "|" between fields and join all occurrences of a field with
    // commas. A datagram with a change of cipher spec and an encrypted handshake record in epoch 1
    // prints as "20,22|0,1|1,48|", with an empty last field. The order of the -e options is the
    // order in which the fields are read back below.
    const auto result = tavrin::test::ExternalProcess::Run({"tshark",
                                                            "-r",
                                                            path,
                                                            "-d",
                                                            "udp.port==6000,dtls",
                                                            "-Y",
                                                            "dtls",
                                                            "-T",
                                                            "fields",
                                                            "-E",
                                                            "separator=|",
                                                            "-E",
                                                            "occurrence=a",
                                                            "-E",
                                                            "aggregator=,",
                                                            "-e",
                                                            "dtls.record.content_type",
                                                            "-e",
                                                            "dtls.record.epoch",
                                                            "-e",
                                                            "dtls.record.length",
                                                            "-e",
                                                            "dtls.handshake.type"});
    ASSERT_EQ(result.exitCode, 0) << result.errors;
    std::vector<std::string> lines;
    // Trimming removes the final newline, which would otherwise yield an empty extra line and
    // break the count.
    boost::algorithm::split(lines, boost::algorithm::trim_copy(result.output), boost::is_any_of("\n"));
    // Lines and datagrams are paired by index, so a single packet dropped by the filter would
    // shift all later pairs; the test stops here instead.
    ASSERT_EQ(lines.size(), datagrams.size()) << result.output;

    const auto reader = DtlsMessageReader::Create();
    for (size_t index = 0; index < datagrams.size(); ++index) {
        std::vector<std::string> fields;
        // split keeps empty fields by default, so a line ending in "|" still gives four fields,
        // the last of them empty.
        boost::algorithm::split(fields, lines[index], boost::is_any_of("|"));
        ASSERT_EQ(fields.size(), 4u) << lines[index];
        // Filled by position: the members of Dissection and the -e options must stay in the same
        // order.
        const Dissection theirs{fields[0], fields[1], fields[2], fields[3]};
        EXPECT_EQ(Dissect(*reader, datagrams[index].second), theirs) << "datagram " << index;
    }
}

}  // namespace
}  // namespace test
}  // namespace parsing
}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
