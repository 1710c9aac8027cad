/*
 * Exercises a payload provider that takes names from a queue, reads what they name in pieces of a
 * fixed size and hands out one payload per call, or an end-of-stream control payload when nothing
 * is left. A typical test queues files, pulls payloads with GetNextFrame and compares bytes,
 * markers, sequence numbers and published queue lengths. The fixture supplies the factories, a
 * settable clock and a scratch folder; Make builds a provider that reads files, while the two
 * socket tests construct theirs directly on a socket factory. Three tests bring in a second
 * thread, to queue during reads or to show that a blocked read can be ended from outside.
 */
#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FailureOf.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/SettableTimeProvider.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/FileBufferReaderWriterFactory.h"
#include "Common/Memory/IBuffer.h"
#include "Common/Network/SocketBufferReaderWriterFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Media/BufferReadingPayloadProvider.h"
#include "Media/MediaFrameReaderWorker.h"
#include "Pipeline/Control/ControlPayloadInfo.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <future>
#include <iterator>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::ExtendedMediaMarker;
using pipeline::MediaType;
using pipeline::Payload;
using Bytes = std::vector<uint8_t>;
using Strategy = LastPacketInSegmentFlaggingStrategy;

// Copies the media data out through indexed access, so that payloads can be compared with plain
// vectors. An empty buffer gives an empty vector, so callers check the size before they use
// front().
Bytes BytesOf(const Payload& payload) {
    const auto& data = payload.GetMediaData();
    Bytes bytes(data->GetSize());
    for (size_t i = 0; i < bytes.size(); ++i) {
        bytes[i] = data->GetUInt8(i);
    }
    return bytes;
}

// The media type is tested first: the short circuit keeps GetControlInfo from being called on a
// payload that carries media.
bool IsEndOfStream(const Payload& payload) {
    return payload.GetMediaType() == MediaType::kControl &&
           payload.GetPayloadInfo().GetControlInfo().GetControlPayloadType() ==
               pipeline::control::ControlPayloadType::kEndOfStream;
}

// Every value a subject publishes, the current one first.
class SizeRecorder {
public:
    // The callback keeps `this`, so the recorder must stay at its address for as long as the
    // subscription lives. The current value arrives during Subscribe itself, which is why Values()
    // is not empty even when nothing is published later.
    explicit SizeRecorder(const std::shared_ptr<observable::IObservable<unsigned long, std::exception>>& sizes)
        : subscription_(sizes->Subscribe(observable::IObservable<unsigned long, std::exception>::SubscriberType(
              [this](const unsigned long& value) {
                  std::lock_guard<std::mutex> lock(mutex_);
                  values_.push_back(value);
              }))) {}
    // Ends the subscription while the mutex and the vector still exist, because the callback uses
    // both.
    ~SizeRecorder() { subscription_->Dispose(); }

    // Returns a copy made under the lock, so the caller can compare it without holding up the
    // publisher.
    std::vector<unsigned long> Values() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return values_;
    }

private:
    // Mutable so that the const Values() can lock it.
    mutable std::mutex mutex_;
    std::vector<unsigned long> values_;
    // Has to stay the last member. Its initializer already runs the callback, which locks mutex_
    // and appends to values_, and members are built in the order of their declaration.
    std::unique_ptr<disposable::IDisposable> subscription_;
};

// GoogleTest builds a new fixture for every test, so folder, clock and factories are not carried
// over between tests. The rows of a table test do share them, and get a provider of their own from
// Make instead.
class BufferReadingPayloadProviderTest : public testing::Test {
protected:
    // The provider gets the fixture's clock_ and observables_, so a test can move time and watch
    // the queue length from outside. The identifier 42 and the MPEG-TS protocol are fixed here and
    // are checked again on the payloads.
    std::unique_ptr<BufferReadingPayloadProvider> Make(uint64_t readSize, bool shortReadsAccepted,
                                                       Strategy strategy = Strategy::kAutomatic) {
        return std::make_unique<BufferReadingPayloadProvider>(
            std::make_shared<pipeline::PayloadFactory>(), clock_,
            std::make_shared<memory::FileBufferReaderWriterFactory>(buffers_), controls_, observables_, readSize,
            shortReadsAccepted, MediaType::kVideo, pipeline::MediaProtocol::kMp2t, pipeline::PayloadIdentifier(42),
            strategy);
    }

    // A file of the given size whose every byte is its offset plus the seed, modulo 256.
    std::string File(const std::string& name, size_t size, uint8_t seed = 0) {
        std::string contents(size, '\0');
        for (size_t i = 0; i < size; ++i) {
            // With this content the first byte of a payload tells which file and offset it came
            // from: offset 188 with seed 1 gives 189, and offset 1500 with seed 0 gives 220, since
            // 1500 is 5 * 256 + 220.
            contents[i] = static_cast<char>(static_cast<uint8_t>(i + seed));
        }
        return folder_.WriteFile(name, contents);
    }

    // Payloads up to and excluding the first end of stream.
    static std::vector<std::shared_ptr<Payload>> ReadToTheEnd(BufferReadingPayloadProvider* provider) {
        std::vector<std::shared_ptr<Payload>> payloads;
        // The bound turns a provider that never reports an end into a test failure instead of an
        // endless loop. The end of stream itself is consumed and not returned.
        for (int i = 0; i < 100000; ++i) {
            auto payload = provider->GetNextFrame();
            if (IsEndOfStream(*payload)) {
                return payloads;
            }
            payloads.push_back(payload);
        }
        ADD_FAILURE() << "no end of stream";
        return payloads;
    }

    tavrin::test::ScratchDirectory folder_;
    // The order of these members matters: buffers_ and clock_ go into controls_, and disposables_
    // goes into observables_, so each must be declared before the member that takes it.
    std::shared_ptr<memory::BufferFactory> buffers_ = std::make_shared<memory::BufferFactory>();
    std::shared_ptr<tavrin::test::SettableTimeProvider> clock_ = std::make_shared<tavrin::test::SettableTimeProvider>();
    std::shared_ptr<const disposable::DisposableFactory> disposables_ =
        std::make_shared<const disposable::DisposableFactory>();
    std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<observable::ObservableUtilities>(disposables_), disposables_);
    std::shared_ptr<pipeline::ControlPacketFactory> controls_ = std::make_shared<pipeline::ControlPacketFactory>(
        buffers_, std::make_shared<pipeline::PayloadFactory>(), clock_);
};

// Runs each row through its own provider and compares the complete list of payloads. The flag of a
// queued file matters under the manual strategy; under the automatic one the marker goes to the
// last payload of a file with nothing queued behind it.
TEST_F(BufferReadingPayloadProviderTest, FilesAreCutIntoPayloadsAndTheirEndsMarkedByStrategy) {
    struct QueuedFile {
        size_t size;  // SIZE_MAX: a path that cannot be opened
        bool flag;
    };
    struct Payloads {
        size_t size;
        uint8_t firstByte;
        ExtendedMediaMarker marker;
    };
    constexpr auto kNone = ExtendedMediaMarker::kNone;
    constexpr auto kLast = ExtendedMediaMarker::kLastPacketInSegment;
    // One scenario: the provider's settings, the files in queue order, and the payloads expected
    // before the first end of stream. The warnings are fragments that must each occur in the
    // captured output; an empty list also means that no debug assertion is expected.
    struct Row {
        const char* name;
        uint64_t readSize;
        bool shortReadsAccepted;
        Strategy strategy;
        std::vector<QueuedFile> files;
        std::vector<Payloads> expected;
        std::vector<std::string> warnings;
    };
    // Files are seeded with their index in the row, so {188, 1, kLast} is the start of the second
    // file. A file of 200 bytes gives 188 and leaves 12, which is the number in the expected
    // warning; the marker then sits on the 188-byte payload, the last one delivered. With short
    // reads accepted, 3100 bytes become 1500, 1500 and 100, the last starting at offset 3000. In
    // the rows with a skipped middle file the third file begins with byte 2, which proves that
    // reading went on past the gap.
    const std::vector<Row> rows = {
        {"one file, automatic",
         188,
         false,
         Strategy::kAutomatic,
         {{376, false}},
         {{188, 0, kNone}, {188, 188, kLast}},
         {}},
        {"two files, automatic: the first ends unmarked as the second opens",
         188,
         false,
         Strategy::kAutomatic,
         {{376, false}, {188, false}},
         {{188, 0, kNone}, {188, 188, kNone}, {188, 1, kLast}},
         {}},
        {"manual: only the file queued with the flag",
         188,
         false,
         Strategy::kManual,
         {{188, false}, {376, true}},
         {{188, 0, kNone}, {188, 1, kNone}, {188, 189, kLast}},
         {}},
        {"manual, no flag: nothing marked, not even the end of the queue",
         188,
         false,
         Strategy::kManual,
         {{188, false}},
         {{188, 0, kNone}},
         {}},
        {"an unknown strategy marks nothing",
         188,
         false,
         static_cast<Strategy>(7),
         {{188, true}},
         {{188, 0, kNone}},
         {}},
        {"a short tail is reported and dropped",
         188,
         false,
         Strategy::kAutomatic,
         {{200, false}},
         {{188, 0, kLast}},
         {"bytes from file [", "], but only read [12]", "Attempted to read [188]"}},
        {"a short first read counts as an empty file, and the next file follows in the same call",
         188,
         false,
         Strategy::kAutomatic,
         {{100, false}, {188, false}},
         {{188, 1, kLast}},
         {"]. File might be empty."}},
        {"short reads accepted", 188, true, Strategy::kAutomatic, {{100, false}}, {{100, 0, kLast}}, {}},
        {"short reads accepted: the tail of a longer file",
         1500,
         true,
         Strategy::kAutomatic,
         {{3100, false}},
         {{1500, 0, kNone}, {1500, 1500 % 256, kNone}, {100, 3000 % 256, kLast}},
         {}},
        {"an empty file between two is skipped",
         188,
         false,
         Strategy::kAutomatic,
         {{188, false}, {0, false}, {188, false}},
         {{188, 0, kNone}, {188, 2, kLast}},
         {"]. File might be empty."}},
        {"a file that cannot be opened is skipped",
         188,
         false,
         Strategy::kAutomatic,
         {{188, false}, {SIZE_MAX, false}, {188, false}},
         {{188, 0, kNone}, {188, 2, kLast}},
         {"] for reading. Will skip."}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Both collectors live for one row, so warnings and assertions of one row cannot satisfy
        // the checks of the next.
        tavrin::test::ExpectedDebugAssertions expected;
        tavrin::test::CapturedWarnings warnings;
        const auto provider = Make(row.readSize, row.shortReadsAccepted, row.strategy);
        for (size_t i = 0; i < row.files.size(); ++i) {
            const auto& file = row.files[i];
            // The first eight characters of the row name keep the file names short. Rows with the
            // same beginning, such as the two starting with "a short ", reuse a name, which does
            // no harm because the earlier row has finished reading by then.
            const std::string name = std::string(row.name).substr(0, 8) + std::to_string(i);
            // SIZE_MAX selects a path below a directory that this test does not create, so opening
            // it fails. Other sizes produce a real file whose seed is its position in the queue.
            provider->EnqueueFile(file.size == SIZE_MAX ? folder_.File("missing/" + name)
                                                        : File(name, file.size, static_cast<uint8_t>(i)),
                                  file.flag);
        }
        const auto payloads = ReadToTheEnd(provider.get());
        // Has to stop the test on a mismatch, since the loop below indexes row.expected by the
        // payload's position.
        ASSERT_EQ(payloads.size(), row.expected.size());
        for (size_t i = 0; i < payloads.size(); ++i) {
            SCOPED_TRACE(i);
            const Bytes bytes = BytesOf(*payloads[i]);
            ASSERT_EQ(bytes.size(), row.expected[i].size);
            EXPECT_EQ(bytes.front(), row.expected[i].firstByte);
            EXPECT_EQ(payloads[i]->GetExtendedMarker(), row.expected[i].marker);
            // Numbers run on across file boundaries without a gap, so files that are skipped and
            // tails that are dropped use up none.
            EXPECT_EQ(payloads[i]->GetSequenceNumber(), i);
        }
        for (const auto& warning : row.warnings) {
            EXPECT_TRUE(warnings.Contains(warning)) << warning;
        }
        // Ties the two collectors together in both directions: a row that expects warnings must
        // also have raised a debug assertion, and a row without warnings must have raised none.
        EXPECT_EQ(expected.Count() == 0, row.warnings.empty());
        EXPECT_EQ(provider->GetQueueSize(), 0u);
    }
}

TEST_F(BufferReadingPayloadProviderTest, AnEmptyQueueGivesEndsOfStreamAndLaterFilesAreStillRead) {
    const auto provider = Make(188, false);
    SizeRecorder sizes(provider->GetQueueSizeObservable());
    // Asking twice shows that an end of stream is not final: the provider repeats it, and still
    // reads the file queued afterwards.
    for (int i = 0; i < 2; ++i) {
        const auto end = provider->GetNextFrame();
        ASSERT_TRUE(IsEndOfStream(*end));
        // Ends of stream carry the identifier 0 and not the 42 that Make gives to media payloads.
        EXPECT_EQ(end->GetPayloadIdentifier().GetValue(), 0u);
    }
    provider->EnqueueFile(File("late", 376), false);
    const auto first = provider->GetNextFrame();
    // No sequence number went to the ends of stream.
    EXPECT_EQ(first->GetSequenceNumber(), 0u);
    EXPECT_EQ(first->GetMediaType(), MediaType::kVideo);
    EXPECT_EQ(first->GetMediaProtocol(), pipeline::MediaProtocol::kMp2t);
    EXPECT_EQ(first->GetPayloadIdentifier().GetValue(), 42u);
    EXPECT_EQ(first->GetTimeStampRepresentation(), pipeline::TimeStampRepresentation::kCapture);
    // The settable clock stands still until the test advances it, so exact equality with the
    // current time can be expected.
    EXPECT_EQ(first->GetTimeStamp(), clock_->GetSteadyClockTimePoint().time_since_epoch());
    EXPECT_EQ(first->GetLocalTimeStamp(), first->GetTimeStamp());
    EXPECT_EQ(first->GetSegmentStartTimeStamp(), first->GetTimeStamp());
    // The 0 is the length at subscription and the 1 comes from EnqueueFile. Reading the first 188
    // of 376 bytes publishes nothing, because the file is still in the queue.
    EXPECT_EQ(sizes.Values(), (std::vector<unsigned long>{0, 1}));
    // Moving the clock between two reads of the same file shows that the time stamp is taken at
    // each call and not once per file.
    clock_->Advance(std::chrono::milliseconds(5));
    const auto second = provider->GetNextFrame();
    EXPECT_EQ(second->GetSequenceNumber(), 1u);
    EXPECT_EQ(second->GetTimeStamp() - first->GetTimeStamp(), std::chrono::milliseconds(5));
    // The queue empties as the last payload of its file leaves.
    EXPECT_EQ(sizes.Values(), (std::vector<unsigned long>{0, 1, 0}));
    EXPECT_TRUE(IsEndOfStream(*provider->GetNextFrame()));
    // A late subscriber gets the current length first.
    SizeRecorder late(provider->GetQueueSizeObservable());
    EXPECT_EQ(late.Values(), (std::vector<unsigned long>{0}));
}

// An end of the segment queued for a last file that never came marks the end as that file's would have:
// on the last payload of the file before it when it is still to be read, otherwise on the end of stream
// it gives. An end of stream of a queue that merely ran dry stays unmarked.
TEST_F(BufferReadingPayloadProviderTest, AnEndOfSegmentWithoutItsFileMarksWhereTheSegmentEnds) {
    struct Row {
        const char* name;
        Strategy strategy;
        // "f" queues a 376-byte file, "e" the end of the segment, "r" reads up to the next end of stream.
        std::string script;
        // Per payload read, media or end of stream: "m" unmarked media, "M" marked media, "x" unmarked end of
        // stream, "X" marked end of stream.
        std::string expected;
    };
    // Each file of 376 bytes gives two payloads at a read size of 188. In "fer" the end finds the
    // file unread and marks its second payload, giving "mMx". In "frer" the file has already gone
    // out as "mmx", so the end can only mark the following end of stream, "X". In "feer" the first
    // end takes the payload and the second is left for the end of stream. "ferfr" shows that a
    // used end does not reach into the next segment: its file stays unmarked under the manual
    // strategy.
    const std::vector<Row> rows = {
        {"behind a file not yet read", Strategy::kManual, "fer", "mMx"},
        {"behind two files", Strategy::kManual, "ffer", "mmmMx"},
        {"after the queue ran dry", Strategy::kManual, "frer", "mmxX"},
        {"on an empty queue", Strategy::kManual, "er", "X"},
        {"twice in a row", Strategy::kManual, "feer", "mMX"},
        {"then a new segment", Strategy::kManual, "ferfr", "mMxmmx"},
        {"with automatic flagging", Strategy::kAutomatic, "fer", "mMx"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto provider = Make(188, false, row.strategy);
        SizeRecorder sizes(provider->GetQueueSizeObservable());
        std::string seen;
        // Counts on through the whole script, so files queued after an "r" get new names too.
        int files = 0;
        for (const char step : row.script) {
            if (step == 'f') {
                provider->EnqueueFile(File(std::string("segment-") + std::to_string(files++), 376), false);
            } else if (step == 'e') {
                provider->EnqueueEndOfSegment();
            } else {
                // The longest read in the table takes four payloads and an end of stream. The
                // bound of 100 keeps a missing end from hanging the test, and the comparison of
                // `seen` then fails.
                for (int i = 0; i < 100; ++i) {
                    const auto payload = provider->GetNextFrame();
                    const bool marked = payload->GetExtendedMarker() == ExtendedMediaMarker::kLastPacketInSegment;
                    if (IsEndOfStream(*payload)) {
                        seen += marked ? 'X' : 'x';
                        break;
                    }
                    seen += marked ? 'M' : 'm';
                }
            }
        }
        EXPECT_EQ(seen, row.expected);
        EXPECT_EQ(provider->GetQueueSize(), 0u);
        EXPECT_EQ(sizes.Values().back(), 0u);
    }
}

TEST_F(BufferReadingPayloadProviderTest, TransportStreamChunksComeOutAsTheOriginalPacketsInOrder) {
    // An MPEG-TS file from ffmpeg, cut into chunk files at packet boundaries, as downloaded chunks are.
    const std::string source = folder_.File("source.ts");
    // Generates one second of a test picture as MPEG-2 video. The test needs ffmpeg to be
    // installed and stops here when it does not exit with 0.
    ASSERT_EQ(tavrin::test::ExternalProcess::Run({"ffmpeg", "-hide_banner", "-loglevel", "error", "-f", "lavfi", "-i",
                                                  "testsrc=size=160x120:rate=25", "-t", "1", "-c:v", "mpeg2video", "-y",
                                                  source})
                  .exitCode,
              0);
    std::ifstream stream(source, std::ios::binary);
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // the declaration of a function.
    const Bytes original((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    // Transport stream packets are 188 bytes long. The provider below does not accept short reads,
    // so a file that did not divide evenly would lose its tail and the final comparison would
    // fail.
    ASSERT_EQ(original.size() % 188, 0u);
    ASSERT_GT(original.size(), 188u * 30);
    const auto provider = Make(188, false);
    std::vector<std::string> chunks;
    for (size_t offset = 0, index = 0; offset < original.size(); ++index) {
        // Chunks grow by a packet each: 3 packets or 564 bytes, then 4 or 752, and so on. The
        // minimum cuts the last chunk to what is left, which is still a whole number of packets.
        const size_t size = std::min(original.size() - offset, 188 * (index + 3));
        chunks.push_back(folder_.WriteFile("chunk" + std::to_string(index),
                                           std::string(original.begin() + offset, original.begin() + offset + size)));
        offset += size;
    }
    // The owner queues from its own thread while the reader reads.
    std::thread owner([&] {
        for (const auto& chunk : chunks) {
            provider->EnqueueFile(chunk, false);
        }
    });
    Bytes read;
    // How many chunks get marked depends on how the two threads interleave, so the count is
    // checked against a range and not an exact value.
    size_t markers = 0;
    for (int calls = 0; read.size() < original.size() && calls < 100000; ++calls) {
        const auto payload = provider->GetNextFrame();
        // Here an end of stream only says that the owner has not queued the next chunk yet. The
        // reader gives up its time slice and asks again until it has the full number of bytes.
        if (IsEndOfStream(*payload)) {
            std::this_thread::yield();
            continue;
        }
        const Bytes bytes = BytesOf(*payload);
        ASSERT_EQ(bytes.size(), 188u);
        ASSERT_EQ(bytes.front(), 0x47) << "sync byte";
        read.insert(read.end(), bytes.begin(), bytes.end());
        markers += payload->GetExtendedMarker() == ExtendedMediaMarker::kLastPacketInSegment ? 1 : 0;
    }
    owner.join();
    EXPECT_EQ(read, original);
    // Automatic: a file is marked only when the owner had queued nothing after it yet.
    EXPECT_GE(markers, 1u);
    // A chunk has one last payload and so at most one marker. The upper limit is reached when the
    // reader empties the queue before each new chunk arrives.
    EXPECT_LE(markers, chunks.size());
    EXPECT_TRUE(IsEndOfStream(*provider->GetNextFrame()));
}

// A socket read waits up to a minute for a datagram; a stop interrupts it at once, and the provider
// reads no more.
TEST_F(BufferReadingPayloadProviderTest, AnInterruptEndsAReadWaitingOnASocket) {
    const auto sockets = std::make_shared<network::SocketBufferReaderWriterFactory>(
        std::make_shared<logging::Logger>("Socket", boost::none, false), buffers_, network::UdpSocketOptions());
    // Built directly because Make would supply the file factory. The name queued below is
    // therefore opened as a socket address.
    BufferReadingPayloadProvider provider(
        std::make_shared<pipeline::PayloadFactory>(), clock_, sockets, controls_, observables_, 1316, true,
        MediaType::kUndefined, pipeline::MediaProtocol::kMp2t, pipeline::PayloadIdentifier(42), Strategy::kAutomatic);
    provider.EnqueueFile("udp://127.0.0.1", false);
    // The promise lets the test wait for the call with a time limit, which joining the thread
    // could not do.
    std::promise<std::shared_ptr<Payload>> read;
    auto result = read.get_future();
    std::thread reading([&] { read.set_value(provider.GetNextFrame()); });
    // Running into the time-out is the expected result: it shows that the call is blocked, so the
    // interrupt below meets a read in progress.
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout)
        << "the read waits for a datagram";
    const auto interrupted = std::chrono::steady_clock::now();
    provider.Interrupt();
    // The ten seconds only keep the test from hanging. The real limit is the second checked next,
    // so an answer after three seconds would pass here and fail there.
    ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, std::chrono::seconds(1));
    reading.join();
    EXPECT_TRUE(IsEndOfStream(*result.get()));

    // A file queued after the interrupt is not opened.
    provider.EnqueueFile(File("late.ts", 188), false);
    EXPECT_TRUE(IsEndOfStream(*provider.GetNextFrame()));
}

// The head of an MPEG-TS socket source: its reader loop waits on the socket, and a stop ends the loop
// at once instead of after the socket's minute-long time-out.
TEST_F(BufferReadingPayloadProviderTest, StoppingAWorkerWaitingOnASocketEndsItsLoopPromptly) {
    const auto sockets = std::make_shared<network::SocketBufferReaderWriterFactory>(
        std::make_shared<logging::Logger>("Socket", boost::none, false), buffers_, network::UdpSocketOptions());
    auto provider = std::make_shared<BufferReadingPayloadProvider>(
        std::make_shared<pipeline::PayloadFactory>(), clock_, sockets, controls_, observables_, 1316, true,
        MediaType::kUndefined, pipeline::MediaProtocol::kMp2t, pipeline::PayloadIdentifier(42), Strategy::kAutomatic);
    provider->EnqueueFile("udp://127.0.0.1", false);
    tavrin::test::ThreadingTestServices services;
    // The worker reads from the provider on a thread from the given factory, and hands payloads to
    // the callback passed to Start.
    auto worker = std::make_shared<MediaFrameReaderWorker>(provider, clock_, services.threadFactory,
                                                           std::chrono::microseconds(0), std::nullopt,
                                                           MediaFrameReaderWorker::PayloadDispatchTiming::kImmediate);
    // Atomic because the callback increments it outside the test's own thread.
    std::atomic<int> delivered{0};
    worker->Start([&delivered](const std::shared_ptr<Payload>&) { ++delivered; });
    // Gives the loop time to start and reach the socket read; without the pause Stop could come
    // before there is a wait to interrupt.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_EQ(delivered.load(), 0) << "the loop waits on the socket";
    const auto stopped = std::chrono::steady_clock::now();
    worker->Stop();
    // The loop holds the worker while it runs.
    EXPECT_TRUE(tavrin::test::WaitUntil([&worker] { return worker.use_count() == 1; }, std::chrono::seconds(5)));
    // WaitUntil allows up to five seconds for the loop to let go of the worker, but a prompt stop
    // has to be done within one. The time is measured from just before Stop.
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::seconds(1));
}

TEST_F(BufferReadingPayloadProviderTest, TheQueueIsVisitedInOrderAndAZeroReadSizeIsRefused) {
    const auto provider = Make(188, false, Strategy::kManual);
    provider->EnqueueFile(File("a", 188), false);
    provider->EnqueueFile(File("b", 188), true);
    std::vector<std::string> visited;
    provider->VisitQueue([&](BufferReadingPayloadProvider::Queue::const_iterator begin,
                             BufferReadingPayloadProvider::Queue::const_iterator end) {
        for (auto entry = begin; entry != end; ++entry) {
            // Reduces each entry to the last character of its path, as the scratch folder in front
            // of it varies, and to a sign for the flag.
            visited.push_back(entry->fileName.substr(entry->fileName.size() - 1) +
                              (entry->isLastPacketInSegment ? "+" : "-"));
        }
    });
    EXPECT_EQ(visited, (std::vector<std::string>{"a-", "b+"}));
    // Visiting only looks at the entries; both files are still queued afterwards.
    EXPECT_EQ(provider->GetQueueSize(), 2u);

    // The constructor itself refuses the read size, so no provider comes into being. Accepting
    // short reads does not make zero permissible.
    EXPECT_THAT(tavrin::test::FailureOf([&] { Make(0, true); }),
                testing::HasSubstr("readSize_ [0] should be greater than zero"));
    std::ostringstream printed;
    printed << Strategy::kAutomatic << " " << Strategy::kManual;
    EXPECT_EQ(printed.str(), "Automatic Manual");
}

}  // namespace
}  // namespace media
}  // namespace tavrin
