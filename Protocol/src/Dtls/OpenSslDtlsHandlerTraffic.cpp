// The engine's traffic: datagrams into the read BIO, flights out of the write BIO, the handshake
// step, application records, and the SRTP profile queries and keying-material export.
#include "Dtls/OpenSslDtlsHandler.h"

#include "Common/Memory/BufferUtilities.h"
#include "Common/System/Checks.h"
#include "Common/System/InputDropCounter.h"
#include "Dtls/DtlsDatagramRecords.h"

#include <openssl/crypto.h>
#include <openssl/srtp.h>
#include <openssl/ssl.h>

#include <cstring>

namespace tavrin {
namespace protocol {
namespace dtls {
namespace {

// One counter for the whole process, shared by all handlers and not kept per connection.
system::InputDropCounter handshakeErrorDrops("dtls-handshake-error");

bool IsEmpty(const memory::Buffer2& buffer) {
    return buffer.GetTotalSize() == 0;
}

}  // namespace

// Moves what the library has queued in the write BIO into *output; handshake flights and alerts
// leave the engine this way. Nothing pending is a success with an empty buffer. On false *output
// is assigned too, but its contents mean nothing.
bool OpenSslDtlsHandler::Read(memory::Buffer2* output) {
    const int pending = static_cast<int>(BIO_ctrl_pending(connection_.writeBio));
    const size_t size = pending > 0 ? static_cast<size_t>(pending) : 0;
    memory::Buffer2 buffer = bufferFactory_->CreateBuffer2(size, bufferFactory_->CalculateBufferCapacity(size));
    if (pending < 1) {
        *output = std::move(buffer);
        return true;
    }
    const size_t capacity = buffer.GetFragment(0).capacity;
    // The size is raised to the full capacity so that BIO_read may fill it, then cut back to the
    // bytes really read. With 700 bytes pending and a capacity of 1024, the size goes to 1024 and
    // ends at 700.
    buffer.SetSize(capacity);
    int result = -1;
    int attempts = 0;
    // Repeats only while the BIO calls the failure temporary, and at most kMaximumBioAttempts
    // times. The attempts counter serves the message below and doesn't steer the loop.
    for (int read = 0; read < kMaximumBioAttempts; ++read) {
        result = BIO_read(connection_.writeBio, buffer.GetFragment(0).GetBytes(), static_cast<int>(capacity));
        if (result >= 0 || BIO_should_retry(connection_.writeBio) == 0) {
            break;
        }
        ++attempts;
    }
    if (result <= 0) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to read up to [" << capacity << "] bytes of data from bio ["
                                                            << connection_.name << "] after [" << attempts
                                                            << "] attempts.");
    } else if (result != pending) {
        TAVRIN_DEBUG_ASSERT(false, "Read [" << result << "] bytes from bio [" << connection_.name << "] but ["
                                            << pending << "] bytes were pending.");
    }
    if (result < 0) {
        *output = std::move(buffer);
        return false;
    }
    buffer.SetSize(static_cast<size_t>(result));
    *output = std::move(buffer);
    return true;
}

// Hands one handshake datagram to the library by way of the read BIO. It doesn't process anything
// yet: that happens in the SSL_do_handshake call that follows in TryHandleHandshakeTraffic.
bool OpenSslDtlsHandler::TryWriteToReadBio(const memory::Buffer2View<const uint8_t*>& input) {
    const size_t size = input.GetSize();
    // An empty datagram counts as written. Without this return, a write result of 0 would be taken
    // for a failure below.
    if (size == 0) {
        return true;
    }
    // The library takes a datagram as one run of bytes: a datagram in several fragments is copied.
    memory::Buffer2 copy;
    // Points either into the caller's input or into the copy. The copy is declared outside the
    // branch because it has to live until the write loop is done.
    const uint8_t* bytes = nullptr;
    if (input.IsContiguous()) {
        bytes = input.GetFragmentIterator().GetFragmentInfo().data;
    } else {
        copy = bufferFactory_->CreateBuffer2ForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
        uint8_t* cursor = copy.GetFragment(0).GetBytes();
        // The cursor advances by the length of the piece just copied: pieces of 13 and 100 bytes
        // land at offsets 0 and 13 and form one run of 113 bytes.
        memory::BufferUtilities::ForEachPiece(input, [&cursor](const uint8_t* data, size_t length) {
            std::memcpy(cursor, data, length);
            cursor += length;
        });
        bytes = copy.GetFragment(0).GetBytes();
    }
    int result = -1;
    int attempts = 0;
    for (int write = 0; write < kMaximumBioAttempts; ++write) {
        result = BIO_write(connection_.readBio, bytes, static_cast<int>(size));
        if (result >= 0 || BIO_should_retry(connection_.readBio) == 0) {
            break;
        }
        ++attempts;
    }
    if (result <= 0) {
        TAVRIN_DEBUG_ASSERT(false, "Failed to write [" << size << "] bytes of expected [" << size << "] data to bio ["
                                                       << connection_.name << "] after [" << attempts << "] attempts.");
        return false;
    }
    return true;
}

// Marks the engine as failed, after which TryHandleHandshakeTraffic refuses further datagrams, and
// fetches the alert the library may have queued. If that read fails, *output stays as it was.
void OpenSslDtlsHandler::TakeFailure(const std::string& reason, memory::Buffer2* output) {
    hasFailed_ = true;
    // A refusal of the peer is the more precise cause, so its reason replaces the library's
    // general text. An unset verdict or a positive one leaves the passed reason in place.
    failureReason_ = peerVerdict_ && !*peerVerdict_ ? peerRefusalReason_ : reason;
    memory::Buffer2 alert;
    if (Read(&alert)) {
        *output = std::move(alert);
    }
}

// Takes one datagram through the handshake and puts the answer into *output. True with an empty
// *output means there is nothing to send. False can still come with bytes for the peer: after a
// failed handshake step they are the alert, so callers shouldn't drop *output unseen.
bool OpenSslDtlsHandler::TryHandleHandshakeTraffic(const memory::Buffer2View<const uint8_t*>& input,
                                                   memory::Buffer2* output) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryHandleHandshakeTraffic");
    if (!IsInitialized()) {
        TAVRIN_DEBUG_ASSERT(false, "Connection needs to be initialized");
        return false;
    }
    // Returns before *output is touched, so the alert is handed out once, by the call that failed.
    if (hasFailed_) {
        return false;
    }
    if (IsHandshakeComplete()) {
        // Only the side whose flight ended the handshake answers the peer's repeated last flight; the
        // other side's last flight was answered already, and nothing else calls for an answer.
        *output = memory::Buffer2();
        if (sentFinalFlight_ && lastSentBuffer_ && DtlsDatagramRecords::CarriesHandshake(input)) {
            *output = lastSentBuffer_->CreateShallowCopy();
        }
        return true;
    }
    // Only a byte-for-byte repeat of the latest datagram is answered here, without involving the
    // library. One that differs anywhere, for example in a record's sequence number, goes on to
    // SSL_do_handshake. The sizes are compared first because the byte comparison runs over the
    // input's length.
    if (lastSentBuffer_ && lastReceivedBuffer_ && input.GetSize() == lastReceivedBuffer_->GetTotalSize() &&
        memory::BufferUtilities::CompareBuffer2View(input, memory::Buffer2View<const uint8_t*>(*lastReceivedBuffer_),
                                                    input.GetSize()) == 0) {
        // The peer repeated its last flight: ours was lost.
        *output = lastSentBuffer_->CreateShallowCopy();
        return true;
    }
    // Recorded before the datagram is processed, replacing the one before it, so a repeat is
    // always measured against the latest datagram.
    lastReceivedBuffer_.emplace(input);
    if (!TryWriteToReadBio(input)) {
        TAVRIN_DEBUG_ASSERT(false, "HandleHandshakeTraffic has failed.");
        return false;
    }
    const int rc = SSL_do_handshake(connection_.ssl);
    // Has to follow the handshake call directly on the same thread, because SSL_get_error also
    // looks at the thread's error queue. SSL_ERROR_WANT_READ is the normal result in
    // mid-handshake: the library waits for the peer's next datagram.
    const int error = SSL_get_error(connection_.ssl, rc);
    if (rc != 1 && error != SSL_ERROR_WANT_READ) {
        const std::string errorText = GenerateErrorString(connection_.ssl, rc);
        TAVRIN_DROP_INPUT(handshakeErrorDrops)
            << "Err [" << error << "] and handshake done [" << (IsHandshakeComplete() ? 1 : 0)
            << "] SSL_do_handshake should return \"SSL_ERROR_WANT_READ\", but instead "
               "it returned: "
            << errorText;
        // The library cannot go on after this: what it wrote is the alert for the peer.
        TakeFailure("The handshake failed: " + errorText, output);
        return false;
    }
    if (!Read(output)) {
        TAVRIN_DEBUG_ASSERT(false, "Read failed.");
        return false;
    }
    // An empty result leaves the remembered flight alone. If datagram A produced flight F and
    // datagram B produced nothing, a repeat of B is answered with F.
    if (!IsEmpty(*output)) {
        lastSentBuffer_.emplace(output->CreateShallowCopy());
        // True when the handshake was complete right after this flight was written. In a full DTLS
        // 1.2 handshake that is the server; the client completes on the server's last flight with
        // nothing left to send, so its flag stays false.
        sentFinalFlight_ = IsHandshakeComplete();
    }
    return true;
}

// Decrypts application data once the handshake is complete. *output is assigned only on success,
// and a read result of 0 also counts as success, with an empty buffer.
bool OpenSslDtlsHandler::TryHandleDataTraffic(const memory::Buffer2View<const uint8_t*>& input,
                                              memory::Buffer2* output) {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "TryHandleDataTraffic");
    if (!IsInitialized()) {
        TAVRIN_DEBUG_ASSERT(false, "Connection needs to be initialized");
        return false;
    }
    if (!IsHandshakeComplete()) {
        TAVRIN_DEBUG_ASSERT(false, "TryHandleDataTraffic shouldn't be called if handshake hasn't been finished");
        return false;
    }
    bool writeFailed = false;
    memory::BufferUtilities::ForEachPiece(input, [this, &writeFailed](const uint8_t* data, size_t length) {
        if (BIO_write(connection_.readBio, data, static_cast<int>(length)) < 1) {
            writeFailed = true;
        }
    });
    memory::Buffer2 received =
        bufferFactory_->CreateBuffer2(kDataReadSize, bufferFactory_->CalculateBufferCapacity(kDataReadSize));
    if (writeFailed) {
        return false;
    }
    if (!IsHandshakeComplete()) {
        TAVRIN_DEBUG_ASSERT(false, "Handshake status changed after writing data");
        return false;
    }
    // The buffer may be larger than kDataReadSize, and SSL_read is offered all of it. The size is
    // then reduced to the bytes it returned.
    const size_t capacity = received.GetFragment(0).capacity;
    received.SetSize(capacity);
    const int result = SSL_read(connection_.ssl, received.GetFragment(0).GetBytes(), static_cast<int>(capacity));
    if (result < 0) {
        return false;
    }
    received.SetSize(static_cast<size_t>(result));
    *output = std::move(received);
    return true;
}

// Without a connection the answer is false and not an error, so it can be asked before
// initialization.
bool OpenSslDtlsHandler::IsHandshakeComplete() const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "IsHandshakeComplete");
    return connection_.ssl != nullptr && SSL_is_init_finished(connection_.ssl) == 1;
}

// Lists the profiles configured on the connection, not the one agreed with the peer;
// GetSelectedSrtpProfile gives that. The list is empty when there is no connection or no profile
// is set.
std::vector<std::string> OpenSslDtlsHandler::GetSrtpProfiles() const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "GetSrtpProfiles");
    std::vector<std::string> names;
    if (connection_.ssl == nullptr) {
        return names;
    }
    // The stack still belongs to the library and must not be freed here. The names are copied into
    // strings, so the result stays valid after the connection is gone.
    STACK_OF(SRTP_PROTECTION_PROFILE)* profiles = SSL_get_srtp_profiles(connection_.ssl);
    const int count = profiles == nullptr ? 0 : sk_SRTP_PROTECTION_PROFILE_num(profiles);
    for (int index = 0; index < count; ++index) {
        names.emplace_back(sk_SRTP_PROTECTION_PROFILE_value(profiles, index)->name);
    }
    return names;
}

// An empty string stands for both no connection and no agreed profile.
std::string OpenSslDtlsHandler::GetSelectedSrtpProfile() const {
    TAVRIN_ASSERT_SAME_THREAD_FOR(threadAsserter_, "GetSelectedSrtpProfile");
    const SRTP_PROTECTION_PROFILE* profile =
        connection_.ssl == nullptr ? nullptr : SSL_get_selected_srtp_profile(connection_.ssl);
    return profile == nullptr ? std::string() : std::string(profile->name);
}

// Fills the buffer at its present size, so the caller sets the length beforehand. For the AES-128
// counter mode profile that is two 16-byte keys and two 14-byte salts, 60 bytes in all.
bool OpenSslDtlsHandler::TryCalculateSrtpKeyingMaterial(memory::Buffer2* keyingMaterial) const {
    if (connection_.ssl == nullptr || SSL_is_init_finished(connection_.ssl) != 1) {
        // Before completion the exporter would answer from an unfinished key schedule.
        TAVRIN_DEBUG_ASSERT(false, "Keying material is only exported from a completed handshake");
        return false;
    }
    // The exporter writes through a single pointer. With several fragments the total size would
    // exceed the first one, and the write would run past its end.
    if (keyingMaterial->GetNumberOfFragments() != 1) {
        TAVRIN_DEBUG_ASSERT(false, "Keying material is exported into one fragment, not ["
                                       << keyingMaterial->GetNumberOfFragments() << "]");
        return false;
    }
    uint8_t* data = keyingMaterial->GetFragment(0).GetBytes();
    const size_t size = keyingMaterial->GetTotalSize();
    // The closing null, 0, 0 ask for an export without a context value. Both ends must use the
    // same label and the same choice here, or their keys won't match.
    const int rc = SSL_export_keying_material(connection_.ssl, data, size, kKeyingMaterialLabel,
                                              std::strlen(kKeyingMaterialLabel), nullptr, 0, 0);
    if (rc != 1) {
        // Wipes whatever the failed export may have left, so no part of a key stays in the
        // caller's buffer. OPENSSL_cleanse is used because a compiler may drop a plain memset.
        OPENSSL_cleanse(data, size);
        HandleError(connection_.ssl, rc);
        return false;
    }
    return true;
}

}  // namespace dtls
}  // namespace protocol
}  // namespace tavrin
