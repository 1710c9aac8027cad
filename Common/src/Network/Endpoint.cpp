/*
 * Builds endpoints from the I/O library's UDP and TCP endpoints and renders them as text. The
 * constructor chosen fixes the protocol, and the names are put together by appending to one
 * reserved string instead of going through a stream.
 */
#include "Common/Network/Endpoint.h"

#include <charconv>
#include <sstream>

#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ip/udp.hpp>

namespace tavrin {
namespace network {
namespace {

void AppendProtocol(std::string* text, ProtocolType protocol) {
    switch (protocol) {
        case ProtocolType::kTcp:
            text->append("tcp");
            return;
        case ProtocolType::kUdp:
            text->append("udp");
            return;
    }
    // Reached only for a value that is neither TCP nor UDP, which is left to the stream operator.
    std::ostringstream stream;
    stream << protocol;
    text->append(stream.str());
}

void AppendPort(std::string* text, Port port) {
    char digits[8];
    // to_chars writes no terminating zero, so the length comes from result.ptr.
    const auto result = std::to_chars(digits, digits + sizeof(digits), port.GetValue());
    text->append(digits, result.ptr);
}

}  // namespace

Endpoint::Endpoint(const boost::asio::ip::udp::endpoint& endpoint)
    : address_(std::make_shared<IpAddress>(endpoint.address())),
      port_(endpoint.port()),
      protocol_(ProtocolType::kUdp) {}

Endpoint::Endpoint(const boost::asio::ip::tcp::endpoint& endpoint)
    : address_(std::make_shared<IpAddress>(endpoint.address())),
      port_(endpoint.port()),
      protocol_(ProtocolType::kTcp) {}

std::string Endpoint::GetName() const {
    std::string name;
    // The 14 covers two brackets, three protocol letters, a colon and the eight characters
    // AppendPort can write at most.
    name.reserve(address_->ToString().size() + 14);
    name.push_back('[');
    AppendProtocol(&name, protocol_);
    name.push_back(']');
    name.append(address_->ToString());
    name.push_back(':');
    AppendPort(&name, port_);
    return name;
}

std::string Endpoint::GetCompactName() const {
    std::string name;
    // The 6 covers the colon and a five-digit port such as 65535.
    name.reserve(address_->ToString().size() + 6);
    name.append(address_->ToString());
    name.push_back(':');
    AppendPort(&name, port_);
    return name;
}

void Endpoint::Print(std::ostream* stream) const {
    *stream << "Endpoint[address=" << *address_ << ", port=" << port_ << ", protocol=" << protocol_ << "]";
}

}  // namespace network
}  // namespace tavrin
