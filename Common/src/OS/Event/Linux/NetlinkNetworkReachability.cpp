/*
 * Turns the kernel's link and route tables into reachability flags and watches them for changes. A
 * reading opens a socket of its own, dumps the links, then the IPv4 and IPv6 default routes, and
 * joins the two by interface index. The first non-empty callback starts one thread, which sleeps
 * in poll on a second, subscribed socket and an eventfd. A message there leads to a whole new
 * reading, and the callback hears of it if the flags differ from the last known ones. The mutex
 * guards the callback and the start of the thread.
 */
#include "OS/Event/Linux/NetlinkNetworkReachability.h"

#include "Common/Threading/NativeThreadAttributeSetterFactory.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include <linux/if.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tavrin {
namespace os {
namespace event {
namespace linux {

namespace {

constexpr size_t kReceiveBufferSize = 32 * 1024;
constexpr const char* kCellularInterfacePrefix = "wwan";
// The groups must cover everything TryReadFlags looks at. Route messages alone could miss an
// interface that loses its carrier while its route stays in the table.
constexpr uint32_t kMonitorGroups = RTMGRP_LINK | RTMGRP_IPV4_ROUTE | RTMGRP_IPV6_ROUTE;

struct Link {
    unsigned flags = 0;
    std::string name;
};

// Closes a descriptor when it goes out of scope.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : descriptor_(descriptor) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (descriptor_ >= 0) {
            close(descriptor_);
        }
    }
    int Get() const { return descriptor_; }

private:
    int descriptor_;
};

// Sends a dump request and hands every answer message to the visitor; false on any failure.
template <typename Request, typename Visitor>
bool Dump(int socket, Request& request, Visitor&& visit) {
    if (send(socket, &request, request.header.nlmsg_len, 0) < 0) {
        return false;
    }
    std::vector<char> buffer(kReceiveBufferSize);
    // A dump may span several datagrams, each holding several messages, so reading goes on until
    // NLMSG_DONE or an error. The visitor may already have seen part of the tables when this
    // returns false.
    for (;;) {
        const ssize_t received = recv(socket, buffer.data(), buffer.size(), 0);
        if (received < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        auto remaining = static_cast<int>(received);
        for (auto* message = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(message, remaining);
             message = NLMSG_NEXT(message, remaining)) {
            // Only answers that carry the request's sequence number count, so several dumps can
            // share one socket as long as their numbers differ.
            if (message->nlmsg_seq != request.header.nlmsg_seq) {
                continue;
            }
            if (message->nlmsg_type == NLMSG_DONE) {
                return true;
            }
            if (message->nlmsg_type == NLMSG_ERROR) {
                return false;
            }
            visit(message);
        }
    }
}

bool ReadLinks(int socket, std::map<int, Link>* links) {
    struct {
        nlmsghdr header;
        ifinfomsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(request.body));
    request.header.nlmsg_type = RTM_GETLINK;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = 1;
    request.body.ifi_family = AF_UNSPEC;
    return Dump(socket, request, [links](const nlmsghdr* message) {
        if (message->nlmsg_type != RTM_NEWLINK || message->nlmsg_len < NLMSG_LENGTH(sizeof(ifinfomsg))) {
            return;
        }
        const auto* info = static_cast<const ifinfomsg*>(NLMSG_DATA(message));
        // Keyed by interface index, because that is how routes refer to their output interface.
        Link& link = (*links)[info->ifi_index];
        link.flags = info->ifi_flags;
        int length = static_cast<int>(IFLA_PAYLOAD(message));
        for (auto* attribute = IFLA_RTA(info); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
            if (attribute->rta_type == IFLA_IFNAME) {
                // The kernel's name normally ends in a null byte that is counted in the payload.
                // strnlen leaves it out and still stops at the payload's end if there is none.
                link.name.assign(static_cast<const char*>(RTA_DATA(attribute)),
                                 strnlen(static_cast<const char*>(RTA_DATA(attribute)), RTA_PAYLOAD(attribute)));
            }
        }
    });
}

// The output interfaces of the default unicast routes of the main table.
bool ReadDefaultRouteInterfaces(int socket, unsigned char family, uint32_t sequence, std::vector<int>* interfaces) {
    struct {
        nlmsghdr header;
        rtmsg body;
    } request{};
    request.header.nlmsg_len = NLMSG_LENGTH(sizeof(request.body));
    request.header.nlmsg_type = RTM_GETROUTE;
    request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.header.nlmsg_seq = sequence;
    request.body.rtm_family = family;
    return Dump(socket, request, [interfaces](const nlmsghdr* message) {
        if (message->nlmsg_type != RTM_NEWROUTE || message->nlmsg_len < NLMSG_LENGTH(sizeof(rtmsg))) {
            return;
        }
        const auto* route = static_cast<const rtmsg*>(NLMSG_DATA(message));
        if (route->rtm_dst_len != 0 || route->rtm_type != RTN_UNICAST) {
            return;
        }
        // The header field has only 8 bits. A table number such as 1000 does not fit, so the
        // 32-bit RTA_TABLE attribute replaces it when present.
        uint32_t table = route->rtm_table;
        std::vector<int> found;
        int length = static_cast<int>(RTM_PAYLOAD(message));
        for (auto* attribute = RTM_RTA(route); RTA_OK(attribute, length); attribute = RTA_NEXT(attribute, length)) {
            if (attribute->rta_type == RTA_TABLE && RTA_PAYLOAD(attribute) >= sizeof(uint32_t)) {
                std::memcpy(&table, RTA_DATA(attribute), sizeof(table));
            } else if (attribute->rta_type == RTA_OIF && RTA_PAYLOAD(attribute) >= sizeof(int)) {
                int index = 0;
                std::memcpy(&index, RTA_DATA(attribute), sizeof(index));
                found.push_back(index);
            } else if (attribute->rta_type == RTA_MULTIPATH) {
                // A multipath route lists its hops one after another, each with its own length and
                // nested attributes. With a payload of 32 bytes and two hops of 16, left goes 32,
                // 16, 0 and both indexes are taken. The length checks keep a hop that is too short
                // or too long from causing an endless loop or a read past the payload.
                auto* hop = static_cast<const rtnexthop*>(RTA_DATA(attribute));
                auto left = static_cast<int>(RTA_PAYLOAD(attribute));
                while (left >= static_cast<int>(sizeof(rtnexthop)) && hop->rtnh_len >= sizeof(rtnexthop) &&
                       hop->rtnh_len <= left) {
                    found.push_back(hop->rtnh_ifindex);
                    left -= RTNH_ALIGN(hop->rtnh_len);
                    hop = RTNH_NEXT(hop);
                }
            }
        }
        // Decided only after the loop, because RTA_TABLE may follow the interface attributes. That
        // is why the indexes wait in found.
        if (table == RT_TABLE_MAIN) {
            interfaces->insert(interfaces->end(), found.begin(), found.end());
        }
    });
}

}  // namespace

NetlinkNetworkReachability::NetlinkNetworkReachability() = default;

NetlinkNetworkReachability::~NetlinkNetworkReachability() {
    // Set before the wake-up write, so that the thread finds it true when poll returns. Nothing
    // reads the eventfd empty, so a wake-up sent before the thread reaches poll is not lost.
    stopping_ = true;
    if (wakeDescriptor_ >= 0) {
        const uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wakeDescriptor_, &one, sizeof(one));
    }
    if (thread_.joinable()) {
        // The last owner may let go from inside a callback on the watching thread itself.
        if (thread_.get_id() == std::this_thread::get_id()) {
            thread_.detach();
        } else {
            thread_.join();
        }
    }
    if (monitorSocket_ >= 0) {
        close(monitorSocket_);
    }
    if (wakeDescriptor_ >= 0) {
        close(wakeDescriptor_);
    }
}

bool NetlinkNetworkReachability::TryReadFlags(uint32_t* flags) {
    // A fresh socket for each reading keeps dump answers apart from the change messages on the
    // monitoring socket, and lets callers on different threads read at the same time.
    Descriptor socket(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    if (socket.Get() < 0) {
        return false;
    }
    std::map<int, Link> links;
    std::vector<int> interfaces;
    // The links use sequence number 1, IPv4 routes 2 and IPv6 routes 3, since the three dumps
    // share this socket.
    if (!ReadLinks(socket.Get(), &links) || !ReadDefaultRouteInterfaces(socket.Get(), AF_INET, 2, &interfaces) ||
        !ReadDefaultRouteInterfaces(socket.Get(), AF_INET6, 3, &interfaces)) {
        return false;
    }
    bool reachable = false;
    bool onlyCellular = true;
    for (const int index : interfaces) {
        const auto link = links.find(index);
        // The dumps are taken one after the other, so an interface may have appeared after the
        // links were read. Its route is ignored in this reading.
        if (link == links.end()) {
            continue;
        }
        const unsigned flagsOfLink = link->second.flags;
        if ((flagsOfLink & IFF_UP) == 0 || (flagsOfLink & IFF_RUNNING) == 0 || (flagsOfLink & IFF_LOOPBACK) != 0) {
            continue;
        }
        reachable = true;
        // A single usable route that is not cellular clears the WWAN flag. Usable routes through
        // wwan0 alone give 0x40002, through wwan0 and eth0 give 0x2, and no usable route gives 0.
        if (link->second.name.rfind(kCellularInterfacePrefix, 0) != 0) {
            onlyCellular = false;
        }
    }
    *flags = reachable ? (kReachable | (onlyCellular ? kIsWwan : 0)) : 0;
    return true;
}

bool NetlinkNetworkReachability::TryGetFlags(uint32_t* flags) {
    return TryReadFlags(flags);
}

bool NetlinkNetworkReachability::SetCallback(FlagsCallback callback) {
    std::lock_guard<std::mutex> lock(mutex_);
    callback_ = std::move(callback);
    // Clearing the callback needs no thread and succeeds. A thread that is already running keeps
    // watching and simply finds nothing to call.
    return !callback_ || StartWatching();
}

// Because this fails, NetworkConnectionStatus reports a host with only a wwan route as
// Cellular_Unknown.
bool NetlinkNetworkReachability::TryGetCurrentRadioAccessTechnology(std::string*) {
    return false;
}

void NetlinkNetworkReachability::SetRadioAccessTechnologyObserver(std::function<void()>) {}

// Called with the mutex held.
bool NetlinkNetworkReachability::StartWatching() {
    // One thread serves the object for its whole life, and later callbacks only replace the stored
    // one.
    if (thread_.joinable()) {
        return true;
    }
    // Non-blocking, because Watch drains this socket until it is empty. A blocking recv would hang
    // there and miss the stop request.
    monitorSocket_ = ::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE);
    if (monitorSocket_ < 0) {
        return false;
    }
    sockaddr_nl address{};
    address.nl_family = AF_NETLINK;
    address.nl_groups = kMonitorGroups;
    if (bind(monitorSocket_, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0) {
        close(monitorSocket_);
        // Reset so that the destructor does not close the same number again, which by then could
        // belong to another open file.
        monitorSocket_ = -1;
        return false;
    }
    wakeDescriptor_ = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeDescriptor_ < 0) {
        return false;
    }
    thread_ = std::thread([this] { Watch(); });
    return true;
}

void NetlinkNetworkReachability::Watch() {
    threading::NativeThreadAttributeSetterFactory().CreateNativeThreadAttributeSetter()->SetThreadNameOnCallingThread(
        kThreadName);
    uint32_t lastFlags = 0;
    // The starting state is recorded but not reported. If this reading fails, the next successful
    // one is reported even when its flags are 0, the same value lastFlags starts with.
    bool known = TryReadFlags(&lastFlags);
    std::vector<char> buffer(kReceiveBufferSize);
    while (!stopping_) {
        std::array<pollfd, 2> descriptors{{{monitorSocket_, POLLIN, 0}, {wakeDescriptor_, POLLIN, 0}}};
        if (poll(descriptors.data(), descriptors.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            return;
        }
        // Tested again because the wake-up itself ends the poll, and no reading or callback should
        // start once the object is being destroyed.
        if (stopping_) {
            return;
        }
        // The messages only say that something changed: drain them (an overrun says the same) and
        // read the tables afresh.
        while (recv(monitorSocket_, buffer.data(), buffer.size(), 0) > 0 || errno == ENOBUFS) {
        }
        uint32_t flags = 0;
        // Many messages leave the flags as they were, such as a change to a route that is not a
        // default one. A failed reading is skipped too and keeps the last known flags.
        if (!TryReadFlags(&flags) || (known && flags == lastFlags)) {
            continue;
        }
        known = true;
        lastFlags = flags;
        FlagsCallback callback;
        {
            // Copied so that the call runs without the mutex. The callback may release the last
            // reference to a NetworkConnectionStatus, whose destructor calls SetCallback and would
            // deadlock on a mutex still held here.
            std::lock_guard<std::mutex> lock(mutex_);
            callback = callback_;
        }
        if (callback) {
            callback(flags);
        }
    }
}

}  // namespace linux
}  // namespace event
}  // namespace os
}  // namespace tavrin
