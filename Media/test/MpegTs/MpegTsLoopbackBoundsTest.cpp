/*
 * Sends ffmpeg-made transport streams over a loopback TCP connection and checks that two stages
 * stay within their memory bounds: the depacketizer when a PES unit does not end, and the socket
 * queue when its consumer is stuck. MakeStream writes a file, Serve starts ffmpeg as the sender
 * and connects the project's socket reader to it, and each test turns the blocks it reads into
 * payloads for the stage under test. The file's bytes and ffprobe's view of them are the reference
 * for what has to survive. Finding out when the sender is ready relies on Linux's /proc.
 */
#include "MpegTs/MpegTsSocketQueueSizeManager.h"
#include "MpegTsTestBytes.h"

#include "Media/MpegTs/DepacketizerFilter.h"

#include "CommonTest/CapturingLogSink.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/LoopbackPorts.h"
#include "CommonTest/ScopedLogThrottleClock.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/IBufferReaderWriter.h"
#include "Common/Network/SocketBufferReaderWriterFactory.h"
#include "Common/System/InputDropCounter.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadFlows.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/DispatchOnDedicatedThreadWorker.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace media {
namespace mpegts {
namespace {

constexpr size_t kLoopbackPacketSize = 188;
const pipeline::PayloadIdentifier kLoopbackStream{1337};

// Whether a socket listens on the loopback port, as the kernel's table says: a probing connection would
// take the one connection a listening ffmpeg accepts.
bool LoopbackIsListening(uint16_t port) {
    // If the table cannot be opened, the loop has no lines to read and the answer is false, so the
    // caller waits until its time runs out.
    std::ifstream table("/proc/net/tcp");
    std::ostringstream wanted;
    // The kernel prints the IPv4 address as one hex number in the machine's byte order, so on a
    // little-endian machine the loopback address reads 0100007F. The port follows as four
    // upper-case digits: 8080 is 1F90.
    wanted << "0100007F:" << std::uppercase << std::hex;
    // A stream's width applies to the next output only, so it is set after the prefix and right
    // before the port. With the zero fill, port 80 gives 0050.
    wanted.width(4);
    wanted.fill('0');
    wanted << port;
    for (std::string line; std::getline(table, line);) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        // 0A is the listening state. The table's heading line passes through here too, but its
        // words match neither field.
        if (local == wanted.str() && state == "0A") {
            return true;
        }
    }
    return false;
}

// The PID is the low five bits of the second byte and all of the third: 41 00 gives 256. Without
// the cast a third byte of 0x80 or more would be sign-extended where char is signed and would
// overwrite the upper bits. The packet needs at least three bytes.
uint16_t LoopbackPid(const std::string& packet) {
    return static_cast<uint16_t>(((packet[1] & 0x1F) << 8) | static_cast<uint8_t>(packet[2]));
}

// The packets of PID 256 that start a PES packet with the PTS and continue it.
std::string LoopbackVideoPacket(bool start, uint8_t continuityCounter, char fill) {
    // Masking the counter to four bits lets callers pass a running uint8_t; its wrap from 255 to 0
    // keeps the sequence intact, as 256 is a multiple of 16.
    std::string packet = {0x47, static_cast<char>(start ? 0x41 : 0x01), 0x00,
                          static_cast<char>(0x10 | (continuityCounter & 0xF))};
    // The PES length of 0 leaves a video unit open until the next unit start on its PID, which is
    // what makes it endless. PTS 90000 splits into 2 and 24464, each followed by a marker bit: 00
    // 05 and BF 21. The header takes 14 bytes, leaving 170 of the packet's 184 for the fill.
    if (start) {
        // PTS 90000: '0010' PTS[32..30] '1', PTS[29..15] '1', PTS[14..0] '1'.
        packet += std::string({0, 0, 1, static_cast<char>(0xE0), 0, 0, static_cast<char>(0x80), static_cast<char>(0x80),
                               5, 0x21, 0x00, 0x05, static_cast<char>(0xBF), static_cast<char>(0x21)});
    }
    packet.resize(kLoopbackPacketSize, fill);
    return packet;
}

// ffmpeg is the sender: its data muxer copies the file's bytes unchanged onto a TCP connection that it
// accepts; the reader under test connects to it through the socket reader factory.
class MpegTsLoopbackBoundsTest : public ::testing::Test {
protected:
    // Video-only libx264 without B-frames, one PES packet per frame.
    std::string MakeStream(const std::string& name, const std::string& seconds, const std::string& size = "160x120",
                           const std::string& keyFrameInterval = "250") {
        // Without B-frames, frames are stored in the order they are shown, so time stamps can be
        // compared in file order. A key frame interval of 1 makes each frame a key frame and the
        // file much larger.
        const std::string file = directory_.File(name);
        const auto made = tavrin::test::ExternalProcess::Run(
            {"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i", "testsrc=size=" + size + ":rate=25",
             "-t", seconds, "-c:v", "libx264", "-bf", "0", "-g", keyFrameInterval, "-f", "mpegts", file});
        EXPECT_EQ(made.exitCode, 0) << made.errors;
        return file;
    }

    // Time stamps come back in file order. The format options go in front of the input, where
    // ffprobe expects them, and an empty list leaves it to detect the format.
    std::vector<uint64_t> ProbedTimeStamps(const std::string& file, const std::vector<std::string>& format) {
        std::vector<std::string> command = {"ffprobe", "-v", "error"};
        command.insert(command.end(), format.begin(), format.end());
        command.insert(command.end(), {"-select_streams", "v", "-show_entries", "packet=pts", "-of", "csv=p=0", file});
        const auto probed = tavrin::test::ExternalProcess::Run(command);
        EXPECT_EQ(probed.exitCode, 0) << probed.errors;
        std::vector<uint64_t> timeStamps;
        std::istringstream lines(probed.output);
        for (std::string line; std::getline(lines, line);) {
            // Blank lines and N/A hold no number, and std::stoull would throw on them.
            if (!line.empty() && line != "N/A") {
                timeStamps.push_back(std::stoull(line));
            }
        }
        return timeStamps;
    }

    // Starts ffmpeg serving the file and connects to it.
    std::shared_ptr<memory::IBufferReaderWriter> Serve(const std::string& file) {
        // Each call replaces sender_, so a fixture has one sending process at a time.
        const uint16_t port = tavrin::test::FreeLoopbackTcpPort();
        const std::string url = "tcp://127.0.0.1:" + std::to_string(port);
        sender_ = std::make_unique<tavrin::test::ExternalProcess>(
            std::vector<std::string>{"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "data", "-i", file, "-map",
                                     "0", "-c", "copy", "-f", "data", url + "?listen=1"});
        // Connecting before ffmpeg listens would be refused. If it does not get that far within
        // ten seconds, its own output explains why.
        EXPECT_TRUE(tavrin::test::WaitUntil([port] { return LoopbackIsListening(port); }, std::chrono::seconds(10)))
            << sender_->ReadOutput();
        auto reader = readerFactory_.TryCreateReaderWriter(url, false);
        // ASSERT macros need a function that returns void, so a failure is recorded here and null
        // returned; callers have to check for it before reading.
        EXPECT_TRUE(reader.has_value()) << url;
        return reader ? *reader : nullptr;
    }

    // The sequence number is the caller's position in the input, which later shows which payloads
    // a queue has let go.
    std::shared_ptr<pipeline::Payload> Payload(const std::shared_ptr<const memory::IBuffer>& data,
                                               uint64_t sequenceNumber) {
        return pipeline::PayloadBuilder()
            .WithMediaType(pipeline::MediaType::kUndefined)
            .WithMediaProtocol(pipeline::MediaProtocol::kMp2t)
            .WithPayloadIdentifier(kLoopbackStream)
            .WithSequenceNumber(sequenceNumber)
            .WithMediaData(data)
            .BuildPayload();
    }

    tavrin::test::ScratchDirectory directory_{"mpegts-loopback"};
    std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Loopback", boost::none, true);
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<pipeline::PayloadFactory> payloads_ = std::make_shared<pipeline::PayloadFactory>();
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<pipeline::ControlPacketFactory> controls_ =
        std::make_shared<pipeline::ControlPacketFactory>(buffers_, payloads_, clock_);
    // Built from logger_ and buffers_, so it has to be declared after them.
    network::SocketBufferReaderWriterFactory readerFactory_{logger_, buffers_, network::UdpSocketOptions()};
    // Declared last and so destroyed first: the sender goes before the scratch directory that
    // holds the file it reads.
    std::unique_ptr<tavrin::test::ExternalProcess> sender_;
};

// A PES unit that never ends, sent for three times the bound, then a real stream: the depacketizer never
// holds more than the bound of the endless unit's packets, warns once, and what comes out after it is
// the stream ffmpeg made, frame for frame on ffprobe's time stamps, and decodes.
TEST_F(MpegTsLoopbackBoundsTest, AnEndlessUnitKeepsMemoryFlatAndTheStreamAfterItDecodes) {
    constexpr size_t kBound = 1024 * 1024;
    const std::string after = MakeStream("after.ts", "1");
    const std::vector<uint64_t> afterTimeStamps = ProbedTimeStamps(after, {});
    ASSERT_GT(afterTimeStamps.size(), 20u);
    const std::string stream = directory_.ReadFile("after.ts");

    // The stream's tables, the endless unit on its video PID, then the whole stream.
    std::string sent;
    // Copies the packets in front of the first one on video PID 256, which are the stream's
    // tables. Without them the depacketizer would not know that the endless unit's PID carries
    // video.
    for (size_t at = 0; at + kLoopbackPacketSize <= stream.size() && LoopbackPid(stream.substr(at, 188)) != 256;
         at += kLoopbackPacketSize) {
        sent += stream.substr(at, kLoopbackPacketSize);
    }
    const size_t endlessFirst = sent.size() / kLoopbackPacketSize;
    sent += LoopbackVideoPacket(true, 0, 'x');
    uint8_t counter = 1;
    // Starts at the 170 bytes the first packet holds and adds 184 for each one that continues it.
    // Passing 3 MiB takes 17096 of these, so the endless unit is 17097 packets long.
    for (size_t bytes = 170; bytes < 3 * kBound; bytes += 184) {
        sent += LoopbackVideoPacket(false, counter++, 'x');
    }
    const size_t endlessEnd = sent.size() / kLoopbackPacketSize;
    // The real stream begins with its tables again, and its first unit start on PID 256 is what
    // ends the endless unit.
    sent += stream;
    directory_.WriteFile("sent.ts", sent);

    const auto reader = Serve(directory_.File("sent.ts"));
    ASSERT_NE(reader, nullptr);
    // The counter belongs to the whole process, so only its change during this test says anything.
    const uint64_t oversizedBefore = system::InputDropCounter::CountOf("mpegts-unit-oversized");
    DepacketizerFilter filter(buffers_, payloads_, clock_, logger_, kLoopbackStream, kBound);
    std::vector<std::shared_ptr<pipeline::Payload>> out;
    const pipeline::SharedPayloadSinkHandler sink([&out](pipeline::SharedPayloadFlow p) { out.push_back(p); });
    // Weak pointers let the test see which packets the filter still holds without keeping them
    // alive itself.
    std::vector<std::weak_ptr<const memory::IBuffer>> endless;
    size_t mostHeld = 0;
    std::string pending;
    size_t packets = 0;
    std::shared_ptr<const memory::IBuffer> block;
    // A TCP read can end in the middle of a packet, so the rest waits in pending for the next
    // block. A full 65536-byte read holds 348 packets and 112 bytes more. A count of 0 or less
    // ends the loop.
    for (int64_t count; (count = reader->TryReadVariableLengthBlock(0, 65536, &block)) > 0;) {
        pending += test::BytesOf(*block);
        size_t at = 0;
        for (; at + kLoopbackPacketSize <= pending.size(); at += kLoopbackPacketSize, ++packets) {
            // Each packet gets a buffer of its own, so its lifetime can be followed apart from the
            // block and from its neighbours.
            auto packet = buffers_->CreateBuffer(kLoopbackPacketSize, kLoopbackPacketSize);
            packet->CopyDataToBuffer(0, reinterpret_cast<const uint8_t*>(pending.data()) + at, kLoopbackPacketSize);
            if (packets >= endlessFirst && packets < endlessEnd) {
                endless.push_back(packet);
            }
            filter.ApplyFilter(Payload(packet, packets), sink);
            // Counting walks the whole list, so it is done for one packet in 256, and also at the
            // end of the endless unit so that the last state before the real stream is seen.
            if (packets % 256 == 0 || packets + 1 == endlessEnd) {
                mostHeld = std::max<size_t>(
                    mostHeld, static_cast<size_t>(std::count_if(endless.begin(), endless.end(),
                                                                [](const auto& held) { return !held.expired(); })));
            }
        }
        pending.erase(0, at);
    }
    // No unit start follows the last frame, so the end of the stream tells the filter that nothing
    // more will come before its output is compared.
    filter.ApplyFilter(controls_->CreatePacket(
                           pipeline::control::ControlPayloadInfo(pipeline::control::ControlPayloadType::kEndOfStream),
                           pipeline::PayloadIdentifier(0)),
                       sink);
    EXPECT_EQ(sender_->Wait(std::chrono::seconds(10)), 0) << sender_->ReadOutput();
    // The packet indexes that mark the endless part hold only if each byte sent was read.
    ASSERT_EQ(packets * kLoopbackPacketSize, sent.size()) << "TCP loses nothing";
    EXPECT_TRUE(pending.empty());

    ASSERT_EQ(endless.size(), endlessEnd - endlessFirst);
    EXPECT_GT(mostHeld, 0u);
    // 1048576 / 184 is 5698, so at most 5699 of the 17097 packets may be alive at once.
    EXPECT_LE(mostHeld, kBound / 184 + 1) << "the endless unit is held up to the bound only";
    EXPECT_TRUE(std::none_of(endless.begin(), endless.end(), [](const auto& held) { return !held.expired(); }));
    // The count goes up once for the unit, not once for each packet of it that is thrown away.
    EXPECT_EQ(system::InputDropCounter::CountOf("mpegts-unit-oversized"), oversizedBefore + 1) << "one unit dropped";

    std::string elementaryStream;
    std::vector<uint64_t> timeStamps;
    for (const auto& payload : out) {
        if (payload->GetMediaType() != pipeline::MediaType::kControl) {
            elementaryStream += test::BytesOf(*payload->GetMediaData());
            // PTS values have 33 bits, so the time stamp is brought into the range ffprobe prints.
            timeStamps.push_back(payload->GetRtpTimeStamp() % (uint64_t{1} << 33));
        }
    }
    // Equality of the whole lists also shows that nothing came out for the endless unit, whose PTS
    // would be an extra entry.
    EXPECT_EQ(timeStamps, afterTimeStamps);
    directory_.WriteFile("out.h264", elementaryStream);
    // Counting frames makes ffprobe decode the stream, so damaged data at the seam would show as
    // an error or a missing frame.
    const auto decoded =
        tavrin::test::ExternalProcess::Run({"ffprobe", "-v", "error", "-f", "h264", "-count_frames", "-show_entries",
                                            "stream=nb_read_frames", "-of", "csv=p=0", directory_.File("out.h264")});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.errors;
    EXPECT_EQ(std::stoul(decoded.output), afterTimeStamps.size()) << "every frame after the endless unit decodes";
}

// ffmpeg sends faster than a consumer held inside its first payload takes: the bounded queue keeps the
// latest payloads its bound holds, drops the earliest, and its warning's count is the number lost; what
// reaches the consumer after the first payload is the end of ffmpeg's stream, byte for byte.
TEST_F(MpegTsLoopbackBoundsTest, ASenderOutrunningAHeldConsumerLosesOnlyTheEarliestPayloads) {
    constexpr size_t kQueueBound = 16 * 1024;
    const std::string file = MakeStream("fast.ts", "2", "640x480", "1");
    const std::string stream = directory_.ReadFile("fast.ts");
    // The stream has to be well over the bound, here more than 65536 bytes, or the held consumer
    // would lose nothing.
    ASSERT_GT(stream.size(), 4 * kQueueBound);

    tavrin::test::ThreadingTestServices threads;
    tavrin::test::CapturingLogSink log;
    // The test keeps its own reference to read the number of dropped payloads while the queue uses
    // the same object.
    const auto sizeManager = std::make_shared<MpegTsSocketQueueSizeManager>(kQueueBound);
    const auto queue =
        pipeline::threading::ProducerConsumerThreadFilterBuilderFactory(
            std::make_shared<const pipeline::PayloadWithSinkFactory>(), threads.producerConsumerThreadFactory)
            .CreateBuilder()
            .SetBufferWorker(std::make_shared<pipeline::threading::DispatchOnDedicatedThreadWorker>())
            .SetQueueSizeManager(sizeManager)
            .AddTag("mpegts-socket")
            .BuildFilter();
    // Guards received and released, which the queue's thread and the test's thread both use.
    std::mutex mutex;
    std::condition_variable changed;
    bool released = false;
    std::vector<std::shared_ptr<pipeline::Payload>> received;
    // The first call reports its payload and then blocks the consumer thread. Once released is
    // true it stays so, and later calls pass straight through.
    const pipeline::SharedPayloadSinkHandler sink([&](pipeline::SharedPayloadFlow payload) {
        std::unique_lock<std::mutex> lock(mutex);
        received.push_back(payload);
        changed.notify_all();
        changed.wait(lock, [&released] { return released; });
    });

    const auto reader = Serve(file);
    ASSERT_NE(reader, nullptr);
    tavrin::test::ScopedLogThrottleClock throttle;
    uint64_t sent = 0;
    std::vector<size_t> sizes;
    std::shared_ptr<const memory::IBuffer> block;
    // The count in the last warning written: a push that drops several payloads writes the warning of
    // its first drop only, as the rest fall in the same throttle window.
    uint64_t lastWrittenCount = 0;
    // Read as the socket head reads, up to 1500 bytes a payload.
    for (int64_t count; (count = reader->TryReadVariableLengthBlock(0, 1500, &block)) > 0;) {
        sizes.push_back(static_cast<size_t>(count));
        // Taken before the push so that the number in the warning can be worked out: if 7 were
        // dropped before and 10 after, the push wrote its warning at the first drop, with 8.
        const uint64_t droppedBefore = sizeManager->GetDroppedPayloadsCount();
        queue->ApplyFilter(Payload(block, sent++), sink);
        if (sizeManager->GetDroppedPayloadsCount() > droppedBefore) {
            lastWrittenCount = droppedBefore + 1;
        }
        // Waits until the consumer has taken the first payload out of the queue. Otherwise that
        // payload could be among those dropped, and the counts below would not add up.
        if (sent == 1) {
            std::unique_lock<std::mutex> lock(mutex);
            ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10), [&received] { return !received.empty(); }));
        }
        // Each push's first drop writes its warning, with the count so far.
        throttle.Advance(tavrin::test::ScopedLogThrottleClock::kPastAnyWindow);
    }
    EXPECT_EQ(sender_->Wait(std::chrono::seconds(10)), 0) << sender_->ReadOutput();
    const uint64_t lost = sizeManager->GetDroppedPayloadsCount();
    EXPECT_GT(lost, 0u);
    // The first payload is with the consumer and not in the queue: of 100 sent with 89 lost, 10
    // are kept.
    const uint64_t kept = sent - 1 - lost;
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Set under the mutex, so the consumer cannot check the flag and fall asleep between the
        // change and the notification. The wait below gives the mutex up so that the consumer can
        // go on.
        released = true;
        changed.notify_all();
        ASSERT_TRUE(changed.wait_for(lock, std::chrono::seconds(10),
                                     [&received, kept] { return received.size() == 1 + kept; }));
    }
    // Once the queue has stopped, the test reads received without the mutex.
    queue->Stop();

    ASSERT_EQ(received.size(), 1 + kept);
    EXPECT_EQ(received[0]->GetSequenceNumber(), 0u);
    size_t keptBytes = 0;
    std::string tail;
    for (size_t i = 1; i < received.size(); ++i) {
        // With 100 sent and 10 kept, the payloads after the first must be numbers 90 to 99 without
        // a gap.
        EXPECT_EQ(received[i]->GetSequenceNumber(), sent - kept + (i - 1)) << "only the earliest are lost";
        keptBytes += received[i]->GetMediaData()->GetSize();
        tail += test::BytesOf(*received[i]->GetMediaData());
    }
    // Reads are at most 1500 bytes, so ten full payloads, 15000 bytes, fit the bound of 16384 and
    // an eleventh would not.
    EXPECT_LE(keptBytes, kQueueBound);
    EXPECT_EQ(tail, stream.substr(stream.size() - tail.size())) << "the kept payloads are the stream's end";
    // TCP may return less than the 1500 bytes asked for, so the length of the first read is used.
    EXPECT_EQ(test::BytesOf(*received[0]->GetMediaData()), stream.substr(0, sizes[0]));
    EXPECT_GT(lastWrittenCount, 0u);
    // This may be lower than lost, as the last push that dropped anything may have dropped several
    // payloads after writing its warning.
    EXPECT_TRUE(log.Contains("[" + std::to_string(lastWrittenCount) + "] payloads dropped in all"))
        << "the last warning";
    // A count above the real loss must not have been written either.
    EXPECT_FALSE(log.Contains("[" + std::to_string(lost + 1) + "] payloads dropped in all"));
}

}  // namespace
}  // namespace mpegts
}  // namespace media
}  // namespace tavrin
