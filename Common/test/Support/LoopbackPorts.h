#pragma once

#include <arpa/inet.h>
#include <dirent.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace tavrin {
namespace test {

inline sockaddr_in LoopbackAddress(uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// Ports the kernel just handed out on the loopback interface, all distinct: every probe socket stays
// bound until the last port is chosen. The caller binds them again right after; another process may
// take one meanwhile, so a server started on them is retried on failure. 0 where no port was given.
template <size_t N>
std::array<uint16_t, N> FreeLoopbackPorts(int type = SOCK_STREAM) {
    std::array<int, N> sockets{};
    std::array<uint16_t, N> ports{};
    for (size_t i = 0; i < N; ++i) {
        sockets[i] = socket(AF_INET, type | SOCK_CLOEXEC, 0);
        sockaddr_in address = LoopbackAddress(0);
        socklen_t length = sizeof(address);
        if (sockets[i] >= 0 && bind(sockets[i], reinterpret_cast<sockaddr*>(&address), sizeof(address)) == 0 &&
            getsockname(sockets[i], reinterpret_cast<sockaddr*>(&address), &length) == 0) {
            ports[i] = ntohs(address.sin_port);
        }
    }
    for (int fd : sockets) {
        if (fd >= 0) {
            close(fd);
        }
    }
    return ports;
}

inline uint16_t FreeLoopbackTcpPort() {
    return FreeLoopbackPorts<1>(SOCK_STREAM)[0];
}
inline uint16_t FreeLoopbackUdpPort() {
    return FreeLoopbackPorts<1>(SOCK_DGRAM)[0];
}

// Whether the process itself listens on a TCP port that loopback connections to `port` reach: on
// 127.0.0.1, ::1 or any address. A server started on a port chosen by FreeLoopbackPorts must be
// checked this way: another test's server that took the port meanwhile also accepts connections on it.
inline bool ListensOnLoopback(pid_t pid, uint16_t port) {
    // The listening sockets' inodes, from the kernel's tables: addresses in hexadecimal, each 32-bit
    // word in host order (a little-endian host's), then the port; state 0A is LISTEN. The addresses:
    // 127.0.0.1, 0.0.0.0, ::1, :: and ::ffff:127.0.0.1.
    char portText[8];
    std::snprintf(portText, sizeof(portText), ":%04X", port);
    const std::set<std::string> addresses = {"0100007F", "00000000", "00000000000000000000000001000000",
                                             "00000000000000000000000000000000", "0000000000000000FFFF00000100007F"};
    std::set<std::string> inodes;
    for (const char* path : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        std::ifstream table(path);
        std::string line;
        std::getline(table, line);
        while (std::getline(table, line)) {
            std::istringstream fields(line);
            std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
            if (!(fields >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >>
                  inode) ||
                state != "0A" || local.size() < 5) {
                continue;
            }
            const size_t colon = local.size() - 5;
            if (local.compare(colon, 5, portText) == 0 && addresses.count(local.substr(0, colon)) != 0) {
                inodes.insert("socket:[" + inode + "]");
            }
        }
    }
    if (inodes.empty()) {
        return false;
    }
    const std::string directory = "/proc/" + std::to_string(pid) + "/fd";
    DIR* const descriptors = opendir(directory.c_str());
    if (descriptors == nullptr) {
        return false;
    }
    bool found = false;
    while (const dirent* entry = readdir(descriptors)) {
        char target[64];
        const ssize_t length = readlink((directory + "/" + entry->d_name).c_str(), target, sizeof(target) - 1);
        if (length > 0 && inodes.count(std::string(target, static_cast<size_t>(length))) != 0) {
            found = true;
            break;
        }
    }
    closedir(descriptors);
    return found;
}

}  // namespace test
}  // namespace tavrin
