#include "Peer/SdpObjectFactory.h"

#include "Common/Logging/Logger.h"
#include "Common/Random/AlphaNumericRandomStringGenerator.h"
#include "Peer/CommonObjectFactory.h"
#include "Protocol/Sdp/CryptoGenerator.h"
#include "Protocol/Sdp/SdpObjectFactory.h"
#include "Protocol/Sdp/SdpReader.h"
#include "Protocol/Sdp/SdpWriter.h"

#include "PeerTest/TestIdentity.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace tavrin {
namespace peer {
namespace {

class SdpObjectFactoryTest : public testing::Test {
protected:
    SdpObjectFactoryTest() {
        // The SDP factories take the common one in their constructor, so it has to be initialised
        // here, before a test body builds one.
        common_->Initialize(std::nullopt, CommonObjectFactory::CertificateAndKey(test::TestIdentity()));
    }

    // Each getter read twice: a getter hands out its one product, never a new one.
    template <typename Getter>
    static const void* Product(const SdpObjectFactory& factory, Getter getter) {
        const void* first = (factory.*getter)().get();
        EXPECT_EQ((factory.*getter)().get(), first);
        return first;
    }

    static std::vector<const void*> Products(const SdpObjectFactory& factory) {
        // Positions count from 0 in this order, so "product 15" in a failure is the SDP reader.
        return {Product(factory, &SdpObjectFactory::GetCnameGenerator),
                Product(factory, &SdpObjectFactory::GetSsrcGenerator),
                Product(factory, &SdpObjectFactory::GetCryptoGenerator),
                Product(factory, &SdpObjectFactory::GetSdpBuilderFactory),
                Product(factory, &SdpObjectFactory::GetSdpMediaBuilderFactory),
                Product(factory, &SdpObjectFactory::GetSdpAttributeValueFactory),
                Product(factory, &SdpObjectFactory::GetSdpLineFactory),
                Product(factory, &SdpObjectFactory::GetSdpDefaultBuilderUtilities),
                Product(factory, &SdpObjectFactory::GetSdpStringReaderWriter),
                Product(factory, &SdpObjectFactory::GetSdpAdjuster),
                Product(factory, &SdpObjectFactory::GetSdpDefaults),
                Product(factory, &SdpObjectFactory::GetSdpDefaultBuilderFactory),
                Product(factory, &SdpObjectFactory::GetSdpMediaDefaultBuilderFactory),
                Product(factory, &SdpObjectFactory::GetConnectionCandidateParser),
                Product(factory, &SdpObjectFactory::GetSdpCodecFactory),
                Product(factory, &SdpObjectFactory::GetSdpReader),
                Product(factory, &SdpObjectFactory::GetSdpWriter)};
    }

    std::shared_ptr<CommonObjectFactory> common_ = std::make_shared<CommonObjectFactory>();
};

TEST_F(SdpObjectFactoryTest, OnlyTheSdpLoggerExistsBeforeInitialize) {
    const SdpObjectFactory factory(common_);
    ASSERT_NE(factory.GetLogger(), nullptr);
    EXPECT_EQ(factory.GetLogger()->GetName(), "SDP");
    for (const void* product : Products(factory)) {
        EXPECT_EQ(product, nullptr);
    }
}

TEST_F(SdpObjectFactoryTest, InitializeMakesEveryProductOnceAndEveryGetterReturnsIt) {
    SdpObjectFactory factory(common_);
    factory.Initialize();
    const auto products = Products(factory);
    for (size_t i = 0; i < products.size(); ++i) {
        EXPECT_NE(products[i], nullptr) << "product " << i;
    }
    // The reader and writer are the codec factory's, and the string reader-writer's.
    EXPECT_EQ(factory.GetSdpReader(), factory.GetSdpCodecFactory()->GetReader());
    // Comparing shared pointers asks for the same object, so a second writer that merely behaved
    // alike would fail.
    EXPECT_EQ(factory.GetSdpWriter(), factory.GetSdpCodecFactory()->GetWriter());
}

TEST_F(SdpObjectFactoryTest, AStandInGivenAtConstructionIsKept) {
    // A second, complete factory supplies a real reader-writer to pass in. It also gives the last
    // check another codec factory to compare with.
    SdpObjectFactory reference(common_);
    reference.Initialize();
    const auto readerWriter = reference.GetSdpStringReaderWriter();
    SdpObjectFactory factory(common_, SdpObjectFactory::StandIns{readerWriter});
    // Already in place before Initialize, which must then leave it alone.
    EXPECT_EQ(factory.GetSdpStringReaderWriter(), readerWriter);
    factory.Initialize();
    EXPECT_EQ(factory.GetSdpStringReaderWriter(), readerWriter);
    EXPECT_NE(factory.GetSdpCodecFactory(), reference.GetSdpCodecFactory()) << "the others are its own";
}

TEST_F(SdpObjectFactoryTest, TheCryptoGeneratorHasAStringGeneratorOfItsOwn) {
    SdpObjectFactory factory(common_);
    factory.Initialize();
    const auto& crypto = factory.GetCryptoGenerator();
    ASSERT_NE(crypto, nullptr);
    ASSERT_NE(crypto->GetAlphaNumericRandomStringGenerator(), nullptr);
    // Compares the addresses of the two generators, so sharing one object between CNAMEs and keys
    // would fail even if the output looked right.
    EXPECT_NE(crypto->GetAlphaNumericRandomStringGenerator().get(), factory.GetCnameGenerator().get());
    const std::string key = crypto->Generate(40);
    // Stops the test on a wrong length, since the loop below would pass on an empty key without
    // checking a character.
    ASSERT_EQ(key.size(), 40u);
    for (const char c : key) {
        EXPECT_NE(std::string(random::AlphaNumericRandomStringGenerator::kAlphabet).find(c), std::string::npos) << c;
    }
    // Two random strings of 40 characters practically never match by chance, so equality would
    // mean that the generator repeats its output.
    EXPECT_NE(crypto->Generate(40), key);
}

}  // namespace
}  // namespace peer
}  // namespace tavrin
