// Reads an MPEG-TS stream from a TCP server and copies it to standard output, for a decoder that
// reads its standard input. Ends when the server closes the connection (exit 0), when no byte has
// come for the time-out, or on any error (exit 1).
//
//   MpegTsTcpStreamReaderExe --host <name or address> --port <1-65535> --timeout <milliseconds>

#include <netdb.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/types.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

struct Arguments {
    std::string host;
    std::string port;
    long timeoutMilliseconds = 60000;
};

bool Parse(int argc, char** argv, Arguments* arguments) {
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string name = argv[i];
        const std::string value = argv[i + 1];
        if (name == "--host") {
            arguments->host = value;
        } else if (name == "--port") {
            arguments->port = value;
        } else if (name == "--timeout") {
            char* end = nullptr;
            arguments->timeoutMilliseconds = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || arguments->timeoutMilliseconds <= 0) {
                return false;
            }
        } else {
            return false;
        }
    }
    return argc % 2 == 1 && !arguments->host.empty() && !arguments->port.empty();
}

// Waits for the descriptor within the time-out; false when it expires or fails.
bool Wait(int descriptor, short events, long timeoutMilliseconds) {
    pollfd entry{descriptor, events, 0};
    for (;;) {
        const int ready = ::poll(&entry, 1, static_cast<int>(timeoutMilliseconds));
        if (ready > 0) {
            return true;
        }
        if (ready == 0 || errno != EINTR) {
            return false;
        }
    }
}

int Connect(const Arguments& arguments) {
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    const int error = ::getaddrinfo(arguments.host.c_str(), arguments.port.c_str(), &hints, &found);
    if (error != 0) {
        std::fprintf(stderr, "Cannot resolve [%s]: %s\n", arguments.host.c_str(), gai_strerror(error));
        return -1;
    }
    int descriptor = -1;
    for (addrinfo* address = found; address != nullptr && descriptor == -1; address = address->ai_next) {
        descriptor = ::socket(address->ai_family, address->ai_socktype | SOCK_CLOEXEC, address->ai_protocol);
        if (descriptor != -1 && ::connect(descriptor, address->ai_addr, address->ai_addrlen) != 0) {
            ::close(descriptor);
            descriptor = -1;
        }
    }
    ::freeaddrinfo(found);
    if (descriptor == -1) {
        std::fprintf(stderr, "Cannot connect to [%s]:%s\n", arguments.host.c_str(), arguments.port.c_str());
    }
    return descriptor;
}

}  // namespace

int main(int argc, char** argv) {
    Arguments arguments;
    if (!Parse(argc, argv, &arguments)) {
        std::fprintf(stderr, "usage: %s --host <host> --port <port> --timeout <milliseconds>\n", argv[0]);
        return 1;
    }
    // A decoder that has gone makes the write fail instead of ending the program silently.
    ::signal(SIGPIPE, SIG_IGN);
    const int socket = Connect(arguments);
    if (socket == -1) {
        return 1;
    }
    char buffer[64 * 1024];
    for (;;) {
        if (!Wait(socket, POLLIN, arguments.timeoutMilliseconds)) {
            std::fprintf(stderr, "No data for %ld ms\n", arguments.timeoutMilliseconds);
            return 1;
        }
        const ssize_t count = ::read(socket, buffer, sizeof(buffer));
        if (count == 0) {
            return 0;
        }
        if (count < 0) {
            if (errno == EINTR) {
                continue;
            }
            std::fprintf(stderr, "Read failed: %s\n", std::strerror(errno));
            return 1;
        }
        for (ssize_t written = 0; written < count;) {
            const ssize_t step = ::write(STDOUT_FILENO, buffer + written, static_cast<size_t>(count - written));
            if (step < 0 && errno == EINTR) {
                continue;
            }
            if (step <= 0) {
                return 1;
            }
            written += step;
        }
    }
}
