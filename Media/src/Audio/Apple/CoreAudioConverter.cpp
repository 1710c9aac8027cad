/*
 * Converts PCM buffers from one stream description to another with the platform's audio converter,
 * which is created when the session becomes Active and disposed of when it is Deactivating.
 * TryConvert puts each input into one of two slots and lets the platform pull from them through
 * ConverterInputProc, so a remainder from one call is used up first in the next. The mutex keeps a
 * teardown from disposing of the converter during a conversion.
 */
#include "Audio/Apple/CoreAudioConverter.h"

#include "Platform/AudioToolbox/AudioUnitServices.h"

#include "Common/Memory/Buffer.h"
#include "Common/Memory/BufferFactory.h"
#include "Common/Memory/BufferUtilities.h"
#include "Common/Memory/IBuffer.h"
#include "Common/System/Checks.h"
#include "Common/System/ScopeExit.h"
#include "Media/Audio/Apple/IAudioSession.h"

#include <cmath>
#include <vector>

namespace tavrin {
namespace media {
namespace audio {
namespace apple {

using namespace platform::audiotoolbox;

// Unread bytes of the slot: 1000 held and 400 consumed leave 600, and a slot without data has 0.
// The check matters because the subtraction is unsigned and would wrap to a huge count.
uint64_t CoreAudioConverter::ConverterData::GetNumberOfBytesAvailable() const {
    if (!data) {
        return 0;
    }
    TAVRIN_CHECK(consumed <= data->GetLength(), "Internal programming error: Data has size ["
                                                    << data->GetLength() << "] bytes, but indicates [" << consumed
                                                    << "]");
    return data->GetLength() - consumed;
}

// Initialize is a separate step because shared_from_this works only once a shared_ptr owns the
// object, which is not yet so inside the constructor.
std::shared_ptr<CoreAudioConverter> CoreAudioConverter::CreateCoreAudioConverter(
    const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
    const std::shared_ptr<IAudioSession>& audioSession, const AudioStreamBasicDescription& input,
    const AudioStreamBasicDescription& output) {
    std::shared_ptr<CoreAudioConverter> converter(new CoreAudioConverter(bufferFactory, audioSession, input, output));
    converter->Initialize();
    return converter;
}

CoreAudioConverter::CoreAudioConverter(const std::shared_ptr<const memory::BufferFactory>& bufferFactory,
                                       const std::shared_ptr<IAudioSession>& audioSession,
                                       const AudioStreamBasicDescription& input,
                                       const AudioStreamBasicDescription& output)
    : bufferFactory_(bufferFactory),
      audioSession_(audioSession),
      resampling_(input.mSampleRate != output.mSampleRate),
      rateRatio_(output.mSampleRate / input.mSampleRate),
      outputDescription_(output),
      inputDescription_(input) {}

CoreAudioConverter::~CoreAudioConverter() {
    EnsureTeardown();
}

// The subscription holds only a weak reference, so it does not keep the converter alive; lock()
// does so for the length of one callback. A state delivered while Subscribe still runs finds
// initializing_ set, and ScopeExit clears the flag even when that callback throws.
void CoreAudioConverter::Initialize() {
    const std::weak_ptr<CoreAudioConverter> weak = shared_from_this();
    initializing_ = true;
    const system::ScopeExit initialized([this] { initializing_ = false; });
    sessionSubscription_ = audioSession_->Subscribe(observable::Subscriber<AudioSessionState, MediaStatus>(
        [weak](const AudioSessionState& state) {
            if (const auto converter = weak.lock()) {
                converter->OnAudioSessionStateChange(state);
            }
        },
        [] {},
        [](const MediaStatus& error) { TAVRIN_DEBUG_ASSERT(false, "Ignorning observable error [" << error << "]"); }));
}

void CoreAudioConverter::OnAudioSessionStateChange(const AudioSessionState& state) {
    if (state == AudioSessionState::Active) {
        // A set-up that throws gives its claim back, so the next Active state tries again. Raised
        // to the creator; reported, not raised into the session, on later changes.
        try {
            setupStartStop_.GuardedStartAndWait([this] { EnsureSetup(); });
        } catch (const std::exception& failure) {
            if (initializing_) {
                throw;
            }
            TAVRIN_DEBUG_ASSERT(false, failure.what());
        }
    } else if (state == AudioSessionState::Deactivating) {
        EnsureTeardown();
    }
}

bool CoreAudioConverter::IsSetUp() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return converter_ != nullptr;
}

// Runs inside the guarded start above. Failing to create the converter raises, while a refused
// quality or priming setting is only asserted on. Both settings concern sample rate conversion
// alone, so equal rates return early.
void CoreAudioConverter::EnsureSetup() {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string error;
    const OSStatus created = AudioConverterNew(&inputDescription_, &outputDescription_, &converter_);
    TAVRIN_CHECK(CheckConverterResult(created, &error), "Unable to create audio converter: " << error);
    if (!resampling_) {
        return;
    }
    const uint32_t quality = kAudioConverterQuality_High;
    if (!CheckConverterResult(
            AudioConverterSetProperty(converter_, kAudioConverterSampleRateConverterQuality, sizeof(quality), &quality),
            &error)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to set sample rate conversion quality: " << error);
    }
    const uint32_t prime = kConverterPrimeMethod_None;
    if (!CheckConverterResult(AudioConverterSetProperty(converter_, kAudioConverterPrimeMethod, sizeof(prime), &prime),
                              &error)) {
        TAVRIN_DEBUG_ASSERT(false, "Unable to set prime method: " << error);
    }
}

// Taking mutex_ makes the disposal wait for a running TryConvert. Clearing the pointer makes later
// TryConvert calls return false until a new set-up succeeds.
void CoreAudioConverter::EnsureTeardown() {
    setupStartStop_.GuardedStopAndWait([this] {
        std::lock_guard<std::mutex> lock(mutex_);
        if (converter_ != nullptr) {
            AudioConverterDispose(converter_);
            converter_ = nullptr;
        }
    });
}

uint64_t CoreAudioConverter::BytesAvailable() const {
    return slots_[0].GetNumberOfBytesAvailable() + slots_[1].GetNumberOfBytesAvailable();
}

// False means that no converter exists; the input is then not kept and *output is untouched. A
// true result may still leave some audio in the slots for the next call.
bool CoreAudioConverter::TryConvert(const std::shared_ptr<const memory::IBuffer>& input, bool reset,
                                    std::shared_ptr<const memory::IBuffer>* output) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (converter_ == nullptr) {
        return false;
    }
    std::string error;
    // Drops both the converter's internal history and the bytes left in the slots. The two indices
    // must restart together: a reader on the other slot would find it empty and stop.
    if (reset) {
        if (!CheckConverterResult(AudioConverterReset(converter_), &error)) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to reset audio converter: " << error);
        }
        slots_ = {};
        writeIndex_ = 0;
        readIndex_ = 0;
    }
    // ConverterInputProc hands the platform a raw pointer, so the input must lie in one contiguous
    // piece, which the slot holds until it is refilled or reset. The write index then flips
    // between 0 and 1, so the next input goes to the other slot.
    slots_[writeIndex_] =
        ConverterData{memory::BufferUtilities::GetDirectPointerOrAllocateCopy(input, 0, input->GetSize()), 0};
    writeIndex_ ^= 1;
    std::vector<std::shared_ptr<const memory::IBuffer>> pieces;
    do {
        const uint64_t available = BytesAvailable();
        const uint64_t packetsIn =
            inputDescription_.mBytesPerPacket == 0 ? 0 : available / inputDescription_.mBytesPerPacket;
        // Room for what the pending input can yield, rounded down. From 48000 to 24000 Hz with 481
        // packets pending, 0.5 * 481 = 240.5 gives 240 packets, or 480 bytes at 2 bytes each.
        uint32_t packetsOut = static_cast<uint32_t>(std::floor(rateRatio_ * static_cast<double>(packetsIn)));
        const size_t size = static_cast<size_t>(packetsOut) * outputDescription_.mBytesPerPacket;
        const auto buffer =
            bufferFactory_->CreateBufferForOverwrite(size, bufferFactory_->CalculateBufferCapacity(size));
        const auto direct = buffer->GetDirectPointer(0, size);
        AudioBufferList list;
        list.mNumberBuffers = 1;
        list.mBuffers[0].mNumberChannels = outputDescription_.mChannelsPerFrame;
        list.mBuffers[0].mDataByteSize = static_cast<uint32_t>(size);
        list.mBuffers[0].mData = direct->GetPointer();
        inputFailure_ = nullptr;
        // packetsOut goes in as the room in the buffer and comes back as the packets really
        // written, which is why the buffer's size is set again afterwards.
        const OSStatus status = AudioConverterFillComplexBuffer(converter_, &CoreAudioConverter::ConverterInputProc,
                                                                this, &packetsOut, &list, nullptr);
        // Checked before the status, because the callback's exception carries the real cause and
        // the status only a generic parameter error.
        if (inputFailure_) {
            std::rethrow_exception(std::exchange(inputFailure_, nullptr));
        }
        if (!CheckConverterResult(status, &error)) {
            TAVRIN_DEBUG_ASSERT(false, "Unable to convert audio data: " << error);
        }
        buffer->SetSize(static_cast<size_t>(packetsOut) * outputDescription_.mBytesPerPacket);
        pieces.push_back(buffer);
        // A round that takes no input would only repeat itself.
        if (BytesAvailable() == available) {
            break;
        }
    } while (BytesAvailable() > kLeftoverBytes);
    *output = pieces.size() == 1 ? pieces.front() : bufferFactory_->CreateBuffer(std::move(pieces));
    return true;
}

// Called by the platform from within AudioConverterFillComplexBuffer, while TryConvert holds
// mutex_: it uses the slots without locking, and taking the mutex here would deadlock. Each call
// supplies data from one slot at most.
OSStatus CoreAudioConverter::ConverterInputProc(AudioConverterRef, uint32_t* packets, AudioBufferList* data,
                                                AudioStreamPacketDescription**, void* userData) {
    auto& self = *static_cast<CoreAudioConverter*>(userData);
    try {
        TAVRIN_CHECK(data->mNumberBuffers == 1,
                     "Audio converter not set up correctly. Expected one buffer to fill, received ["
                         << data->mNumberBuffers << "]");
        ConverterData& slot = self.slots_[self.readIndex_];
        // Asked for 512 packets of 4 bytes, that is 2048 bytes, with 1000 left in the slot, it
        // hands over 1000 bytes as 250 packets and moves on to the other slot.
        const uint64_t wanted = static_cast<uint64_t>(self.inputDescription_.mBytesPerPacket * *packets);
        const uint64_t n = std::min(slot.GetNumberOfBytesAvailable(), wanted);
        // No packets with noErr would mean the end of the stream; -1 says that input has run out
        // for now, so the converter can go on with the next call's data.
        if (n == 0) {
            data->mBuffers[0].mData = nullptr;
            data->mBuffers[0].mDataByteSize = 0;
            data->mBuffers[0].mNumberChannels = 0;
            *packets = 0;
            return -1;
        }
        data->mBuffers[0].mData = slot.data->GetPointer() + slot.consumed;
        data->mBuffers[0].mDataByteSize = static_cast<uint32_t>(n);
        data->mBuffers[0].mNumberChannels = self.inputDescription_.mChannelsPerFrame;
        slot.consumed += n;
        *packets = self.inputDescription_.mBytesPerPacket == 0
                       ? 0
                       : static_cast<uint32_t>(n / self.inputDescription_.mBytesPerPacket);
        if (slot.GetNumberOfBytesAvailable() == 0) {
            self.readIndex_ ^= 1;
        }
        return noErr;
    } catch (...) {
        // Exceptions do not cross the platform's call: the caller raises it again.
        self.inputFailure_ = std::current_exception();
        *packets = 0;
        return kAudio_ParamError;
    }
}

// Fills *error only on failure. The value -1 passes as success because it is ConverterInputProc's
// own sign that no input is left.
bool CoreAudioConverter::CheckConverterResult(OSStatus status, std::string* error) {
    if (status == noErr || status == -1) {
        return true;
    }
    switch (status) {
        case 560558962:
            *error = "kAudioConverterErr_InputSampleRateOutOfRange";
            break;
        case 560952178:
            *error = "kAudioConverterErr_OutputSampleRateOutOfRange";
            break;
        case 561015652:
            *error = "kAudioConverterErr_RequiresPacketDescriptionsError";
            break;
        case 561211770:
            *error = "kAudioConverterErr_BadPropertySizeError";
            break;
        case 1718449215:
            *error = "kAudioConverterErr_FormatNotSupported";
            break;
        case 1768846202:
            *error = "kAudioConverterErr_InvalidInputSize";
            break;
        case 1869627199:
            *error = "kAudioConverterErr_OperationNotSupported";
            break;
        case 1869902714:
            *error = "kAudioConverterErr_InvalidOutputSize";
            break;
        case 1886547824:
            *error = "kAudioConverterErr_PropertyNotSupported";
            break;
        case 2003329396:
            *error = "kAudioConverterErr_UnspecifiedError";
            break;
        default:
            *error = "Unknown converter error: " + std::to_string(status);
    }
    return false;
}

}  // namespace apple
}  // namespace audio
}  // namespace media
}  // namespace tavrin
