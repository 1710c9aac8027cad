/*
 * Prints the SDP type, the signaling state and the error values of a peer connection as text for
 * streams. The two state-like enumerations get the lower-case words WebRTC uses, while the error
 * type gets its enumerator name. A number outside an enumeration is still printed, through one
 * shared helper, so that logging odd input does not fail.
 */
#include "Webrtc/PeerConnectionError.h"
#include "Webrtc/PeerConnectionErrorType.h"
#include "Webrtc/RtcSdpType.h"
#include "Webrtc/RtcSignalingStateType.h"

namespace tavrin {
namespace webrtc {

namespace {

// Gives the fallback text with the numeric value. An RtcSdpType holding 7 prints as "[Unknown
// tavrin::webrtc::RtcSdpType=7]". The cast is needed because a scoped enumeration has no implicit
// conversion to a number.
template <typename T>
std::ostream& PrintUnknown(std::ostream& stream, const char* typeName, T value) {
    return stream << "[Unknown " << typeName << "=" << static_cast<uint64_t>(value) << "]";
}

}  // namespace

std::ostream& operator<<(std::ostream& stream, RtcSdpType type) {
    // There is no default label, which lets compilers that check enumeration switches warn when an
    // enumerator is added without a text. Values outside the enumeration fall out of the switch to
    // the line after it.
    switch (type) {
        case RtcSdpType::kOffer:
            return stream << "offer";
        case RtcSdpType::kPranswer:
            return stream << "pranswer";
        case RtcSdpType::kAnswer:
            return stream << "answer";
    }
    return PrintUnknown(stream, "tavrin::webrtc::RtcSdpType", type);
}

std::ostream& operator<<(std::ostream& stream, RtcSignalingStateType state) {
    // The words match the RTCSignalingState strings of the WebRTC API, so they differ from the
    // enumerator names: kHaveLocalOffer prints as "have-local-offer".
    switch (state) {
        case RtcSignalingStateType::kStable:
            return stream << "stable";
        case RtcSignalingStateType::kHaveLocalOffer:
            return stream << "have-local-offer";
        case RtcSignalingStateType::kHaveRemoteOffer:
            return stream << "have-remote-offer";
        case RtcSignalingStateType::kHaveLocalPranswer:
            return stream << "have-local-pranswer";
        case RtcSignalingStateType::kHaveRemotePranswer:
            return stream << "have-remote-pranswer";
        case RtcSignalingStateType::kClosed:
            return stream << "closed";
    }
    return PrintUnknown(stream, "tavrin::webrtc::RtcSignalingStateType", state);
}

std::ostream& operator<<(std::ostream& stream, PeerConnectionErrorType type) {
// Makes the case label and the text from one name, so the two cannot drift apart. The text keeps
// the leading k: kNotFoundError prints as "kNotFoundError". The macro ends in its own semicolon,
// so the uses below carry none.
#define TAVRIN_PEER_CONNECTION_ERROR_CASE(name) \
    case PeerConnectionErrorType::name:         \
        return stream << #name;
    switch (type) {
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kHierarchyRequestError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kWrongDocumentError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kInvalidCharacterError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kNoModificationAllowedError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kNotFoundError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kNotSupportedError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kInUseAttributeError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kInvalidStateError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kSyntaxError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kInvalidModificationError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kNamespaceError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kSecurityError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kNetworkError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kAbortError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kURLMismatchError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kQuotaExceededError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kTimeoutError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kInvalidNodeTypeError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kDataCloneError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kEncodingError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kNotReadableError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kUnknownError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kConstraintError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kDataError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kTransactionInactiveError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kReadOnlyError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kVersionError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kOperationError)
        TAVRIN_PEER_CONNECTION_ERROR_CASE(kNotAllowedError)
    }
#undef TAVRIN_PEER_CONNECTION_ERROR_CASE
    // Reached only for a value that matches none of the cases above, as each of them returns.
    return PrintUnknown(stream, "tavrin::webrtc::PeerConnectionErrorType", type);
}

// Puts name, message and type on one line. The values are written as they are, without quoting or
// escaping.
std::ostream& operator<<(std::ostream& stream, const PeerConnectionError& error) {
    return stream << "PeerConnectionError[name=" << error.name << ", message = " << error.message
                  << ", errorType= " << error.errorType << "]";
}

}  // namespace webrtc
}  // namespace tavrin
