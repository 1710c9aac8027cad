#include "Peer/RtcpObjectFactory.h"

#include "Common/Logging/Logger.h"
#include "Peer/CommonObjectFactory.h"
#include "Peer/PipelineObjectFactory.h"
#include "Peer/RtpObjectFactory.h"
#include "Protocol/Rtcp/BitRateControllerFactory.h"
#include "Protocol/Rtcp/BitRateLimitationMonitorFactory.h"
#include "Protocol/Rtcp/RtcpDestinationPipelineHeadInitializationFactory.h"
#include "Protocol/Rtcp/SenderReportPipelineFactory.h"

#include "PeerTest/TestIdentity.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace peer {
namespace {

// The factories the RTCP one is built from, in the SDK context's order.
class RtcpObjectFactoryTest : public testing::Test {
protected:
    // The order follows the arguments: the pipeline factory takes the common one and the RTP
    // factory takes both, so each is initialised before it is handed on.
    RtcpObjectFactoryTest() {
        common_->Initialize(std::nullopt, CommonObjectFactory::CertificateAndKey(test::TestIdentity()));
        pipeline_->Initialize(*common_);
        rtp_->Initialize(*common_, *pipeline_);
    }

    // Each getter read twice: a getter hands out its one product, never a new one.
    template <typename Getter>
    static const void* Product(const RtcpObjectFactory& factory, Getter getter) {
        // The raw address converts to const void* whatever type the getter returns. It does not
        // keep the product alive, so the factory has to outlive the list built from these
        // pointers.
        const void* first = (factory.*getter)().get();
        EXPECT_EQ((factory.*getter)().get(), first);
        return first;
    }

    // Every product the getters give, in declaration order.
    static std::vector<const void*> Products(const RtcpObjectFactory& factory) {
        // A braced list is evaluated from left to right and positions count from 0, so "product 4"
        // in a failure is the subscription statistics manager. A getter added to the factory is
        // covered by the list tests once it is named here.
        return {Product(factory, &RtcpObjectFactory::GetBitRateControllerFactory),
                Product(factory, &RtcpObjectFactory::GetBitRateLimitationMonitorFactory),
                Product(factory, &RtcpObjectFactory::GetSenderReportPipelineFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpOriginStatisticsManager),
                Product(factory, &RtcpObjectFactory::GetRtcpSubscriptionStatisticsManager),
                Product(factory, &RtcpObjectFactory::GetRtcpPipelineHeadFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpDestinationPipelineHeadInitializationFactory),
                Product(factory, &RtcpObjectFactory::GetConnectionMessageHandlersFactory),
                Product(factory, &RtcpObjectFactory::GetStreamStartingMessageHandlersFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpSourceFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpDestinationFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpMessageHandlerFactory),
                Product(factory, &RtcpObjectFactory::GetStreamStartingRtcpMessageHandlerFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpMessageHandlerManagerFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpPacketBuilderFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpMessageBuilderFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpMessageGeneratorFactory),
                Product(factory, &RtcpObjectFactory::GetReceiverReportGeneratorFactory),
                Product(factory, &RtcpObjectFactory::GetSenderReportResponderFactory),
                Product(factory, &RtcpObjectFactory::GetRtcpMessageToPipelinePayloadConverter),
                Product(factory, &RtcpObjectFactory::GetPipelinePayloadToRtcpMessageConverter)};
    }

    std::shared_ptr<CommonObjectFactory> common_ = std::make_shared<CommonObjectFactory>();
    std::shared_ptr<PipelineObjectFactory> pipeline_ = std::make_shared<PipelineObjectFactory>();
    std::shared_ptr<RtpObjectFactory> rtp_ = std::make_shared<RtpObjectFactory>();
};

TEST_F(RtcpObjectFactoryTest, OnlyTheRtcpLoggerExistsBeforeInitialize) {
    const RtcpObjectFactory factory;
    ASSERT_NE(factory.GetLogger(), nullptr);
    EXPECT_EQ(factory.GetLogger()->GetName(), "RTCP");
    // Calling a getter too early is allowed and gives null, which users of a factory that is not
    // yet initialised have to expect.
    for (const void* product : Products(factory)) {
        EXPECT_EQ(product, nullptr);
    }
}

TEST_F(RtcpObjectFactoryTest, InitializeMakesEveryProductOnceAndEveryGetterReturnsIt) {
    RtcpObjectFactory factory;
    // Copied before Initialize, so that a logger replaced during it would be noticed at the end.
    const auto logger = factory.GetLogger();
    factory.Initialize(*common_, *pipeline_, *rtp_);
    const auto products = Products(factory);
    for (size_t i = 0; i < products.size(); ++i) {
        EXPECT_NE(products[i], nullptr) << "product " << i;
        // Comparing with earlier positions alone covers each pair once: for i = 3 the loop checks
        // 0, 1 and 2. A getter that returned another getter's product would repeat an address
        // here.
        for (size_t j = 0; j < i; ++j) {
            EXPECT_NE(products[i], products[j]) << "products " << j << " and " << i;
        }
    }
    // The logger is the constructor's.
    EXPECT_EQ(factory.GetLogger(), logger);
}

// A stand-in given at construction is kept, and it is the one the RTCP heads of sent streams use:
// the context has one set of bit-rate controllers.
TEST_F(RtcpObjectFactoryTest, AStandInIsKeptAndSharedWithTheHeads) {
    RtcpObjectFactory::StandIns standIns;
    standIns.bitRateControllerFactory = std::make_shared<protocol::rtcp::BitRateControllerFactory>(
        common_->timeProvider_, common_->disposableFactory_, common_->eventHandlerFactory_,
        common_->applicationStatusChangeNotifier_);
    RtcpObjectFactory factory(standIns);
    EXPECT_EQ(factory.GetBitRateControllerFactory(), standIns.bitRateControllerFactory);
    factory.Initialize(*common_, *pipeline_, *rtp_);
    EXPECT_EQ(factory.GetBitRateControllerFactory(), standIns.bitRateControllerFactory);
    EXPECT_EQ(factory.GetRtcpPipelineHeadFactory()->GetSharedProducts().bitRateControllerFactory,
              standIns.bitRateControllerFactory);

    RtcpObjectFactory made;
    made.Initialize(*common_, *pipeline_, *rtp_);
    EXPECT_EQ(made.GetRtcpPipelineHeadFactory()->GetSharedProducts().bitRateControllerFactory,
              made.GetBitRateControllerFactory());
}

TEST_F(RtcpObjectFactoryTest, WithoutThePipelineServicesThereAreNoSenderReportPipelines) {
    RtcpObjectFactory factory;
    // This overload takes no pipeline factory. One product then stays null while the heads and the
    // connection handlers are still made, so callers of this form must allow for a null sender
    // report factory.
    factory.Initialize(*common_, *rtp_);
    EXPECT_EQ(factory.GetSenderReportPipelineFactory(), nullptr);
    EXPECT_NE(factory.GetRtcpPipelineHeadFactory(), nullptr);
    EXPECT_NE(factory.GetConnectionMessageHandlersFactory(), nullptr);
}

}  // namespace
}  // namespace peer
}  // namespace tavrin
