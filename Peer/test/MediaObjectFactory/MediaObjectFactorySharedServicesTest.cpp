/*
 * Checks the services of a media object factory that many others lean on: the media context, the
 * media logger, the observer and render device collaborators and the device id strategy. Each test
 * builds a factory and reads the services' getters, comparing shared pointers for identity. The
 * context test also changes the process environment around each Build() through a scoped guard,
 * which must be in force before the factory is built and puts the earlier value back afterwards.
 */
#include "MediaObjectFactoryFixture.h"

#include "Media/AncillaryDataManagerFactory.h"
#include "Media/CaptureDeviceEnumeratorFactory.h"
#include "Media/DeckLinkMediaSourceReaderFactory.h"
#include "Media/DeviceIdCompositionStrategy.h"
#include "Media/MediaContext.h"
#include "Media/MpegTs/Parsing/PacketReader.h"
#include "Media/PayloadPipelineObserverFactory.h"
#include "Media/PayloadPipelineRenderDeviceFactory.h"
#include "Media/PlayoutDelay/PlayoutDelayOffsetControllerFactory.h"
#include "Media/Stream/Switching/Groups/SwitchingGroupInputStreamRegistry.h"
#include "Media/UriMediaSourceReaderFactory.h"

#include <cstdlib>
#include <set>
#include <string>

#include <boost/optional.hpp>

namespace tavrin {
namespace peer {
namespace test {
namespace {

using MediaObjectFactorySharedServicesTest = MediaObjectFactoryFixture;

// Sets or unsets one environment variable for the scope and restores what was there before.
class ScopedEnvironmentVariable {
public:
    // The old value is copied into a string before Set runs, because the pointer from getenv may
    // no longer be valid once the environment changes. If the variable was not set, saved_ stays
    // empty.
    ScopedEnvironmentVariable(std::string name, const boost::optional<std::string>& value) : name_(std::move(name)) {
        if (const char* old = std::getenv(name_.c_str())) {
            saved_ = std::string(old);
        }
        Set(value);
    }
    // An empty saved_ makes Set remove the variable, so a variable that did not exist before does
    // not exist afterwards.
    ~ScopedEnvironmentVariable() { Set(saved_); }
    ScopedEnvironmentVariable(const ScopedEnvironmentVariable&) = delete;
    ScopedEnvironmentVariable& operator=(const ScopedEnvironmentVariable&) = delete;

private:
    // Only boost::none removes the variable; a present but empty string sets it to the empty
    // string. The last argument of setenv makes it overwrite an existing value.
    void Set(const boost::optional<std::string>& value) const {
        if (value) {
            ::setenv(name_.c_str(), value->c_str(), 1);
        } else {
            ::unsetenv(name_.c_str());
        }
    }

    const std::string name_;
    boost::optional<std::string> saved_;
};

TEST_F(MediaObjectFactorySharedServicesTest, TheMediaContextHoldsTheDefaultPairUnlessTheVariableReplacesIt) {
    using Option = media::MediaContextOption;
    struct Case {
        boost::optional<std::string> variable;
        std::set<Option> expected;
    };
    // The first case unsets the variable explicitly, so a value inherited from the shell that runs
    // the tests cannot change the expected default pair. The second shows that the variable
    // replaces the pair rather than adding to it: one name given, one option left.
    const Case cases[] = {
        {boost::none, {Option::RequireDeviceRendering, Option::InitializeMediaSubsystem}},
        {std::string("requiredevicerendering"), {Option::RequireDeviceRendering}},
    };
    for (const auto& c : cases) {
        // The guard lives for one pass of the loop and is declared before Build(), so the factory
        // sees this case's value and the next case starts from the original environment.
        const ScopedEnvironmentVariable variable(media::MediaContext::kOptionsEnvironmentVariable, c.variable);
        const auto factory = Build();
        ASSERT_TRUE(factory->mediaContext_);
        EXPECT_EQ(factory->mediaContext_->GetOptions(), c.expected) << c.variable.value_or("(unset)");
        EXPECT_TRUE(factory->mediaContext_->IsDeviceRenderingAvailable());
    }
}

TEST_F(MediaObjectFactorySharedServicesTest, OneMediaLoggerServesEveryServiceThatLogs) {
    const auto factory = Build();
    const auto& logger = factory->logger_;
    ASSERT_TRUE(logger);
    EXPECT_EQ(logger->GetName(), "Media");
    EXPECT_FALSE(logger->GetKey());
    EXPECT_FALSE(logger->IgnoresKeyReduction());
    // The media logger is also distinct from the one in the common services, so the name check
    // alone would not be enough.
    EXPECT_NE(logger, common_->logger_);

    EXPECT_EQ(factory->payloadPipelineRenderDeviceFactory_->GetLogger(), logger);
    EXPECT_EQ(factory->mpegTsPacketReader_->GetLogger(), logger);
    EXPECT_EQ(factory->ancillaryDataManagerFactory_->GetLogger(), logger);
    EXPECT_EQ(std::dynamic_pointer_cast<media::playoutdelay::PlayoutDelayOffsetControllerFactory>(
                  factory->playoutDelayOffsetControllerFactory_)
                  ->GetLogger(),
              logger);
    EXPECT_EQ(factory->uriMediaSourceReaderFactory_->GetLogger(), logger);
    EXPECT_EQ(factory->deckLinkMediaSourceReaderFactory_->GetLogger(), logger);
    EXPECT_EQ(factory->switchingGroupInputStreamRegistry_->GetLogger(), logger);
    // Every media object factory has a logger of its own.
    EXPECT_NE(Build()->logger_, logger);
}

TEST_F(MediaObjectFactorySharedServicesTest, ObserversRenderDevicesAndEnumerationAreWiredFromTheCommonServices) {
    const auto factory = Build(true);

    EXPECT_EQ(factory->payloadPipelineObserverFactory_->GetDispatcherFactory(), common_->dispatcherFactory_);
    EXPECT_EQ(factory->payloadPipelineObserverFactory_->GetEventHandlerFactory(), common_->eventHandlerFactory_);
    EXPECT_TRUE(factory->drawingPrimitiveFactory_);
    EXPECT_TRUE(std::dynamic_pointer_cast<media::DeviceIdCompositionStrategy>(factory->deviceIdCompositionStrategy_));
    // One strategy object composes the enumerated ids.
    EXPECT_EQ(factory->captureDeviceEnumeratorFactory_->GetDeviceIdCompositionStrategy(),
              factory->deviceIdCompositionStrategy_);
    // The first factory is still alive here, so the second one's strategy has an address of its
    // own if it is a separate object.
    EXPECT_NE(Build()->deviceIdCompositionStrategy_, factory->deviceIdCompositionStrategy_);
}

}  // namespace
}  // namespace test
}  // namespace peer
}  // namespace tavrin
