/*
 * Checks that the factories an SdkContext hands out are wired to one another and to the context's
 * own objects, and that the time-shift factory decides correctly which streams get a manager. The
 * fixture takes a context from the process-wide provider, and the tests read from it without
 * starting it. The wiring test compares addresses row by row, the description test compares values
 * with a freshly made info, and the last test runs tokens through decoding and parsing into
 * TryCreateTimeShiftManager and inspects the printed result.
 */
#include "Api/Common/SdkToCommonObservableAdapterFactory.h"
#include "Api/Express/ExpressChannelRoomServiceFactory.h"
#include "Api/Express/MonitoredExpressSubscriberFactory.h"
#include "Api/Express/RoomModelExtensionsFactory.h"
#include "Api/Express/StreamSelectorStrategyFactory.h"
#include "Api/Express/StreamSelectorUtilities.h"
#include "Api/Kovra/BitRateOverridePublisherFactory.h"
#include "Api/Kovra/TimeShiftManager.h"
#include "Api/Kovra/TimeShiftManagerFactory.h"
#include "Api/OverrideStrategyFactory.h"
#include "Api/SdkContext.h"
#include "Api/SdkContextProvider.h"
#include "DigestToken/DigestTokenDecoder.h"
#include "DigestToken/ParsedToken.h"

#include "Common/Network/ITimerFactory.h"
#include "Common/System/IPrintable.h"
#include "Common/System/TavrinException.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/MediaObjectFactory.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace sdk {
namespace api {
namespace {

// GoogleTest builds a new fixture object for each test, so the context is requested before each
// test body and this reference is released after it.
class SdkContextProductsTest : public ::testing::Test {
protected:
    // A member initializer cannot stop a test, so a null result has to be caught by the ASSERT_NE
    // at the top of each test.
    std::shared_ptr<SdkContext> context_ =
        SdkContextProvider::instance_->GetOrCreateContext(SdkContext::Options::kDefault, nullptr);
};

// Each collaborator is the context's single instance (or common's), not a copy made for the product.
TEST_F(SdkContextProductsTest, TheExpressRoomAndTimeShiftFactoriesShareTheContextsInstances) {
    ASSERT_NE(context_, nullptr);
    // These two references own nothing: they rely on the context, held by the fixture for the
    // whole test, keeping both object factories alive.
    const peer::CommonObjectFactory& common = *context_->GetCommonObjectFactory();
    const peer::MediaObjectFactory& media = *context_->GetMediaObjectFactory();
    // Binding to const auto& works whether a getter returns a reference or a value, since a
    // returned temporary then lives as long as the reference.
    const auto& overrides = context_->GetOverrideStrategyFactory();
    const auto& adapters = context_->GetSdkToCommonObservableAdapterFactory();
    const auto& extensions = context_->GetRoomModelExtensionsFactory();
    const auto& selectorUtilities = context_->GetStreamSelectorUtilities();
    const auto& strategies = context_->GetStreamSelectorStrategyFactory();
    const auto& channelRooms = context_->GetChannelRoomServiceFactory();
    const auto& bitRateOverrides = context_->GetBitRateOverridePublisherFactory();
    const auto& timeShifts = context_->GetTimeShiftManagerFactory();
    const auto& subscribers = context_->GetMonitoredExpressSubscriberFactory();
    // The products have unrelated types, so they are cast to const void* to fit one list. The
    // check has to come before the table below, which calls getters on every one of them.
    for (const void* product :
         {static_cast<const void*>(overrides.get()), static_cast<const void*>(adapters.get()),
          static_cast<const void*>(extensions.get()), static_cast<const void*>(selectorUtilities.get()),
          static_cast<const void*>(strategies.get()), static_cast<const void*>(channelRooms.get()),
          static_cast<const void*>(bitRateOverrides.get()), static_cast<const void*>(timeShifts.get()),
          static_cast<const void*>(subscribers.get())}) {
        ASSERT_NE(product, nullptr);
    }
    // Three rows expect this same timer factory: channel rooms, bit-rate overrides and monitored
    // subscribers. The address is only compared, never dereferenced.
    const void* timer = context_->GetTimerFactory().get();
    struct Row {
        const char* collaborator;
        // As const void* the two sides are compared by plain address, with no adjustment between
        // base and derived types. Both getters of a row should therefore yield the same pointer
        // type, or one object could appear as two addresses.
        const void* held;
        const void* expected;
    };
    // The table follows the dependency chain: adapters go into the room model extensions, both of
    // these into the selector utilities, and those into the selector strategies. A replaced
    // instance anywhere in the chain shows up under the name of its row.
    const Row rows[] = {
        {"override strategies: observable factory", overrides->GetObservableFactory().get(),
         common.observableFactory_.get()},
        {"override strategies: disposable factory", overrides->GetDisposableFactory().get(),
         common.disposableFactory_.get()},
        {"adapters: disposable factory", adapters->GetDisposableFactory().get(), common.disposableFactory_.get()},
        {"adapters: observable utilities", adapters->GetObservableUtilities().get(), common.observableUtilities_.get()},
        {"room model extensions: adapter factory", extensions->GetAdapterFactory().get(), adapters.get()},
        {"room model extensions: observable factory", extensions->GetObservableFactory().get(),
         common.observableFactory_.get()},
        {"room model extensions: logger", extensions->GetLogger().get(), context_->GetLogger().get()},
        {"selector utilities: room model extensions", selectorUtilities->GetRoomModelExtensionsFactory().get(),
         extensions.get()},
        {"selector utilities: adapter factory", selectorUtilities->GetAdapterFactory().get(), adapters.get()},
        {"selector strategies: selector utilities", strategies->GetStreamSelectorUtilities().get(),
         selectorUtilities.get()},
        {"channel room services: room model extensions", channelRooms->GetRoomModelExtensionsFactory().get(),
         extensions.get()},
        {"channel room services: adapter factory", channelRooms->GetAdapterFactory().get(), adapters.get()},
        {"channel room services: time provider", channelRooms->GetTimeProvider().get(), common.timeProvider_.get()},
        {"channel room services: dispatcher factory", channelRooms->GetDispatcherFactory().get(),
         context_->GetDispatcherFactory().get()},
        {"channel room services: app permissions", channelRooms->GetAppPermissions().get(),
         common.appPermissions_.get()},
        {"channel room services: status notifier", channelRooms->GetApplicationStatusChangeNotifier().get(),
         common.applicationStatusChangeNotifier_.get()},
        {"channel room services: timers", channelRooms->GetTimerFactory().get(), timer},
        {"bit-rate override publishers: timers", bitRateOverrides->GetTimerFactory().get(), timer},
        {"time shifts: render pipelines", timeShifts->GetRenderPipelineFactory().get(),
         media.mediaStreamRenderPipelineFactory_.get()},
        {"time shifts: HLS streams", timeShifts->GetHlsStreamFactory().get(), media.hlsStreamFactory_.get()},
        {"time shifts: chunk servers", timeShifts->GetChunkServerFactory().get(), media.chunkServerFactory_.get()},
        {"time shifts: observable properties", timeShifts->GetObservablePropertyFactory().get(),
         context_->GetObservablePropertyFactory().get()},
        {"time shifts: back-off calculators", timeShifts->GetBackoffDelayCalculatorFactory().get(),
         context_->GetBackoffDelayCalculatorFactory().get()},
        {"time shifts: payload pipeline observers", timeShifts->GetPayloadPipelineObserverFactory().get(),
         media.payloadPipelineObserverFactory_.get()},
        {"monitored subscribers: timers", subscribers->GetTimerFactory().get(), timer},
        {"monitored subscribers: logger", subscribers->GetLogger().get(), context_->GetLogger().get()},
    };
    for (const auto& row : rows) {
        // Without this check a row with null on both sides would count as a match. EXPECT instead
        // of ASSERT lets one run report all wrong rows.
        EXPECT_NE(row.expected, nullptr) << row.collaborator;
        EXPECT_EQ(row.held, row.expected) << row.collaborator;
    }
}

TEST_F(SdkContextProductsTest, TheTimeShiftManagerFactoryDescribesTheSdkAsTheContextDoes) {
    ASSERT_NE(context_, nullptr);
    const auto& info = context_->GetTimeShiftManagerFactory()->GetKovraInfo();
    // Built anew for the comparison, so the device ID and version must come out the same on
    // separate calls, not merely be stored once.
    const auto fresh = context_->CreateKovraInfo();
    EXPECT_EQ(info.apiVersion, 5u);
    EXPECT_EQ(info.runTimeInfo.GetPlatform(), "ios");
    EXPECT_EQ(info.runTimeInfo.GetDeviceId(), fresh.runTimeInfo.GetDeviceId());
    EXPECT_EQ(info.buildInfo.GetVersion(), fresh.buildInfo.GetVersion());
}

// Only a stream whose token grants replays, or that has a playlist, would get a manager; those are not built.
TEST_F(SdkContextProductsTest, OnlyReplayableStreamsAskForATimeShiftManager) {
    ASSERT_NE(context_, nullptr);
    // Made with Python's base64 and json: capabilities ["streaming"], then ["streaming", "replay"].
    const std::string streamingToken =
        "DIGEST:eyJhcHBsaWNhdGlvbklkIjogImFwcCIsICJkaWdlc3QiOiAiWkdsblpYTjAiLCAidG9rZW4iOiAie1wiY2FwYWJpbGl0aWVzXC"
        "I6IFtcInN0cmVhbWluZ1wiXX0ifQ==";
    // Differs from the first token only in the added replay capability, so a different outcome in
    // the rows below can be put down to that.
    const std::string replayToken =
        "DIGEST:eyJhcHBsaWNhdGlvbklkIjogImFwcCIsICJkaWdlc3QiOiAiWkdsblpYTjAiLCAidG9rZW4iOiAie1wiY2FwYWJpbGl0aWVzXC"
        "I6IFtcInN0cmVhbWluZ1wiLCBcInJlcGxheVwiXX0ifQ==";
    // Takes the same two steps for both tokens: the context's decoder first, then the conversion
    // of its result into a ParsedToken.
    const auto parse = [this](const std::string& token) {
        return digesttoken::ParsedToken::FromDigestTokenDecodeResult(context_->GetDigestTokenDecoder()->Decode(token));
    };
    struct Row {
        const char* stream;
        boost::optional<std::string> playlistUrl;
        boost::optional<digesttoken::ParsedToken> token;
        bool replayable;
    };
    // Filled with push_back because an initializer list would copy each row, while a temporary can
    // be moved in. The lambda is called on the spot, which lets rows be const and makes its
    // captures by reference valid.
    const std::vector<Row> rows = [&] {
        std::vector<Row> built;
        built.push_back({"no token, no playlist", boost::none, boost::none, false});
        built.push_back({"a token without replays", boost::none, parse(streamingToken), false});
        built.push_back({"a token with replays", boost::none, parse(replayToken), true});
        // Paired with the token that grants no replays, so the playlist alone must be what yields
        // the manager.
        built.push_back({"a playlist", std::string("https://example.com/vod.m3u8"), parse(streamingToken), true});
        return built;
    }();
    for (const auto& row : rows) {
        // Captures the row by reference and is called only within the same iteration. Only the
        // playlist and the token vary between rows; the other arguments stay fixed.
        const auto attempt = [&] {
            return context_->GetTimeShiftManagerFactory()->TryCreateTimeShiftManager(
                row.playlistUrl, row.token, "token", "origin", nullptr, boost::none,
                tavrin::kovra::HardwareAcceleratedDecodingMode{}, nullptr, nullptr, system::Uri("https://example.com"));
        };
        if (row.replayable) {
            const auto manager = attempt();
            // The result is tested before it is dereferenced: it wraps a pointer, which the cast
            // below takes out with *manager.
            ASSERT_TRUE(manager) << row.stream;
            // The cast gives null if the manager does not implement IPrintable, hence the second
            // assertion before printing.
            const auto printable = std::dynamic_pointer_cast<const system::IPrintable>(*manager);
            ASSERT_TRUE(printable) << row.stream;
            std::ostringstream printed;
            printed << *printable;
            // The "origin" argument passed above must come back as the tag. The surrounding commas
            // make the match cover the whole field, not just the start of a longer value.
            EXPECT_NE(printed.str().find(", tag=origin, "), std::string::npos) << row.stream << ": " << printed.str();
            // Holds for both replayable rows, with a playlist or with only the token: the type is
            // vod and a new manager has no contexts yet.
            EXPECT_NE(printed.str().find(", dvrType=vod, #contexts=0]"), std::string::npos)
                << row.stream << ": " << printed.str();
        } else {
            EXPECT_FALSE(attempt()) << row.stream;
        }
    }
}

}  // namespace
}  // namespace api
}  // namespace sdk
}  // namespace tavrin
