/*
 * Lists the addresses of the machine's network interfaces as text or as IpAddress objects.
 * GetAdapterNameToAddressStrings does the walking: it fetches the system's linked list, picks the
 * entries of the wanted type, turns each into a name and a text and frees the list. The other
 * retrieval methods build on it, either parsing the IP texts through the address factory or
 * keeping just the MAC texts. A failed fetch gives empty collections.
 */
#include "Network/Posix/PosixLocalAdapterAddressRetriever.h"

#include "Common/Logging/LoggingUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"

#include <ifaddrs.h>
#include <netdb.h>
#include <netinet/in.h>

#include <sstream>
#include <utility>

namespace tavrin {
namespace network {
namespace posix {
namespace {

// getnameinfo() gets this as its limit and fails, instead of writing past the end, when a text
// with its closing null does not fit.
constexpr size_t kHostBufferSize = 1025;

}  // namespace

PosixLocalAdapterAddressRetriever::PosixLocalAdapterAddressRetriever(
    const std::shared_ptr<const IIpAddressFactory>& ipAddressFactory,
    const std::shared_ptr<const IMacAddressFromSockAddr>& macAddressReader)
    : PosixLocalAdapterAddressRetriever(ipAddressFactory, macAddressReader, InterfaceAddressList()) {}

PosixLocalAdapterAddressRetriever::PosixLocalAdapterAddressRetriever(
    const std::shared_ptr<const IIpAddressFactory>& ipAddressFactory,
    const std::shared_ptr<const IMacAddressFromSockAddr>& macAddressReader, InterfaceAddressList interfaceAddressList)
    : ipAddressFactory_(ipAddressFactory),
      macAddressReader_(macAddressReader),
      interfaceAddressList_(std::move(interfaceAddressList)) {}

std::vector<std::pair<std::string, std::string>> PosixLocalAdapterAddressRetriever::GetAdapterNameToAddressStrings(
    AddressType type) const {
    std::vector<std::pair<std::string, std::string>> result;
    ifaddrs* interfaces = nullptr;
    if (interfaceAddressList_.get(&interfaces) == -1) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to get address");
        return result;
    }
    // Set up only after a successful fetch, since a failed one leaves no list to free. The names
    // and texts stored in result are std::string copies, so they outlive the list.
    const system::ScopeExit release([this, interfaces] { interfaceAddressList_.release(interfaces); });

    for (const ifaddrs* entry = interfaces; entry != nullptr; entry = entry->ifa_next) {
        // getifaddrs() may list an interface that has no address, with a null pointer here.
        if (entry->ifa_addr == nullptr) {
            continue;
        }
        const sockaddr& address = *entry->ifa_addr;
        switch (type) {
            case AddressType::kMac: {
                if (!macAddressReader_->IsMacAddress(address)) {
                    continue;
                }
                const unsigned char* bytes = nullptr;
                const size_t length = macAddressReader_->RetrieveMacAddress(address, &bytes);
                if (length == 0) {
                    continue;
                }
                std::ostringstream text;
                logging::LoggingUtilities::HexByteBufferToStream(&text, bytes, length, "", ":");
                result.emplace_back(entry->ifa_name, text.str());
                break;
            }
            case AddressType::kIp: {
                if (address.sa_family != AF_INET && address.sa_family != AF_INET6) {
                    continue;
                }
                // The length has to match the family: getnameinfo() rejects an IPv6 address given
                // with the shorter IPv4 length.
                const socklen_t length = address.sa_family == AF_INET ? sizeof(sockaddr_in) : sizeof(sockaddr_in6);
                char host[kHostBufferSize];
                // NI_NUMERICHOST asks for the numeric form, so no DNS query is made for a name. A
                // link-local IPv6 address can come out with its scope, as in fe80::1%eth0.
                const int error = getnameinfo(&address, length, host, sizeof(host), nullptr, 0, NI_NUMERICHOST);
                if (error != 0) {
                    TAVRIN_DEBUG_ASSERT(false, "getnameinfo() failed: [" << gai_strerror(error) << "]");
                    continue;
                }
                result.emplace_back(entry->ifa_name, host);
                break;
            }
        }
    }
    return result;
}

std::vector<std::shared_ptr<IpAddress>> PosixLocalAdapterAddressRetriever::RetrieveAddresses() const {
    const auto texts = GetAdapterNameToAddressStrings(AddressType::kIp);
    std::vector<std::shared_ptr<IpAddress>> addresses;
    addresses.reserve(texts.size());
    for (const auto& [name, text] : texts) {
        std::shared_ptr<IpAddress> address;
        // The first text the factory turns down ends the loop: with three texts and the second
        // refused, the result holds one address.
        if (!ipAddressFactory_->TryCreateIpAddress(text, &address)) {
            TAVRIN_DEBUG_ASSERT(false, "Creating an ip address from [" << text << "] failed");
            break;
        }
        addresses.push_back(std::move(address));
    }
    return addresses;
}

// A multimap, because an interface with both an IPv4 and an IPv6 address appears once for each
// under the same name.
std::multimap<std::string, std::shared_ptr<IpAddress>>
PosixLocalAdapterAddressRetriever::RetrieveAdapterNameToAddressCollection() const {
    std::multimap<std::string, std::shared_ptr<IpAddress>> addresses;
    for (const auto& [name, text] : GetAdapterNameToAddressStrings(AddressType::kIp)) {
        std::shared_ptr<IpAddress> address;
        if (!ipAddressFactory_->TryCreateIpAddress(text, &address)) {
            TAVRIN_DEBUG_ASSERT(false, "Creating an ip address from [" << text << "] failed");
            break;
        }
        addresses.emplace(name, std::move(address));
    }
    return addresses;
}

std::vector<std::string> PosixLocalAdapterAddressRetriever::RetrieveMacAddresses() const {
    std::vector<std::string> macAddresses;
    // The pairs belong to a temporary that lives until the loop ends, so the texts can be moved
    // out instead of copied.
    for (auto& [name, text] : GetAdapterNameToAddressStrings(AddressType::kMac)) {
        macAddresses.push_back(std::move(text));
    }
    return macAddresses;
}

void PosixLocalAdapterAddressRetriever::Print(std::ostream* stream) const {
    *stream << "PosixLocalAdapterAddressRetriever[]";
}

}  // namespace posix
}  // namespace network
}  // namespace tavrin
