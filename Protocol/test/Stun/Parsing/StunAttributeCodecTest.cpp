#include "Protocol/Stun/Parsing/StunAttributeFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeReaderFactory.h"
#include "Protocol/Stun/Parsing/StunAttributeWriterFactory.h"
#include "Protocol/Stun/Parsing/StunIceControlledAttribute.h"
#include "Protocol/Stun/Parsing/StunUnknownAttribute.h"
#include "Protocol/Stun/Parsing/StunUtilities.h"
#include "Protocol/Stun/Parsing/StunXorMappedAddressAttribute.h"
#include "Protocol/Stun/Parsing/TurnDataAttribute.h"
#include "Protocol/Stun/Parsing/TurnRequestedTransportAttribute.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/OwningBufferIterator.h"
#include "Common/System/TavrinException.h"
#include "ProtocolTest/Stun/ExpectedWarnings.h"
#include "ProtocolTest/Stun/StunCodec.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace tavrin {
namespace protocol {
namespace stun {
namespace parsing {
namespace {

using stun::test::Bytes;
using stun::test::FromHex;
using stun::test::ToHex;
using View = memory::Buffer2View<const uint8_t*>;
using WritableView = memory::Buffer2View<uint8_t*>;

// RFC 5769, sections 2.2 and 2.3.
const StunTransactionId kTransactionId = {0xb7, 0xe7, 0xa7, 0x01, 0xbc, 0x34, 0xd6, 0x86, 0xfa, 0x87, 0xdf, 0xae};
const Bytes kPrefix = FromHex("de ad be ef ca");

std::string Printed(const std::shared_ptr<IStunAttribute>& attribute) {
    if (attribute == nullptr) {
        return "<none>";
    }
    std::ostringstream stream;
    stream << *attribute;
    return stream.str();
}

class StunAttributeCodecTest : public ::testing::Test {
protected:
    struct Read {
        bool ok;
        std::shared_ptr<IStunAttribute> attribute;
    };

    // The value read as the message reader reads it: a view of exactly the value inside a larger
    // buffer, cut into fragments.
    Read ReadView(uint16_t type, const Bytes& value) {
        Bytes bytes = kPrefix;
        bytes.insert(bytes.end(), value.begin(), value.end());
        bytes.push_back(0x77);
        buffers_.push_back(stun::test::MakeBuffer2(bytes, {2, kPrefix.size() + value.size() / 2}));
        const View view(buffers_.back(), kPrefix.size(), value.size());
        Read read{false, nullptr};
        read.ok = Reader(type)->TryRead(Header(type, value.size()), view, kTransactionId, &read.attribute);
        return read;
    }

    // The value read through the iterator overload: the bytes left of an iterator over a two-segment buffer.
    Read ReadIterator(uint16_t type, const Bytes& value) {
        const Bytes bytes = [&] {
            Bytes all = kPrefix;
            all.insert(all.end(), value.begin(), value.end());
            return all;
        }();
        const size_t cut = kPrefix.size() + value.size() / 2;
        const auto first = Buffer(Bytes(bytes.begin(), bytes.begin() + cut));
        const auto second = Buffer(Bytes(bytes.begin() + cut, bytes.end()));
        memory::OwningBufferIterator iterator(bufferFactory_->CreateBuffer({first, second}));
        iterator.iterator.Advance(kPrefix.size());
        Read read{false, nullptr};
        read.ok = Reader(type)->TryRead(Header(type, value.size()), iterator, kTransactionId, &read.attribute);
        return read;
    }

    // Both overloads must agree; returns what they read.
    Read ReadBoth(uint16_t type, const Bytes& value) {
        const Read view = ReadView(type, value);
        const Read iterator = ReadIterator(type, value);
        EXPECT_EQ(view.ok, iterator.ok) << type << " " << ToHex(value);
        if (view.ok) {
            // DATA prints which form holds its bytes; every other value prints alike from both.
            if (type != static_cast<uint16_t>(StunAttributeType::kData)) {
                EXPECT_EQ(Printed(view.attribute), Printed(iterator.attribute));
            }
            EXPECT_EQ(view.attribute->GetSize(), iterator.attribute->GetSize());
        }
        return view;
    }

    // The value written through both overloads at an offset; both must give the same bytes and count.
    Bytes WriteBoth(const std::shared_ptr<IStunAttribute>& attribute, size_t* written = nullptr) {
        constexpr size_t kOffset = 6;
        const size_t size = attribute->GetSize();
        const auto writer = writerFactory_.CreateStunAttributeWriter(attribute->GetAttributeType());
        const auto buffer = bufferFactory_->CreateBuffer(kOffset + size, kOffset + size);
        const size_t intoBuffer = writer->AddToBuffer(attribute, kTransactionId, buffer, kOffset);
        memory::Buffer2 buffer2 = stun::test::MakeBuffer2(Bytes(kOffset + size, 0), {3, kOffset + size / 2});
        const size_t intoView = writer->AddToBuffer(attribute, kTransactionId, WritableView(buffer2), kOffset);
        EXPECT_EQ(intoBuffer, intoView);
        const Bytes fromBuffer(buffer->GetDirectPointer()->GetPointer() + kOffset,
                               buffer->GetDirectPointer()->GetPointer() + kOffset + intoBuffer);
        const Bytes all = stun::test::ToBytes(buffer2);
        const Bytes fromView(all.begin() + kOffset, all.begin() + kOffset + intoView);
        EXPECT_EQ(ToHex(fromBuffer), ToHex(fromView));
        if (written != nullptr) {
            *written = intoView;
        }
        return fromView;
    }

    std::shared_ptr<const memory::IBuffer> Buffer(const Bytes& bytes) {
        return memory::BufferUtilities::CreateBufferWithData(bufferFactory_, std::string(bytes.begin(), bytes.end()));
    }

    std::shared_ptr<const IStunAttributeReader> Reader(uint16_t type) {
        StunAttributeType listed = StunAttributeType::kUnknown;
        StunAttributeTypeCast::TryCast(type, &listed);
        return readerFactory_.CreateStunAttributeReader(listed);
    }

    static std::shared_ptr<StunAttributeHeader> Header(uint16_t type, size_t length) {
        return std::make_shared<StunAttributeHeader>(type, static_cast<uint16_t>(length));
    }

    stun::test::StunCodec codec_;  // installs the IP address factory for the printers
    std::shared_ptr<memory::BufferFactory> bufferFactory_ = std::make_shared<memory::BufferFactory>();
    StunAttributeReaderFactory readerFactory_;
    StunAttributeWriterFactory writerFactory_{bufferFactory_};
    std::vector<memory::Buffer2> buffers_;
};

struct ValueCase {
    const char* name;
    uint16_t type;
    std::string value;
    bool ok;
    // Printed attribute when ok; empty for "not checked".
    std::string printed;
    size_t size;
    // Text of the warning the value provokes; empty when it must provoke none.
    std::string warning;
};

// The fixed-size, text, flag, TURN and address values, each read through both overloads, printed, and
// (when read) written back to the same bytes through both overloads.
TEST_F(StunAttributeCodecTest, ReadsPrintsAndWritesBackEveryKindOfValue) {
    const std::vector<ValueCase> cases = {
        {"fingerprint 3", 0x8028, "010203", false, "", 0, ""},
        {"fingerprint", 0x8028, "01020304", true, "StunFingerprintAttribute[Fingerprint=16909060]", 4, ""},
        {"fingerprint 8", 0x8028, "0102030405060708", false, "", 0, ""},
        {"integrity 19", 0x0008, "000102030405060708090a0b0c0d0e0f101112", false, "", 0, ""},
        {"integrity", 0x0008, "000102030405060708090a0b0c0d0e0f10111213", true,
         "StunMessageIntegrityAttribute[Md5=00 01 02 03 04 05 06 07 08 09 0A 0B 0C 0D 0E 0F 10 11 12 13]", 20, ""},
        {"integrity 21", 0x0008, "000102030405060708090a0b0c0d0e0f1011121314", false, "", 0, ""},
        {"controlling", 0x802A, "0000000000000100", true, "StunIceControllingAttribute[TieBreakingNumber=256]", 8, ""},
        {"controlled", 0x8029, "932ff9b151263b36", true,
         "StunIceControlledAttribute[TieBreakingNumber=10605970187446795062]", 8, ""},
        {"controlled 4", 0x8029, "932ff9b1", false, "", 0, ""},
        {"priority", 0x0024, "00000100", true, "StunPriorityAttribute[Priority=256]", 4, ""},
        {"priority 3", 0x0024, "000001", false, "", 0, ""},
        {"priority 8", 0x0024, "0000010000000000", false, "", 0, ""},
        {"use-candidate", 0x0025, "", true, "StunUseCandidateAttribute[]", 0, ""},
        {"use-candidate 4", 0x0025, "00000000", false, "", 0, ""},
        {"username", 0x0006, "6162636465666768696a6b6c6d6e6f703a7172737475767778", true,
         "StunUsernameAttribute[Username=abcdefghijklmnop:qrstuvwx]", 25, ""},
        {"empty realm", 0x0014, "", true, "StunRealmAttribute[Realm=]", 0, ""},
        {"nonce with a zero byte", 0x0015, "6162006364", true, "", 5, ""},
        {"software", 0x8022, "616263", true, "StunUnknownAttribute[Buffer=61 62 63]", 3, ""},
        {"unlisted", 0x8888, "01", true, "StunUnknownAttribute[Buffer=01]", 1, ""},
        {"empty data", 0x0013, "", true, "TurnDataAttribute[ Data IBuffer Size=0, Data Buffer2 Size=0]", 0, ""},
        {"data", 0x0013, "0102030405", true, "", 5, ""},
        {"dont-fragment", 0x001A, "", true, "TurnDontFragmentAttribute[]", 0, ""},
        {"dont-fragment 4", 0x001A, "00000000", false, "", 0, ""},
        {"lifetime", 0x000D, "00000258", true, "TurnLifetimeAttribute[Lifetime=600]", 4, ""},
        {"lifetime 3", 0x000D, "000002", false, "", 0, ""},
        {"lifetime 8", 0x000D, "0000025800000000", false, "", 0, ""},
        {"transport", 0x0019, "11000000", true, "TurnRequestedTransportAttribute[protocol=kUdp, rffu=0]", 4, ""},
        {"transport rffu", 0x0019, "11000102", true, "TurnRequestedTransportAttribute[protocol=kUdp, rffu=258]", 4, ""},
        {"transport tcp", 0x0019, "06000000", false, "", 0, "Unable to convert protocol [6] to ProtocolType"},
        {"transport 3", 0x0019, "110000", false, "", 0, ""},
        {"mapped v4", 0x0020, "0001a147e112a643", true,
         "StunXorMappedAddressAttribute[StunMappedAddressStunMappedAddress[family=kIpV4, port=32853, "
         "address=192.0.2.1]]",
         8, ""},
        {"mapped v6", 0x0020, "0002a1470113a9faa5d3f179bc25f4b5bed2b9d9", true,
         "StunXorMappedAddressAttribute[StunMappedAddressStunMappedAddress[family=kIpV6, port=32853, "
         "address=2001:db8:1234:5678:11:2233:4455:6677]]",
         20, ""},
        {"peer v4", 0x0012, "0001a147e112a643", true,
         "TurnXorPeerAddressAttribute[StunMappedAddressStunMappedAddress[family=kIpV4, port=32853, "
         "address=192.0.2.1]]",
         8, ""},
        {"relayed v6", 0x0016, "0002a1470113a9faa5d3f179bc25f4b5bed2b9d9", true,
         "TurnXorRelayedAddressAttribute[StunMappedAddressStunMappedAddress[family=kIpV6, port=32853, "
         "address=2001:db8:1234:5678:11:2233:4455:6677]]",
         20, ""},
        {"mapped 7", 0x0020, "0001a147e112a6", false, "", 0, ""},
        {"mapped v4 12", 0x0020, "0001a147e112a64300000000", false, "", 0, ""},
        {"mapped v6 8", 0x0020, "0002a1470113a9fa", false, "", 0, ""},
        {"mapped v6 19", 0x0020, "0002a1470113a9faa5d3f179bc25f4b5bed2b9", false, "", 0, ""},
        {"mapped v6 24", 0x0020, "0002a1470113a9faa5d3f179bc25f4b5bed2b9d900000000", false, "", 0, ""},
        {"reserved byte set", 0x0020, "0101a147e112a643", false, "", 0,
         "Unable to cast value [257] to StunMappedAddressFamilyType"},
        {"family 0", 0x0020, "0000a147e112a643", false, "", 0,
         "Unable to cast value [0] to StunMappedAddressFamilyType"},
        {"family 3", 0x0012, "0003a147e112a643", false, "", 0,
         "Unable to cast value [3] to StunMappedAddressFamilyType"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        stun::test::ExpectedWarnings warnings;
        const Read read = ReadBoth(c.type, FromHex(c.value));
        EXPECT_EQ(read.ok, c.ok);
        if (c.warning.empty()) {
            EXPECT_EQ(warnings.Count(), 0u);
        } else {
            EXPECT_EQ(warnings.Count(c.warning), 2u);  // once per overload
        }
        if (!c.ok) {
            continue;
        }
        if (!c.printed.empty()) {
            EXPECT_EQ(Printed(read.attribute), c.printed);
        }
        EXPECT_EQ(read.attribute->GetSize(), c.size);
        size_t written = 0;
        EXPECT_EQ(ToHex(WriteBoth(read.attribute, &written)), ToHex(FromHex(c.value)));
        EXPECT_EQ(written, c.size);
    }
}

TEST_F(StunAttributeCodecTest, UnknownAttributesKeepTheirListedTypeOrBecomeUnknown) {
    const Read software = ReadBoth(0x8022, FromHex("616263"));
    ASSERT_TRUE(software.ok);
    EXPECT_EQ(software.attribute->GetAttributeType(), StunAttributeType::kSoftware);
    const Read mapped = ReadBoth(0x0001, FromHex("0001a147e112a643"));
    ASSERT_TRUE(mapped.ok);
    EXPECT_EQ(mapped.attribute->GetAttributeType(), StunAttributeType::kMappedAddress);
    const Read unlisted = ReadBoth(0x8888, FromHex("01"));
    ASSERT_TRUE(unlisted.ok);
    EXPECT_EQ(unlisted.attribute->GetAttributeType(), StunAttributeType::kUnknown);

    // Read through the view overload, the value shares the received fragments instead of copying them.
    const Read data = ReadView(0x0013, FromHex("0102030405"));
    ASSERT_TRUE(data.ok);
    const auto& content = std::dynamic_pointer_cast<TurnDataAttribute>(data.attribute)->GetContent();
    EXPECT_EQ(content.buffer, nullptr);
    EXPECT_EQ(content.buffer2.GetFragment(0).data, buffers_.back().GetFragment(1).data);
    const Read iterated = ReadIterator(0x0013, FromHex("0102030405"));
    EXPECT_EQ(Printed(iterated.attribute), "TurnDataAttribute[ Data IBuffer Size=5, Data Buffer2 Size=0]");
}

TEST_F(StunAttributeCodecTest, WritersRefuseAttributesOfAnotherClass) {
    const struct {
        std::shared_ptr<IStunAttribute> attribute;
        StunAttributeType writerType;
        std::string warning;
    } cases[] = {
        {std::make_shared<StunIceControlledAttribute>(5), StunAttributeType::kIceControlling,
         "Unable to cast stun attribute [StunIceControlledAttribute[TieBreakingNumber=5]] to type "
         "[StunIceControllingAttribute]"},
        {std::make_shared<TurnDataAttribute>(TurnDataAttributeContent()), StunAttributeType::kLifetime,
         "Unable to cast stun attribute [TurnDataAttribute[ Data IBuffer Size=0, Data Buffer2 Size=0]] to type "
         "[TurnLifetimeAttribute]"},
        {nullptr, StunAttributeType::kUsername, "Unable to cast stun attribute [NULL] to type [StunUsernameAttribute]"},
    };
    for (const auto& c : cases) {
        stun::test::ExpectedWarnings warnings;
        memory::Buffer2 buffer = stun::test::MakeBuffer2(Bytes(16, 0xAB));
        const auto writer = writerFactory_.CreateStunAttributeWriter(c.writerType);
        EXPECT_EQ(writer->AddToBuffer(c.attribute, kTransactionId, WritableView(buffer), 0), 0u);
        EXPECT_EQ(writer->AddToBuffer(c.attribute, kTransactionId, bufferFactory_->CreateBuffer(16, 16), 0), 0u);
        EXPECT_EQ(stun::test::ToBytes(buffer), Bytes(16, 0xAB));
        EXPECT_EQ(warnings.Count(c.warning), 2u) << c.warning;
    }
}

TEST_F(StunAttributeCodecTest, FactoriesHandOutOneSharedInstancePerType) {
    EXPECT_EQ(readerFactory_.CreateStunAttributeReader(StunAttributeType::kPriority),
              readerFactory_.CreateStunAttributeReader(StunAttributeType::kPriority));
    EXPECT_NE(readerFactory_.CreateStunAttributeReader(StunAttributeType::kPriority),
              readerFactory_.CreateStunAttributeReader(StunAttributeType::kLifetime));
    // Types without a codec of their own share the unknown-attribute reader and writer.
    EXPECT_EQ(readerFactory_.CreateStunAttributeReader(StunAttributeType::kSoftware),
              readerFactory_.CreateStunAttributeReader(StunAttributeType::kUnknown));
    EXPECT_EQ(writerFactory_.CreateStunAttributeWriter(StunAttributeType::kSoftware),
              writerFactory_.CreateStunAttributeWriter(StunAttributeType::kMappedAddress));
    EXPECT_NE(writerFactory_.CreateStunAttributeWriter(StunAttributeType::kData),
              writerFactory_.CreateStunAttributeWriter(StunAttributeType::kUnknown));
}

TEST_F(StunAttributeCodecTest, RequestedTransportIsMadeForUdpAndConvertsOnlyUdp) {
    const StunAttributeFactory factory;
    EXPECT_EQ(ToHex(WriteBoth(factory.CreateRequestedTransportAttribute(ProtocolType::kUdp))), "11000000");
    EXPECT_EQ(TurnRequestedTransportAttribute::ConvertProtocolType(ProtocolType::kUdp), network::ProtocolType::kUdp);
    try {
        TurnRequestedTransportAttribute::ConvertProtocolType(static_cast<ProtocolType>(6));
        ADD_FAILURE() << "TCP converted";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(std::string(exception.what())
                      .find("Unsupported protocol type [[Unknown tavrin::protocol::stun::parsing::ProtocolType=6]]"),
                  std::string::npos)
            << exception.what();
    }
}

TEST_F(StunAttributeCodecTest, AddressesOfAnUnknownFamilyHaveNoSizeNorAddress) {
    EXPECT_EQ(IpAddressUnion::GetSize(StunMappedAddressFamilyType::kIpV4), 4u);
    EXPECT_EQ(IpAddressUnion::GetSize(StunMappedAddressFamilyType::kIpV6), 16u);
    const auto unknown = static_cast<StunMappedAddressFamilyType>(3);
    try {
        IpAddressUnion::GetSize(unknown);
        ADD_FAILURE() << "family 3 has a size";
    } catch (const system::TavrinException& exception) {
        EXPECT_NE(
            std::string(exception.what())
                .find("Unknown family [[Unknown tavrin::protocol::stun::parsing::StunMappedAddressFamilyType=3]]"),
            std::string::npos)
            << exception.what();
    }
    EXPECT_EQ(StunUtilities::ConvertIpAddress(unknown, IpAddressUnion{}), nullptr);
    StunMappedAddress address;
    address.family = unknown;
    std::ostringstream printed;
    printed << address;
    EXPECT_EQ(printed.str(),
              "StunMappedAddress[family=[Unknown tavrin::protocol::stun::parsing::StunMappedAddressFamilyType=3], "
              "port=0, address=N/A]");

    // Without the process-wide factory no address can be made.
    const auto installed = StunUtilities::ipAddressFactory_;
    StunUtilities::ipAddressFactory_ = nullptr;
    EXPECT_THROW(StunUtilities::ConvertIpAddress(StunMappedAddressFamilyType::kIpV4, IpAddressUnion{}),
                 system::TavrinException);
    StunUtilities::ipAddressFactory_ = installed;
}

}  // namespace
}  // namespace parsing
}  // namespace stun
}  // namespace protocol
}  // namespace tavrin
