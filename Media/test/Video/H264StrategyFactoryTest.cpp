/*
 * Tests how H.264 encoders and decoders are chosen and wired together. The fixture builds a real
 * strategy factory around fakes for the hardware side. A test asks that factory for a strategy or
 * for conversion filters, then checks the type returned and what the fakes recorded on the way.
 * The fakes and the factory share the same objects, so the records can be read straight after a
 * call. The last test leaves the fixture aside and uses the OpenH264 factory directly, including a
 * decode attempted before initialization.
 */
#include "H264TestStreams.h"

#include "Media/IPayloadToNativeFrameConverterStrategy.h"
#include "Media/Video/H264BitStreamParser.h"
#include "Media/Video/H264NaluParserFactory.h"
#include "Media/Video/H264StrategyFactory.h"
#include "Media/Video/H264VideoEncodingUtilities.h"
#include "Media/Video/IH264VideoDecodingStrategy.h"
#include "Media/Video/IH264VideoEncodingStrategy.h"
#include "Media/Video/IHardwareH264StrategyFactory.h"
#include "Media/Video/OpenH264StrategyFactory.h"
#include "Media/Video/OpenH264VideoDecodingStrategy.h"
#include "Media/Video/OpenH264VideoEncodingStrategy.h"

#include "CommonTest/SettableTimeProvider.h"

#include "Common/Logging/Logger.h"
#include "Common/Memory/BufferFactory.h"
#include "Pipeline/ControlPacketFactory.h"
#include "Pipeline/MediaSinkHandler2.h"
#include "Pipeline/Payload.h"
#include "Pipeline/PayloadFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace media {
// Declared without its enumerators, which is legal because the underlying type is fixed. The tests
// therefore cast integers to and from it, and the type here has to match the one in the full
// definition.
enum class HardwareAcceleratedDecodingMode : int32_t;
namespace video {
namespace {

class FakeConverter final : public IPayloadToNativeFrameConverterStrategy {
public:
    // Refuses every payload without touching the handler. The tests compare converters only by
    // address, so no conversion has to work.
    bool TryConvertToNativeFrame(const std::shared_ptr<const pipeline::Payload>&, const NativeFrameHandler&) override {
        return false;
    }
};

class FakeConverterFactory final : public H264StrategyFactory::ConverterStrategyFactory {
public:
    std::shared_ptr<IPayloadToNativeFrameConverterStrategy> Create() const override {
        // Create is const in the interface, so the counter has to be mutable. It lets a test
        // compare converters made with converters handed on.
        ++created;
        return std::make_shared<FakeConverter>();
    }
    mutable int created = 0;
};

class ParserFactory final : public H264StrategyFactory::BitStreamParserFactory {
public:
    std::shared_ptr<H264BitStreamParser> Create() const override {
        // Builds a separate parser per call, with null collaborators, since the tests look only at
        // whether parsers exist and differ.
        return std::make_shared<H264BitStreamParser>(nullptr, nullptr, nullptr);
    }
};

// Stands for the platform's codec: records what it was asked and hands back strategies of its own.
class FakeHardwareFactory final : public IHardwareH264StrategyFactory {
public:
    // Does nothing when called. Its use is its type: a test casts a returned strategy to it to
    // prove that the hardware path was taken.
    class Encoder final : public IH264VideoEncodingStrategy {
    public:
        void Initialize(const pipeline::video::Dimensions&, const boost::optional<pipeline::video::Dimensions>&,
                        const pipeline::FramesPerSecond&, const system::BitsPerSecond&) override {}
        void Deinitialize() override {}
        void EncodeFrame(const std::shared_ptr<pipeline::Payload>&, const EncodedOutputCallback&) override {}
        void RequestKeyFrame() override {}
        void SetAspectRatio(const boost::optional<pipeline::video::Dimensions>&) override {}
        void SetTargetBitRate(const system::BitsPerSecond&) override {}
        void SetFramesPerSecond(const pipeline::FramesPerSecond&) override {}
        void SetErrorCallback(const boost::optional<ErrorCallback>&) override {}
    };

    class Decoder final : public IH264VideoDecodingStrategy {
    public:
        void Initialize() override {}
        void Deinitialize() override {}
        void DecodeFrame(const std::shared_ptr<pipeline::Payload>&, const OutputCallback&) override {}
        void Flush(const OutputCallback&) override {}
        void SetErrorCallback(const boost::optional<ErrorCallback>&) override {}
    };

    // Holds the parser by shared pointer, which keeps it alive after the call. Were it released, a
    // later parser could land at the same address and a comparison of the two would mislead.
    struct DecodingCall {
        int32_t mode;
        bool resetWhenBackgrounded;
        std::shared_ptr<H264BitStreamParser> parser;
    };

    std::shared_ptr<IH264VideoEncodingStrategy> CreateEncoding(
        const std::shared_ptr<const memory::BufferFactory>&, const std::shared_ptr<const pipeline::PayloadFactory>&,
        const std::shared_ptr<const environment::IDeviceInfoProvider>&,
        const std::shared_ptr<IPayloadToNativeFrameConverterStrategy>& converter,
        const std::shared_ptr<logging::Logger>&) const override {
        // Only the converter matters to the tests, so the other arguments stay unnamed. Storing it
        // also keeps it alive for the address comparison.
        converters.push_back(converter);
        return std::make_shared<Encoder>();
    }

    std::shared_ptr<IH264VideoDecodingStrategy> CreateDecoding(
        const std::shared_ptr<const memory::BufferFactory>&, const std::shared_ptr<const pipeline::PayloadFactory>&,
        const std::shared_ptr<const pipeline::ControlPacketFactory>&,
        const std::shared_ptr<const os::event::IApplicationStatusChangeNotifier>&,
        const std::shared_ptr<const environment::ITimeProvider>&, const std::shared_ptr<logging::Logger>&,
        const std::shared_ptr<H264BitStreamParser>& parser, bool resetWhenBackgrounded,
        const HardwareAcceleratedDecodingMode& mode) const override {
        // The mode is stored as a plain integer because its enumerators are not visible here.
        decodings.push_back({static_cast<int32_t>(mode), resetWhenBackgrounded, parser});
        return std::make_shared<Decoder>();
    }

    // Both lists grow from const methods, hence mutable. Entries stay in call order, and the tests
    // index them on that basis.
    mutable std::vector<std::shared_ptr<IPayloadToNativeFrameConverterStrategy>> converters;
    mutable std::vector<DecodingCall> decodings;
};

// GoogleTest constructs a new fixture for every test, so the counters and recorded calls start out
// empty each time.
class H264StrategyFactoryTest : public testing::Test {
protected:
    const std::shared_ptr<logging::Logger> logger_ = std::make_shared<logging::Logger>("Test", boost::none, false);
    const std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    const std::shared_ptr<pipeline::PayloadFactory> payloadFactory_ = std::make_shared<pipeline::PayloadFactory>();
    const std::shared_ptr<FakeConverterFactory> converters_ = std::make_shared<FakeConverterFactory>();
    const std::shared_ptr<FakeHardwareFactory> hardware_ = std::make_shared<FakeHardwareFactory>();
    const std::shared_ptr<tavrin::test::SettableTimeProvider> time_ =
        std::make_shared<tavrin::test::SettableTimeProvider>();
    // Must stay the last member: members are initialized in declaration order, and this one uses
    // those above it. The factory gets the same converter and hardware fakes that the fixture
    // keeps.
    const std::shared_ptr<H264StrategyFactory> factory_ = std::make_shared<H264StrategyFactory>(
        bufferFactory_, payloadFactory_,
        std::make_shared<pipeline::ControlPacketFactory>(bufferFactory_, payloadFactory_, time_), nullptr, nullptr,
        converters_, time_, logger_,
        std::make_shared<H264VideoEncodingUtilities>(
            bufferFactory_, payloadFactory_, logger_,
            std::make_shared<H264NaluParserFactory>(logger_, std::make_shared<ParserFactory>())),
        std::make_shared<ParserFactory>(), nullptr, hardware_);
};

TEST_F(H264StrategyFactoryTest, EncodesWithOpenH264OnlyWhenAskedAndInHardwareOtherwise) {
    struct Case {
        boost::optional<EncoderType> type;
        bool openH264;
    };
    // Besides the named types, the table covers a value outside them (9) and no value at all. Both
    // are expected to end up in hardware, like the other types that are not OpenH264.
    const Case cases[] = {
        {EncoderType::OpenH264, true}, {EncoderType::HardwareH264, false},   {EncoderType::x264, false},
        {EncoderType::none, false},    {static_cast<EncoderType>(9), false}, {boost::none, false},
    };
    // Counts the cases expected to reach the hardware factory: five of the six rows, so the checks
    // after the loop compare against 5.
    int hardwareCalls = 0;
    for (const auto& c : cases) {
        const auto strategy = factory_->CreateH264EncodingStrategy(c.type);
        ASSERT_NE(strategy, nullptr);
        // The cast gives null for any other type. Together with the next check it shows that the
        // strategy is of the expected kind and not of the other.
        EXPECT_EQ(std::dynamic_pointer_cast<OpenH264VideoEncodingStrategy>(strategy) != nullptr, c.openH264);
        EXPECT_EQ(std::dynamic_pointer_cast<FakeHardwareFactory::Encoder>(strategy) != nullptr, !c.openH264);
        hardwareCalls += c.openH264 ? 0 : 1;
    }
    // A new converter for every hardware encoder, handed over unchanged; never two encoders alike.
    EXPECT_EQ(converters_->created, hardwareCalls);
    ASSERT_EQ(hardware_->converters.size(), size_t(hardwareCalls));
    EXPECT_NE(hardware_->converters[0], hardware_->converters[1]);
    // Both temporaries live until the end of the full expression, so two separate encoders cannot
    // share an address here.
    EXPECT_NE(factory_->CreateH264EncodingStrategy(EncoderType::OpenH264),
              factory_->CreateH264EncodingStrategy(EncoderType::OpenH264));
}

TEST_F(H264StrategyFactoryTest, DecodesThroughTheHardwareFactoryWithANewParserEachTime) {
    // Called without arguments to pin the defaults: the first record must show mode 0 and a reset
    // when backgrounded. The returned strategies can be dropped because the fake keeps the
    // records.
    factory_->CreateH264DecodingStrategy();
    // The platform's mode values: Automatic 0, On 1, Off 2.
    factory_->CreateH264DecodingStrategy(static_cast<HardwareAcceleratedDecodingMode>(2), false);
    factory_->CreateH264DecodingStrategy(static_cast<HardwareAcceleratedDecodingMode>(1), true);
    // Stops the test here if a call went missing, as the lines below index the list without a
    // further check.
    ASSERT_EQ(hardware_->decodings.size(), 3u);
    EXPECT_EQ(hardware_->decodings[0].mode, 0);
    EXPECT_TRUE(hardware_->decodings[0].resetWhenBackgrounded);
    EXPECT_EQ(hardware_->decodings[1].mode, 2);
    EXPECT_FALSE(hardware_->decodings[1].resetWhenBackgrounded);
    EXPECT_EQ(hardware_->decodings[2].mode, 1);
    EXPECT_NE(hardware_->decodings[0].parser, nullptr);
    EXPECT_NE(hardware_->decodings[0].parser, hardware_->decodings[1].parser);
}

TEST_F(H264StrategyFactoryTest, PutsTheConversionTheEncoderNeedsInFront) {
    struct Case {
        EncoderType type;
        bool nv12PassesUnchanged;
    };
    for (const auto& c :
         {Case{EncoderType::OpenH264, false}, Case{EncoderType::HardwareH264, true}, Case{EncoderType::x264, true}}) {
        // Each encoder type is expected to yield exactly one filter, which is then judged by what
        // it does to a real frame.
        const auto filters =
            factory_->CreateColorSpaceConversionFiltersForEncoder(pipeline::MediaProtocol::kNv21, c.type);
        ASSERT_EQ(filters.size(), 1u);
        // NV12 stores a full-size luma plane and chroma at half that size: 16 * 16 * 3 / 2 = 384
        // bytes, 256 of luma and 128 of chroma.
        const auto nv12 =
            test::MakeVideoPayload(test::Bytes(16 * 16 * 3 / 2, 0x80), 0, 0, pipeline::MediaProtocol::kNv12);
        pipeline::PayloadBuilder builder(nv12);
        pipeline::video::VideoPayloadInfo info = nv12->GetPayloadInfo().GetVideoInfo();
        // The dimensions have to agree with the 384 bytes allocated above. The assignment runs
        // right to left, so storage and display both become 16 by 16.
        info.displayDimensions = info.storageDimensions = {16, 16};
        const auto frame = builder.WithPayloadInfo(pipeline::PayloadInfo(info)).BuildPayload();
        std::shared_ptr<pipeline::Payload> out;
        // The sink writes to a local by reference, and the result is read on the next line. The
        // filter must therefore deliver before ApplyFilter returns.
        filters[0]->ApplyFilter(frame,
                                pipeline::SharedPayloadSinkHandler([&](pipeline::SharedPayloadFlow p) { out = p; }));
        ASSERT_NE(out, nullptr);
        // Compares addresses, not contents: passing unchanged means the very same payload object
        // comes out. The encoder type is printed on failure to tell which case broke.
        EXPECT_EQ(out == frame, c.nv12PassesUnchanged) << static_cast<int>(c.type);
        EXPECT_EQ(out->GetMediaProtocol(),
                  c.nv12PassesUnchanged ? pipeline::MediaProtocol::kNv12 : pipeline::MediaProtocol::kI420);
    }
}

TEST(OpenH264StrategyFactoryTest, EveryCallBuildsNewStrategiesWithTheirOwnCollaborators) {
    const auto logger = std::make_shared<logging::Logger>("Test", boost::none, false);
    const auto bufferFactory = std::make_shared<memory::BufferFactory>();
    const auto payloadFactory = std::make_shared<pipeline::PayloadFactory>();
    const auto time = std::make_shared<tavrin::test::SettableTimeProvider>();
    const auto controlPackets = std::make_shared<pipeline::ControlPacketFactory>(bufferFactory, payloadFactory, time);
    // The notifier and the parser are null, so creating a decoder must work without either.
    const auto first = OpenH264StrategyFactory::CreateDecoding(bufferFactory, payloadFactory, controlPackets, nullptr,
                                                               time, logger, nullptr);
    const auto second = OpenH264StrategyFactory::CreateDecoding(bufferFactory, payloadFactory, controlPackets, nullptr,
                                                                time, logger, nullptr);
    ASSERT_NE(std::dynamic_pointer_cast<OpenH264VideoDecodingStrategy>(first), nullptr);
    EXPECT_NE(first, second);
    // Neither holds a decoder before Initialize: decoding reports it instead.
    std::vector<std::string> errors;
    // Set before decoding, so that the error raised by the next call is collected.
    first->SetErrorCallback(
        IH264VideoDecodingStrategy::ErrorCallback([&](const std::string& e) { errors.push_back(e); }));
    // Initialize is left out on purpose. The output callback is empty because no frame is
    // expected, only at least one error.
    first->DecodeFrame(test::MakeVideoPayload({0x65, 0x88}, 0), IH264VideoDecodingStrategy::OutputCallback());
    EXPECT_FALSE(errors.empty());
}

}  // namespace
}  // namespace video
}  // namespace media
}  // namespace tavrin
