/*
 * Gives peer-connection failures numeric codes and declares how to print them.
 */
#pragma once

#include <cstdint>
#include <ostream>

namespace tavrin {
namespace webrtc {

// Error codes of peer-connection operations, in the manner of DOM exceptions.
enum class PeerConnectionErrorType : uint16_t {
    // Values up to 25 are the legacy DOMException codes, so gaps such as 6 and 15 to 17 are
    // intended.
    kHierarchyRequestError = 3,
    kWrongDocumentError = 4,
    kInvalidCharacterError = 5,
    kNoModificationAllowedError = 7,
    kNotFoundError = 8,
    kNotSupportedError = 9,
    kInUseAttributeError = 10,
    kInvalidStateError = 11,
    kSyntaxError = 12,
    kInvalidModificationError = 13,
    kNamespaceError = 14,
    kSecurityError = 18,
    kNetworkError = 19,
    kAbortError = 20,
    kURLMismatchError = 21,
    kQuotaExceededError = 22,
    kTimeoutError = 23,
    kInvalidNodeTypeError = 24,
    kDataCloneError = 25,
    // DOM assigns no legacy number to the names from here on; starting at 100 keeps them apart
    // from the values above.
    kEncodingError = 100,
    kNotReadableError = 101,
    kUnknownError = 102,
    kConstraintError = 103,
    kDataError = 104,
    kTransactionInactiveError = 105,
    kReadOnlyError = 106,
    kVersionError = 107,
    // Used when a PeerConnectionError is built without a type.
    kOperationError = 108,
    kNotAllowedError = 109,
};

// Writes the enumerator's name.
std::ostream& operator<<(std::ostream& stream, PeerConnectionErrorType type);

}  // namespace webrtc
}  // namespace tavrin
