/*
 * Checks that a list of media sections and its two indexes, one keyed by socket and one by socket
 * id, stay in step as entries are added, removed and changed. An entry ties one section's
 * container to its sockets, and the same container pointer is expected in the entry and in both
 * indexes. The containers are therefore compared by pointer, and a test that removes an entry
 * takes hold of the containers it still needs first, because a removal shifts the positions.
 */
#include "Protocol/Sdp/SdpMediaAndSocketsCollection.h"

#include "Common/Disposable/DisposableFactory.h"
#include "Common/System/TavrinException.h"
#include "ProtocolTest/SdpTestLines.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace tavrin {
namespace protocol {
namespace sdp {
namespace {

using Socket = std::shared_ptr<network::ISocketReaderWriter>;
using Container = std::shared_ptr<SdpMediaContainer>;

// A socket known only by its id.
class IdOnlySocket : public network::ISocketReaderWriter {
public:
    IdOnlySocket(network::ProtocolType protocol, uint16_t port) : socketId_(protocol, network::Port(port)) {}

    std::shared_ptr<network::IEndpoint> GetLocalEndpoint() const override { return nullptr; }
    // Returns a reference to the member, so an id obtained here is valid only while the socket
    // lives.
    const network::SocketId& GetSocketId() const override { return socketId_; }
    bool CanSendToAddress(const std::shared_ptr<network::IpAddress>&) const override { return false; }
    void WriteData(const std::optional<std::shared_ptr<network::IpAddress>>&,
                   const std::shared_ptr<network::IpAddress>&, network::Port, memory::Buffer2&&,
                   WriteHandlerType&&) override {}
    void AddDisposable(std::unique_ptr<disposable::IDisposable>) override {}
    std::unique_ptr<disposable::IDisposable> RegisterReadEventHandler(const ReadListenerType&) override {
        return nullptr;
    }
    // The work runs inline, before the call returns, here and in Post; no thread or event loop is
    // needed, which fits RunningInThisThread being true.
    void Dispatch(std::function<void()>&& work, const char*) override { work(); }
    void Post(std::function<void()>&& work, const char*) override { work(); }
    bool RunningInThisThread() const override { return true; }
    bool IsThreadSafe() const override { return true; }
    const void* GetDispatcherId() const override { return this; }
    const void* GetUnderlyingDispatcherId() const override { return this; }
    std::shared_ptr<environment::IoService> GetIoService() const override { return nullptr; }
    void Print(std::ostream* stream) const override { *stream << socketId_; }

private:
    network::SocketId socketId_;
};

// Makes a new object at each call: Udp(5000) called twice gives two different pointers with equal
// ids, which lets a test tell a lookup by id from a lookup by pointer.
Socket Udp(uint16_t port) {
    return std::make_shared<IdOnlySocket>(network::ProtocolType::kUdp, port);
}

class SdpMediaAndSocketsCollectionTest : public ::testing::Test {
protected:
    // next_ counts up from 0 within one test, so two sections of the same kind still get different
    // numbers.
    std::shared_ptr<SdpMedia> Media(const std::string& kind) {
        return std::make_shared<SdpMedia>(
            next_++, tavrin::protocol::sdp::test::SdpTestLines::Media(kind, 9, "UDP/TLS/RTP/SAVPF", {96}),
            SdpHasLineValueBuilder::LineContainer(), disposableFactory_);
    }
    // Returns a copy of the shared pointer, so a container taken before Remove can still be
    // compared after it.
    Container ContainerOf(size_t entry) const { return collection_.mediaAndSockets.at(entry).container; }
    // Gives a reference into the index, so it must not be held across a Remove that may erase the
    // key. A missing key makes at() throw, which is why absence is checked through count() or the
    // size of the map.
    const std::vector<Container>& BySocket(const Socket& socket) const {
        return collection_.containersBySocket.at(socket);
    }
    const std::vector<Container>& ById(const Socket& socket) const {
        return collection_.containersBySocketId.at(socket->GetSocketId());
    }

    const std::shared_ptr<disposable::DisposableFactory> disposableFactory_ =
        std::make_shared<disposable::DisposableFactory>();
    SdpMediaAndSocketsCollection collection_;
    uint64_t next_ = 0;
};

TEST_F(SdpMediaAndSocketsCollectionTest, EntryKeepsSocketsInOrderAndMapsEachIdOnceToItsNewContainer) {
    const auto media = Media("audio");
    const Socket rtp = Udp(5000);
    const Socket rtcp = Udp(5001);
    const Socket rtpAgain = Udp(5000);
    // Three of the four sockets have the id of UDP port 5000 and one that of port 5001, so the
    // list keeps four elements while the map holds two keys.
    const SdpMediaAndSockets entry(media, {rtp, rtcp, rtp, rtpAgain});

    ASSERT_NE(entry.container, nullptr);
    EXPECT_EQ(entry.container->media, media);
    // Shared pointers compare by address, so this also proves that rtpAgain was kept as its own
    // object and not swapped for rtp.
    EXPECT_EQ(entry.sockets, (std::vector<Socket>{rtp, rtcp, rtp, rtpAgain}));
    EXPECT_EQ(entry.containerBySocket.size(), 2u);
    for (const auto& socket : entry.sockets) {
        EXPECT_EQ(entry.containerBySocket.at(socket), entry.container);
    }
    // The container belongs to the entry and not to the section: a second entry for the same media
    // gets another one, even with no sockets.
    EXPECT_NE(SdpMediaAndSockets(media, {}).container, entry.container);
}

TEST_F(SdpMediaAndSocketsCollectionTest, SharedSocketListsSectionsInOrderUntilTheLastIsRemoved) {
    const Socket shared = Udp(9000);
    const Socket own = Udp(9002);
    collection_.Add(Media("audio"), shared);
    collection_.Add(Media("video"), {shared, own});
    const Container audio = ContainerOf(0);
    const Container video = ContainerOf(1);
    EXPECT_EQ(BySocket(shared), (std::vector<Container>{audio, video}));
    EXPECT_EQ(ById(shared), (std::vector<Container>{audio, video}));
    EXPECT_EQ(BySocket(own), (std::vector<Container>{video}));

    // Only audio leaves the lists of the shared socket; its key stays because video still uses it,
    // and video moves from position 1 to 0.
    collection_.Remove(0);
    ASSERT_EQ(collection_.mediaAndSockets.size(), 1u);
    EXPECT_EQ(ContainerOf(0), video);
    EXPECT_EQ(BySocket(shared), (std::vector<Container>{video}));
    EXPECT_EQ(ById(shared), (std::vector<Container>{video}));

    // Position 0 now means video, the last user of both sockets, so the keys themselves must go
    // and not stay behind with empty lists.
    collection_.Remove(0);
    EXPECT_TRUE(collection_.mediaAndSockets.empty());
    EXPECT_TRUE(collection_.containersBySocket.empty());
    EXPECT_TRUE(collection_.containersBySocketId.empty());
}

TEST_F(SdpMediaAndSocketsCollectionTest, SocketsWithOneIdAreOneKeyAndProtocolsKeepThemApart) {
    const Socket first = Udp(7000);
    const Socket sameId = Udp(7000);
    const Socket tcp = std::make_shared<IdOnlySocket>(network::ProtocolType::kTcp, 7000);
    collection_.Add(Media("audio"), first);
    collection_.Add(Media("video"), {sameId, tcp});

    // Three socket objects give two keys: the two UDP ones share an id, while TCP on the same port
    // number is a different id.
    EXPECT_EQ(collection_.containersBySocket.size(), 2u);
    EXPECT_EQ(collection_.containersBySocketId.size(), 2u);
    EXPECT_EQ(BySocket(sameId), (std::vector<Container>{ContainerOf(0), ContainerOf(1)}));
    EXPECT_EQ(BySocket(tcp), (std::vector<Container>{ContainerOf(1)}));

    // The entry added under one object is removed through the other's key.
    collection_.Remove(1);
    EXPECT_EQ(BySocket(first), (std::vector<Container>{ContainerOf(0)}));
    // The removed entry was the only user of the TCP socket, so its key disappears from both
    // indexes.
    EXPECT_EQ(collection_.containersBySocket.count(tcp), 0u);
    EXPECT_EQ(collection_.containersBySocketId.count(tcp->GetSocketId()), 0u);
}

TEST_F(SdpMediaAndSocketsCollectionTest, SocketGivenTwiceListsTheContainerTwiceAndRemoveTakesBoth) {
    const Socket socket = Udp(6000);
    collection_.Add(Media("audio"), {socket, socket});
    collection_.Add(Media("video"), socket);
    // The lists are not freed of duplicates: audio appears once for each time its socket was
    // given, ahead of video, which was added later.
    EXPECT_EQ(BySocket(socket), (std::vector<Container>{ContainerOf(0), ContainerOf(0), ContainerOf(1)}));

    const Container video = ContainerOf(1);
    // One removal has to take out both mentions of audio; taking only the first would leave a
    // container in the index whose entry is gone.
    collection_.Remove(0);
    EXPECT_EQ(BySocket(socket), (std::vector<Container>{video}));
    EXPECT_EQ(ById(socket), (std::vector<Container>{video}));
}

TEST_F(SdpMediaAndSocketsCollectionTest, RemovingTheFirstOfThreeMovesTheOthersDown) {
    for (uint16_t port : {4000, 4002, 4004}) {
        collection_.Add(Media("audio"), Udp(port));
    }
    const Container second = ContainerOf(1);
    const Container third = ContainerOf(2);
    collection_.Remove(0);
    ASSERT_EQ(collection_.mediaAndSockets.size(), 2u);
    EXPECT_EQ(ContainerOf(0), second);
    EXPECT_EQ(ContainerOf(1), third);
    EXPECT_EQ(collection_.containersBySocket.size(), 2u);
    // An id built afresh from protocol and port finds the same key as the socket would, so no
    // socket object is needed to ask this index.
    EXPECT_EQ(
        collection_.containersBySocketId.count(network::SocketId(network::ProtocolType::kUdp, network::Port(4000))),
        0u);
    // Two entries are left, at positions 0 and 1, so 2 is the first position out of range. The
    // refused call must leave the list as it was.
    EXPECT_THROW(collection_.Remove(2), system::TavrinException);
    EXPECT_EQ(collection_.mediaAndSockets.size(), 2u);
}

TEST_F(SdpMediaAndSocketsCollectionTest, ReplacedSectionIsSeenThroughEveryIndex) {
    const Socket socket = Udp(8000);
    collection_.Add(Media("video"), socket);
    const auto replacement = Media("video");
    // The write goes through the shared container, so the entry and both indexes see the new
    // section without being updated themselves. An index that held the media directly would still
    // show the old one.
    ContainerOf(0)->media = replacement;

    EXPECT_EQ(collection_.mediaAndSockets[0].containerBySocket.at(socket)->media, replacement);
    EXPECT_EQ(BySocket(socket).front()->media, replacement);
    EXPECT_EQ(ById(socket).front()->media, replacement);
}

}  // namespace
}  // namespace sdp
}  // namespace protocol
}  // namespace tavrin
