/*
 * Runs payloads through the filter that lets registered handlers look at, replace or drop raw
 * frames on their way to the renderer. The fixture builds that filter with fake converters that
 * stand a bare width in for a frame, so a handler's effect shows in the display width that comes
 * out. Apply pushes a payload in and collects outputs with their thread ids under a mutex; Run
 * adds a marker payload and waits for it, because a listened-to raw payload comes out on another
 * thread. Two last tests cover the notification's constructor check and the factory that passes
 * everything.
 */
#include "Media/INativeFrameToPayloadConverterStrategy.h"
#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/NativeFrameNotification.h"
#include "Media/NativeFrameProcessorFilterFactory.h"
#include "Media/NullNativeFrameProcessorFilterFactory.h"
#include "Media/PayloadPipelineObserver.h"

#include "CommonTest/CapturedWarnings.h"
#include "CommonTest/ExpectedDebugAssertions.h"
#include "CommonTest/ThreadingTestServices.h"
#include "CommonTest/WaitUntil.h"
#include "PipelineTest/TestPayloads.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/Event/EventHandlerFactory.h"
#include "Common/Generic/IFactory.h"
#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Observable/ObservableFactory.h"
#include "Common/Observable/ObservableUtilities.h"
#include "Common/System/TavrinException.h"
#include "Pipeline/PayloadBuilder.h"
#include "Pipeline/PayloadFactory.h"
#include "Pipeline/PayloadWithSinkFactory.h"
#include "Pipeline/Threading/ProducerConsumerThreadFilterBuilderFactory.h"

#include <gtest/gtest.h>
#include <boost/optional/optional_io.hpp>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace tavrin {
namespace media {
namespace {

using pipeline::MediaProtocol;
using pipeline::MediaType;
using std::chrono::microseconds;

// A native frame here is the address of its width; the frame written back is square.
class FakePayloadToNativeFrame final : public IPayloadToNativeFrameConverterStrategy {
public:
    // Logs boost::none, so that a test can tell a read without a wanted format from one that named
    // a format.
    bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& payload,
                                 const NativeFrameHandler& handler) override {
        formats.push_back(boost::none);
        return Convert(payload, handler);
    }
    bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>& payload,
                                 const MediaProtocol& desiredFormat, const NativeFrameHandler& handler) override {
        formats.push_back(desiredFormat);
        return Convert(payload, handler);
    }

    // Calls the handler before it returns. The frame is the address of a local variable, so a
    // handler has to copy the width out and must not keep the pointer.
    bool Convert(const std::shared_ptr<const pipeline::Payload>& payload, const NativeFrameHandler& handler) {
        // Fails before the handler is touched; the failure test relies on its read callback never
        // running.
        if (payload->GetSequenceNumber() == kUnreadable) {
            return false;
        }
        uint64_t width = payload->GetPayloadInfo().GetVideoInfo().displayDimensions.width;
        // The release function counts instead of freeing, since the frame lives on the stack. The
        // temporary holder ends with this statement, so the count rises after the handler has
        // returned.
        handler(NativeFrameHolder(reinterpret_cast<NativeFrame*>(&width), [this](NativeFrame*) { ++released; }));
        return true;
    }

    // Differs from the small sequence numbers of the other tests and from kLast, so the marker
    // payload stays readable.
    static constexpr uint64_t kUnreadable = 99;
    // Holds one entry for each conversion attempt in call order, failed attempts included.
    std::vector<boost::optional<MediaProtocol>> formats;
    int released = 0;
};

class FakeNativeFrameToPayload final : public INativeFrameToPayloadConverterStrategy {
public:
    // A width of zero stands for a frame that cannot be converted: the result is false and the
    // handler is not called.
    bool TryConvertToPayload(const NativeFrameHolder& frame, const PayloadHandler& handler) const override {
        const uint64_t width = *reinterpret_cast<const uint64_t*>(frame.GetFrame());
        if (width == 0) {
            return false;
        }
        pipeline::video::VideoPayloadInfo info;
        info.displayDimensions = {width, width};
        // Storage is 16 wider than the display size, so a 320 frame gives 336 and a test can see
        // that the storage size came from the written frame.
        info.storageDimensions = {width + 16, width};
        pipeline::PayloadBuilder builder;
        // Sets no sequence number and no identifier, so what a written payload shows for these
        // must come from the incoming one. The time stamp and duration differ from those in
        // RawVideo for the same reason. The buffer holds as many bytes as the frame is wide: 320
        // bytes for a width of 320.
        handler(builder.WithMediaType(MediaType::kVideo)
                    .WithMediaProtocol(MediaProtocol::kNv12)
                    .WithTimeStamp(microseconds(777))
                    .WithDuration(microseconds(40000))
                    .WithMediaData(buffers->CreateBuffer(static_cast<size_t>(width), static_cast<size_t>(width)))
                    .WithPayloadInfo(pipeline::PayloadInfo(info))
                    .BuildPayload());
        return true;
    }

    std::shared_ptr<const memory::BufferFactory> buffers = std::make_shared<const memory::BufferFactory>();
};

// Hands out the one object it was given.
template <typename T>
class Returning final : public generic::IFactory<T, meta::TypeList<>> {
public:
    explicit Returning(std::shared_ptr<T> object) : object_(std::move(object)) {}
    // The stage gets the very object that the fixture holds, which is how tests can inspect the
    // calls made on reader_ after a run.
    std::shared_ptr<T> Create() const override { return object_; }

private:
    const std::shared_ptr<T> object_;
};

// Makes a 4:3 picture, so the default width of 640 gives a height of 480. It carries no media
// data, which the fake converter never looks at. The default identifier 42 is the one that Listen
// lets through to handlers.
std::shared_ptr<pipeline::Payload> RawVideo(uint64_t sequenceNumber, uint64_t width = 640,
                                            MediaProtocol protocol = MediaProtocol::kI420, uint64_t identifier = 42) {
    pipeline::video::VideoPayloadInfo info;
    info.displayDimensions = {width, width * 3 / 4};
    info.storageDimensions = info.displayDimensions;
    info.frameNumber = 5;
    pipeline::PayloadBuilder builder;
    return builder.WithMediaType(MediaType::kVideo)
        .WithMediaProtocol(protocol)
        .WithSequenceNumber(sequenceNumber)
        .WithPayloadIdentifier(pipeline::PayloadIdentifier(identifier))
        .WithTimeStamp(microseconds(1000))
        .WithDuration(microseconds(33333))
        .WithPayloadInfo(pipeline::PayloadInfo(info))
        .BuildPayload();
}

class NativeFrameStageTest : public ::testing::Test {
protected:
    // The in-class initialisers have run before this body, so factory_ and observer_ exist here.
    // The behaviour subject holds a fixed 200 ms as the stage's maximum total duration, and
    // registration_ is filled in by the call.
    NativeFrameStageTest() {
        filter_ = factory_->CreateFilter(
            observer_, observables_->CreateBehaviorSubject<microseconds, std::exception>(microseconds(200000)),
            &registration_);
    }

    // What the stage sends on, and the thread it was sent on.
    struct Output {
        std::shared_ptr<pipeline::Payload> payload;
        std::thread::id thread;
    };

    // The sink runs either inside this call or later on the stage's thread, so outputs_ needs the
    // lock. Do not call this while holding mutex_: a payload that passes straight through would
    // lock the same non-recursive mutex again on the same thread.
    void Apply(const std::shared_ptr<pipeline::Payload>& payload) {
        filter_->ApplyFilter(payload, pipeline::SharedPayloadSinkHandler([this](pipeline::SharedPayloadFlow out) {
                                 std::lock_guard<std::mutex> lock(mutex_);
                                 outputs_.push_back({out, std::this_thread::get_id()});
                             }));
    }

    // Sends the payloads and a last one of another stream, which handlers leave alone, through the stage;
    // everything before the last has come out once it has.
    std::vector<Output> Run(const std::vector<std::shared_ptr<pipeline::Payload>>& payloads) {
        for (const auto& payload : payloads) {
            Apply(payload);
        }
        // Identifier 43 keeps the marker away from handlers registered through Listen. If a
        // handler dropped it, the wait below would never see it.
        Apply(RawVideo(kLast, 640, MediaProtocol::kI420, 43));
        // The lock is taken anew on each poll and released in between, so that the stage's thread
        // can add its outputs.
        EXPECT_TRUE(tavrin::test::WaitUntil([this] {
            std::lock_guard<std::mutex> lock(mutex_);
            return !outputs_.empty() && outputs_.back().payload->GetSequenceNumber() == kLast;
        }));
        std::lock_guard<std::mutex> lock(mutex_);
        auto outputs = outputs_;
        // Takes the marker off, so callers see only what became of their own payloads. Clearing
        // outputs_ afterwards lets a test call Run again on the same stage.
        outputs.pop_back();
        outputs_.clear();
        return outputs;
    }

    // Handlers see only video of stream 42. The registration lasts as long as the returned object,
    // which the loop over several handlers depends on: each case must be rid of the handler before
    // it.
    std::unique_ptr<disposable::IDisposable> Listen(std::function<void(const INativeFrameNotification&)> handler) {
        return observer_->RegisterNativeFrameNotificationHandler(
            [this, handler](const INativeFrameNotification& notification) {
                // Set for the marker too, before the filter on the identifier. It is written
                // without mutex_; tests read it after Run has seen the marker under the lock, and
                // the marker's notification comes before its output.
                handlerThread_ = std::this_thread::get_id();
                if (notification.GetIdentifier() == 42 && notification.GetMediaType() == MediaType::kVideo) {
                    handler(notification);
                }
                return true;
            });
    }

    // Run recognises the marker by this number alone, so no test payload may use it.
    static constexpr uint64_t kLast = 1000;

    tavrin::test::ThreadingTestServices threading_;
    std::shared_ptr<observable::ObservableFactory> observables_ = std::make_shared<observable::ObservableFactory>(
        std::make_shared<const observable::ObservableUtilities>(threading_.disposableFactory),
        threading_.disposableFactory);
    std::shared_ptr<event::EventHandlerFactory> events_ =
        std::make_shared<event::EventHandlerFactory>(threading_.disposableFactory);
    std::shared_ptr<PayloadPipelineObserver> observer_ = std::make_shared<PayloadPipelineObserver>(events_);
    std::shared_ptr<FakePayloadToNativeFrame> reader_ = std::make_shared<FakePayloadToNativeFrame>();
    std::shared_ptr<FakeNativeFrameToPayload> writer_ = std::make_shared<FakeNativeFrameToPayload>();
    // The queue and thread parts are real classes; just the two conversions are replaced, by
    // factories that hand out writer_ and reader_.
    std::shared_ptr<const NativeFrameProcessorFilterFactory> factory_ =
        std::make_shared<const NativeFrameProcessorFilterFactory>(
            threading_.disposableFactory, events_, std::make_shared<pipeline::PayloadFactory>(),
            std::make_shared<const pipeline::threading::ProducerConsumerThreadFilterBuilderFactory>(
                std::make_shared<const pipeline::PayloadWithSinkFactory>(), threading_.producerConsumerThreadFactory),
            std::make_shared<const Returning<INativeFrameToPayloadConverterStrategy>>(writer_),
            std::make_shared<const Returning<IPayloadToNativeFrameConverterStrategy>>(reader_));
    // Ties the stage to the observer. Disposing it stops notifications while filter_ goes on
    // passing payloads.
    std::unique_ptr<disposable::IDisposable> registration_;
    std::shared_ptr<pipeline::ISharedPayloadFilter> filter_;
    std::mutex mutex_;
    std::vector<Output> outputs_;
    std::thread::id handlerThread_;
};

TEST_F(NativeFrameStageTest, WithoutListenersEveryPayloadPassesOnTheDeliveringThread) {
    const auto raw = RawVideo(1);
    Apply(raw);
    Apply(RawVideo(2, 640, MediaProtocol::kH264));
    Apply(pipeline::test::MakeControl(3));
    // There is no wait before this check: with nobody listening, all three payloads must have come
    // out before Apply returned.
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_EQ(outputs_.size(), 3u);
    // Compares pointers, so the payload has to pass through as the same object and not as a copy.
    EXPECT_EQ(outputs_[0].payload, raw);
    for (const auto& output : outputs_) {
        EXPECT_EQ(output.thread, std::this_thread::get_id());
    }
}

TEST_F(NativeFrameStageTest, OnlyRawMediaBetweenTheRangeMarkersEntersTheStage) {
    // Both ranges leave out their end values: 2049 to 2302 and 2305 to 2558 count as raw, while
    // 2048, 2303, 2304 and 2559 do not. Testing both sides of each end catches a comparison that
    // is off by one.
    const struct {
        uint16_t protocol;
        bool raw;
    } cases[] = {{2048, false}, {2049, true}, {2050, true},  {2302, true}, {2303, false}, {2304, false},
                 {2305, true},  {2558, true}, {2559, false}, {515, false}, {254, false},  {0, false}};
    for (const auto& entry : cases) {
        EXPECT_EQ(NativeFrameProcessorFilterFactory::IsRawMediaProtocol(static_cast<MediaProtocol>(entry.protocol)),
                  entry.raw)
            << entry.protocol;
    }

    // Atomic because the handler counts on the stage's thread while the test reads here.
    std::atomic<int> notified{0};
    // Registered directly and not through Listen, so the marker of stream 43 is counted as well.
    const auto listening = observer_->RegisterNativeFrameNotificationHandler([&](const INativeFrameNotification&) {
        ++notified;
        return true;
    });
    // Even with a listener, encoded media and control payloads skip the queue, so both outputs are
    // there at once and on this thread.
    Apply(RawVideo(1, 640, MediaProtocol::kH264));
    Apply(pipeline::test::MakeControl(2));
    {
        std::lock_guard<std::mutex> lock(mutex_);
        ASSERT_EQ(outputs_.size(), 2u);
        EXPECT_EQ(outputs_[1].thread, std::this_thread::get_id());
        // Run returns everything in outputs_ except the marker, so these two would otherwise show
        // up in its result.
        outputs_.clear();
    }
    const auto outputs = Run({RawVideo(3)});
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_NE(outputs[0].thread, std::this_thread::get_id());
    EXPECT_EQ(notified.load(), 2);  // the raw payload and the last one
}

TEST_F(NativeFrameStageTest, HandlersReadWriteOrDropEachFrame) {
    using Notification = const INativeFrameNotification&;
    // An output list may be empty, or hold several entries with one sequence number, because each
    // write sends on its own payload.
    const struct {
        const char* name;
        std::function<void(Notification)> handler;
        // Sequence numbers and display widths that come out; a replaced frame carries the written width.
        std::vector<std::pair<uint64_t, uint64_t>> out;
    } cases[] = {
        {"looks only", [](Notification) {}, {{1, 640}}},
        {"drops", [](Notification frame) { frame.Drop(); }, {}},
        {"writes a 320 frame",
         [](Notification frame) {
             // The frame points to a local variable, so Write has to convert it before it returns.
             // There is nothing to free, hence the null release function.
             uint64_t width = 320;
             frame.Write(NativeFrameHolder(reinterpret_cast<NativeFrame*>(&width), nullptr));
         },
         {{1, 320}}},
        {"writes twice, then drops",
         [](Notification frame) {
             uint64_t first = 160;
             uint64_t second = 96;
             frame.Write(NativeFrameHolder(reinterpret_cast<NativeFrame*>(&first), nullptr));
             frame.Write(NativeFrameHolder(reinterpret_cast<NativeFrame*>(&second), nullptr));
             // A drop after writes takes nothing back: both written frames still come out, 160 and
             // then 96, and the incoming 640 one does not.
             frame.Drop();
         },
         {{1, 160}, {1, 96}}},
        {"reads, then writes what it read at half width",
         [](Notification frame) {
             // Copies the width out inside the callback, because the frame is gone once Read
             // returns. The incoming 640 halves to the expected 320.
             uint64_t read = 0;
             frame.Read(
                 [&read](const NativeFrameHolder& holder) { read = *reinterpret_cast<uint64_t*>(holder.GetFrame()); },
                 MediaProtocol::kNv12);
             uint64_t half = read / 2;
             frame.Write(NativeFrameHolder(reinterpret_cast<NativeFrame*>(&half), nullptr));
         },
         {{1, 320}}},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.name);
        // Ends with each pass of the loop, so one case's handler does not act on the next case's
        // payload.
        const auto listening = Listen(entry.handler);
        const auto outputs = Run({RawVideo(1)});
        ASSERT_EQ(outputs.size(), entry.out.size());
        for (size_t i = 0; i < outputs.size(); ++i) {
            const auto& payload = *outputs[i].payload;
            EXPECT_EQ(payload.GetSequenceNumber(), entry.out[i].first);
            EXPECT_EQ(payload.GetPayloadInfo().GetVideoInfo().displayDimensions.width, entry.out[i].second);
            EXPECT_EQ(payload.GetPayloadIdentifier(), pipeline::PayloadIdentifier(42));
            // The handler and the sink run on the same stage thread, for untouched and for written
            // frames alike.
            EXPECT_EQ(handlerThread_, outputs[i].thread);
        }
    }
}

TEST_F(NativeFrameStageTest, AWrittenFrameKeepsThePayloadsPlaceAndTakesTheFramesMedia) {
    const auto listening = Listen([](const INativeFrameNotification& frame) {
        uint64_t width = 320;
        frame.Write(NativeFrameHolder(reinterpret_cast<NativeFrame*>(&width), nullptr));
    });
    // Sequence number 7 differs from the default 0 and from the frame number 5, so each checked
    // value points to one origin.
    const auto incoming = RawVideo(7);
    const auto outputs = Run({incoming});
    ASSERT_EQ(outputs.size(), 1u);
    const auto& written = *outputs[0].payload;
    EXPECT_EQ(written.GetSequenceNumber(), 7u);
    EXPECT_EQ(written.GetMediaType(), MediaType::kVideo);
    EXPECT_EQ(written.GetMediaProtocol(), MediaProtocol::kNv12);
    EXPECT_EQ(written.GetTimeStamp(), microseconds(777));
    EXPECT_EQ(written.GetDuration(), microseconds(40000));
    ASSERT_NE(written.GetMediaData(), nullptr);
    EXPECT_EQ(written.GetMediaData()->GetSize(), 320u);
    const auto& info = written.GetPayloadInfo().GetVideoInfo();
    // 320 plus the 16 that the fake converter adds, so the storage size is the written frame's and
    // not the incoming 640.
    EXPECT_EQ(info.storageDimensions.width, 336u);
    EXPECT_EQ(info.frameNumber, 5u);  // the incoming payload's own
}

TEST_F(NativeFrameStageTest, FailedConversionsAreReportedAndAFailedWriteDropsTheFrame) {
    // Has to exist before the conversions run, as it collects the warnings that they raise.
    tavrin::test::ExpectedDebugAssertions warnings;
    const auto listening = Listen([](const INativeFrameNotification& frame) {
        bool called = false;
        frame.Read([&called](const NativeFrameHolder&) { called = true; }, boost::none);
        EXPECT_FALSE(called);
        uint64_t unconvertible = 0;
        // The handler carries on after the failed read. The failed write then leaves no output at
        // all: the incoming frame is not sent on in its place.
        frame.Write(NativeFrameHolder(reinterpret_cast<NativeFrame*>(&unconvertible), nullptr));
    });
    const auto outputs = Run({RawVideo(FakePayloadToNativeFrame::kUnreadable)});
    EXPECT_TRUE(outputs.empty());
    EXPECT_EQ(warnings.CountContaining("] to a native frame"), 1u);
    EXPECT_EQ(warnings.CountContaining("Failed to convert native frame to payload while processing payload ["), 1u);
}

TEST_F(NativeFrameStageTest, ReadsPassTheDesiredFormatAndReleaseTheFrameAfterTheCallback) {
    // Starts at -1, so the later check for 0 also proves that the callback ran.
    int releasedDuringCallback = -1;
    const auto listening = Listen([&](const INativeFrameNotification& frame) {
        frame.Read([&](const NativeFrameHolder&) { releasedDuringCallback = reader_->released; }, MediaProtocol::kArgb);
        frame.Read([](const NativeFrameHolder&) {}, boost::none);
    });
    const auto outputs = Run({RawVideo(1)});
    ASSERT_EQ(outputs.size(), 1u);
    EXPECT_EQ(releasedDuringCallback, 0);
    ASSERT_GE(reader_->formats.size(), 2u);
    EXPECT_EQ(reader_->formats[0], boost::make_optional(MediaProtocol::kArgb));
    EXPECT_EQ(reader_->formats[1], boost::none);
    // Each conversion logged one format and must have released one frame; equal counts mean that
    // none leaked and none was released twice.
    EXPECT_EQ(reader_->released, static_cast<int>(reader_->formats.size()));
}

TEST_F(NativeFrameStageTest, AGoneObserverOrADisposedRegistrationLeavesFramesAlone) {
    std::atomic<int> notified{0};
    // This handler would drop the marker as well, so Run could not finish if the stage still
    // notified it.
    auto listening = observer_->RegisterNativeFrameNotificationHandler([&](const INativeFrameNotification& frame) {
        ++notified;
        frame.Drop();
        return true;
    });
    registration_->Dispose();
    // The stage still queues raw frames while someone listens, but no longer notifies.
    EXPECT_EQ(Run({RawVideo(1)}).size(), 1u);
    EXPECT_EQ(notified.load(), 0);

    // Letting go of the fixture's reference is enough for the stage to find no observer, so the
    // stage does not keep one alive. The payload then passes on the calling thread, as it does
    // without listeners.
    observer_.reset();
    Apply(RawVideo(2));
    std::lock_guard<std::mutex> lock(mutex_);
    ASSERT_EQ(outputs_.size(), 1u);
    EXPECT_EQ(outputs_[0].thread, std::this_thread::get_id());
}

// Just the write function is null here, with valid read and drop functions beside it, so one
// missing function is enough for the constructor to throw. The warning is logged as well as
// thrown.
TEST(NativeFrameNotificationTest, RefusesAnEmptyRequestFunction) {
    tavrin::test::CapturedWarnings warnings;
    EXPECT_THROW(
        NativeFrameNotification(
            MediaType::kVideo, 1,
            [](const NativeFrameNotification::ReadCallback&, const boost::optional<MediaProtocol>&) {}, nullptr, [] {}),
        system::TavrinException);
    EXPECT_TRUE(warnings.Contains("Read-, write-, and drop request callbacks cannot be null"));
}

TEST(NullNativeFrameProcessorFilterFactoryTest, PassesEveryPayloadAndReplacesTheRegistration) {
    const auto disposables = std::make_shared<const disposable::DisposableFactory>();
    const NullNativeFrameProcessorFilterFactory factory(disposables);
    bool previousDisposed = false;
    // Runs its function when it is disposed of, which makes the replacement of an old registration
    // visible.
    std::unique_ptr<disposable::IDisposable> registration =
        disposables->CreateAllDisposable([&previousDisposed] { previousDisposed = true; });
    // Observer and duration may both be null, since this factory's filter uses neither. The old
    // registration is released and a new non-null one put in its place, so callers can dispose of
    // it without a check.
    const auto filter = factory.CreateFilter(nullptr, nullptr, &registration);
    EXPECT_TRUE(previousDisposed);
    ASSERT_NE(registration, nullptr);
    const auto payload = RawVideo(1);
    std::shared_ptr<pipeline::Payload> out;
    filter->ApplyFilter(payload,
                        pipeline::SharedPayloadSinkHandler([&out](pipeline::SharedPayloadFlow p) { out = p; }));
    EXPECT_EQ(out, payload);
}

}  // namespace
}  // namespace media
}  // namespace tavrin
