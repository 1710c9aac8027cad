// The loss the backend puts on its download legs: shares and chains as set, the same losses for the
// same seed, settings changed while packets flow, and the program's commands that steer it.
#include "DownloadLoss.h"

#include "Common/Memory/Buffer2.h"
#include "Common/Network/IDispatchablePacket.h"
#include "CommonTest/ExternalProcess.h"
#include "CommonTest/FragmentedBytes.h"
#include "CommonTest/ScratchDirectory.h"
#include "CommonTest/WaitUntil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace tavrin {
namespace testbackend {
namespace {

using tavrin::test::ExternalProcess;

// An RTP packet as a leg sends it: the header in the clear, in fragments of `split` bytes at first.
class RtpPacket final : public network::IDispatchablePacket {
public:
    RtpPacket(uint32_t ssrc, uint16_t sequenceNumber, size_t split = 12) {
        const std::vector<uint8_t> bytes{0x80,
                                         0x60,
                                         static_cast<uint8_t>(sequenceNumber >> 8),
                                         static_cast<uint8_t>(sequenceNumber),
                                         0,
                                         0,
                                         0,
                                         1,
                                         static_cast<uint8_t>(ssrc >> 24),
                                         static_cast<uint8_t>(ssrc >> 16),
                                         static_cast<uint8_t>(ssrc >> 8),
                                         static_cast<uint8_t>(ssrc),
                                         0xAA,
                                         0xBB};
        buffer_ = tavrin::crypto::test::MakeFragmented(
            {std::vector<uint8_t>(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(split)),
             std::vector<uint8_t>(bytes.begin() + static_cast<std::ptrdiff_t>(split), bytes.end())});
    }
    const memory::Buffer2& GetFirstBuffer() const override { return buffer_; }
    uint64_t GetTotalSize() const override { return buffer_.GetTotalSize(); }
    uint64_t GetSequenceNumber() const override { return 0; }
    environment::ITimeProvider::SteadyClockTimePoint GetLocalTimeStamp() const override { return {}; }
    void Dispatch() override {}

private:
    memory::Buffer2 buffer_;
};

// Whether each of `count` packets went.
std::vector<bool> Offer(DownloadLoss* loss, size_t count) {
    std::vector<bool> sent;
    for (size_t index = 0; index < count; ++index) {
        std::chrono::microseconds delay(0);
        sent.push_back(loss->ShouldDispatchPacket(nullptr, &delay));
        EXPECT_EQ(delay.count(), 0) << "losses hold nothing back";
    }
    return sent;
}

// The lengths of the runs of dropped packets.
std::vector<size_t> DropRuns(const std::vector<bool>& sent) {
    std::vector<size_t> runs;
    size_t run = 0;
    for (const bool went : sent) {
        if (!went) {
            ++run;
        } else if (run > 0) {
            runs.push_back(run);
            run = 0;
        }
    }
    if (run > 0) {
        runs.push_back(run);
    }
    return runs;
}

TEST(DownloadLossTest, DropsTheShareSetInChainsOfTheLengthSet) {
    constexpr size_t kPackets = 20000;
    struct Case {
        float rate;
        uint32_t packetsAtATime;
        double lowestShare;
        double highestShare;
    };
    // Chains of one are independent draws. A longer chain of n is followed by n packets that pass: the
    // share dropped is n r / (1 + (2 n - 1) r) for a rate r of starting one (0.145 for 0.02 and 10).
    const std::vector<Case> cases{
        {0.0f, 1, 0.0, 0.0},     {1.0f, 1, 1.0, 1.0},     {0.05f, 1, 0.045, 0.055},
        {0.3f, 1, 0.285, 0.315}, {0.02f, 10, 0.12, 0.17}, {1.0f, 4, 0.5, 0.5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.rate) + " in chains of " + std::to_string(c.packetsAtATime));
        DownloadLoss loss;
        loss.Set({c.rate, c.packetsAtATime, 3});
        const auto sent = Offer(&loss, kPackets);
        const auto counts = loss.GetCounts();
        EXPECT_EQ(counts.dropped + counts.sent, kPackets);
        const double share = static_cast<double>(counts.dropped) / kPackets;
        EXPECT_GE(share, c.lowestShare);
        EXPECT_LE(share, c.highestShare);
        const auto runs = DropRuns(sent);
        // The last run may be cut short by the end of the packets.
        for (size_t index = 0; c.packetsAtATime > 1 && index + 1 < runs.size(); ++index) {
            ASSERT_EQ(runs[index], c.packetsAtATime) << "run " << index;
        }
    }
}

TEST(DownloadLossTest, TheSameSeedDropsTheSamePacketsAndAnotherSeedOthers) {
    const auto pattern = [](uint32_t seed) {
        DownloadLoss loss;
        loss.Set({0.1f, 2, seed});
        return Offer(&loss, 5000);
    };
    EXPECT_EQ(pattern(7), pattern(7));
    EXPECT_NE(pattern(7), pattern(8));
}

TEST(DownloadLossTest, SettingsChangeWhilePacketsFlowAndBadOnesChangeNothing) {
    DownloadLoss loss;
    EXPECT_EQ(DropRuns(Offer(&loss, 100)).size(), 0U) << "nothing is lost before the first settings";
    loss.Set({1.0f, 1, 1});
    EXPECT_EQ(DropRuns(Offer(&loss, 50)), (std::vector<size_t>{50}));
    EXPECT_THROW(loss.Set({1.5f, 1, 1}), std::invalid_argument);
    EXPECT_THROW(loss.Set({-0.1f, 1, 1}), std::invalid_argument);
    EXPECT_THROW(loss.Set({0.5f, 0, 1}), std::invalid_argument);
    EXPECT_EQ(DropRuns(Offer(&loss, 10)), (std::vector<size_t>{10})) << "the settings before stay";
    loss.Set({0.0f, 1, 1});
    EXPECT_EQ(DropRuns(Offer(&loss, 40)).size(), 0U);
    const auto counts = loss.GetCounts();
    EXPECT_EQ(counts.dropped, 60U);
    EXPECT_EQ(counts.sent, 140U);
}

// A packet dropped and later sent again, as a NACK's resend repeats its SSRC and sequence number, counts as
// recovered once; a packet of another stream or number does not.
TEST(DownloadLossTest, CountsTheDroppedPacketsThatAreSentAgain) {
    DownloadLoss loss;
    std::chrono::microseconds delay(0);
    const auto offer = [&](uint32_t ssrc, uint16_t sequenceNumber, size_t split = 12) {
        return loss.ShouldDispatchPacket(std::make_shared<RtpPacket>(ssrc, sequenceNumber, split), &delay);
    };
    loss.Set({1.0f, 1, 1});
    EXPECT_FALSE(offer(7, 100));
    EXPECT_FALSE(offer(7, 101, 3));  // the header across fragments
    EXPECT_FALSE(offer(8, 100));
    loss.Set({0.0f, 1, 1});
    EXPECT_TRUE(offer(7, 102));
    EXPECT_TRUE(offer(9, 100));
    EXPECT_EQ(loss.GetCounts().recovered, 0U);
    EXPECT_TRUE(offer(7, 100));
    EXPECT_TRUE(offer(7, 101, 5));
    EXPECT_TRUE(offer(7, 100));
    const auto counts = loss.GetCounts();
    EXPECT_EQ(counts.recovered, 2U) << "each loss recovered once";
    EXPECT_EQ(counts.dropped, 3U);
    EXPECT_EQ(counts.sent, 5U);
    EXPECT_TRUE(loss.ShouldDispatchPacket(nullptr, &delay)) << "a packet without a header is only counted";
}

// What went of each stream, by SSRC: the packets dropped are not counted, in packets or bytes (14 each here).
TEST(DownloadLossTest, CountsWhatWentOfEachStreamAndNothingDropped) {
    DownloadLoss loss;
    std::chrono::microseconds delay(0);
    const auto offer = [&](uint32_t ssrc, uint16_t sequenceNumber) {
        return loss.ShouldDispatchPacket(std::make_shared<RtpPacket>(ssrc, sequenceNumber), &delay);
    };
    EXPECT_EQ(loss.GetSent(7), nullptr) << "nothing went yet";
    EXPECT_TRUE(offer(7, 1));
    EXPECT_TRUE(offer(7, 2));
    loss.Set({1.0f, 1, 1});
    EXPECT_FALSE(offer(7, 3));
    EXPECT_FALSE(offer(8, 1));
    loss.Set({0.0f, 1, 1});
    EXPECT_TRUE(offer(7, 4));
    EXPECT_TRUE(offer(9, 1));
    const auto seven = loss.GetSent(7);
    ASSERT_NE(seven, nullptr);
    EXPECT_EQ(seven->GetPackets(), 3U);
    EXPECT_EQ(seven->GetBytes(), 3U * 14);
    EXPECT_EQ(loss.GetSent(8), nullptr) << "a stream whose every packet was dropped sent nothing";
    ASSERT_NE(loss.GetSent(9), nullptr);
    EXPECT_EQ(loss.GetSent(9)->GetPackets(), 1U);
}

// A dropped packet whose successor goes with in-band FEC for it counts as recovered by FEC, once, and then
// not as recovered by a resend; without FEC in the successor, or with the successor lost too, it does not.
TEST(DownloadLossTest, CountsTheDroppedPacketsThatTheNextPacketsFecCarries) {
    DownloadLoss loss;
    std::chrono::microseconds delay(0);
    const auto offer = [&](uint32_t ssrc, uint16_t sequenceNumber, bool drop) {
        loss.Set({drop ? 1.0f : 0.0f, 1, 1});
        return loss.ShouldDispatchPacket(std::make_shared<RtpPacket>(ssrc, sequenceNumber), &delay);
    };
    for (const uint16_t carrier : {uint16_t{11}, uint16_t{21}, uint16_t{22}, uint16_t{0}, uint16_t{41}}) {
        loss.NoteInBandFec(7, carrier);
    }
    loss.NoteInBandFec(8, 31);
    offer(7, 10, true);
    offer(7, 11, false);  // carries 10
    offer(7, 20, true);
    offer(7, 21, true);   // carries 20, but lost itself
    offer(7, 22, false);  // carries 21
    offer(7, 30, true);
    offer(8, 31, false);  // another stream's number 31
    offer(7, 65535, true);
    offer(7, 0, false);  // carries 65535, across the wrap
    offer(7, 40, true);
    offer(7, 41, false);  // carries 40
    offer(7, 41, false);  // a repeat recovers nothing more
    offer(7, 10, false);  // a late resend of a packet FEC recovered
    offer(7, 30, false);  // a resend
    const auto counts = loss.GetCounts();
    EXPECT_EQ(counts.recoveredByFec, 4U) << "10, 21, 65535 and 40";
    EXPECT_EQ(counts.recovered, 1U) << "30 alone";
    EXPECT_EQ(counts.dropped, 6U);
    EXPECT_EQ(counts.fecCarriers, 6U);
}

TEST(DownloadLossTest, ReadsTheProgramsSettings) {
    struct Case {
        std::string text;
        bool read;
        float rate;
        uint32_t packetsAtATime;
        uint32_t seed;
    };
    const std::vector<Case> cases{
        {"0.05 1 7", true, 0.05f, 1, 7},
        {"1 20 4294967295", true, 1.0f, 20, 4294967295U},
        {" 0   3 0 ", true, 0.0f, 3, 0},
        {"0.05 1", false, 0, 0, 0},
        {"0.05 1 7 8", false, 0, 0, 0},
        {"1.01 1 7", false, 0, 0, 0},
        {"-0.5 1 7", false, 0, 0, 0},
        {"0.5 0 7", false, 0, 0, 0},
        {"0.5 1 -1", false, 0, 0, 0},
        {"0.5 1 4294967296", false, 0, 0, 0},
        {"nan 1 7", false, 0, 0, 0},
        {"half 1 7", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("\"" + c.text + "\"");
        DownloadLoss::Settings settings{0.25f, 9, 9};
        std::string error;
        ASSERT_EQ(DownloadLoss::TryParse(c.text, &settings, &error), c.read);
        if (c.read) {
            EXPECT_FLOAT_EQ(settings.rate, c.rate);
            EXPECT_EQ(settings.packetsAtATime, c.packetsAtATime);
            EXPECT_EQ(settings.seed, c.seed);
        } else {
            EXPECT_FALSE(error.empty());
            EXPECT_FLOAT_EQ(settings.rate, 0.25f) << "untouched";
        }
    }
    EXPECT_EQ(DownloadLoss::Describe({0.05f, 1, 7}), "rate=0.05 packets_at_a_time=1 seed=7");
}

// The program answers each command on its output; without --download-loss it refuses the settings.
TEST(DownloadLossTest, TheProgramTakesTheLossFromItsInput) {
    const std::string commands = "DOWNLOAD_LOSS 0.05 1 7\nDOWNLOAD_LOSS 2 1 7\nDOWNLOAD_LOSS_COUNTS\nFEEDBACK\n";
    const auto lossy = ExternalProcess::Run({TAVRIN_TEST_BACKEND_PROGRAM, "--download-loss"}, commands);
    EXPECT_EQ(lossy.exitCode, 0) << lossy.output << lossy.errors;
    const auto& out = lossy.output;
    const auto set = out.find("DOWNLOAD_LOSS rate=0.05 packets_at_a_time=1 seed=7\n");
    const auto refused = out.find("DOWNLOAD_LOSS REFUSED ");
    const auto counts = out.find(
        "DOWNLOAD_LOSS_COUNTS dropped=0 sent=0 recovered=0 recovered_by_fec=0 fec_carriers=0 resend_delay_mean_us=0 "
        "resend_delay_max_us=0\n");
    const auto feedback = out.find("FEEDBACK_END\n");
    ASSERT_NE(set, std::string::npos) << out;
    ASSERT_NE(refused, std::string::npos) << out;
    ASSERT_NE(counts, std::string::npos) << out;
    ASSERT_NE(feedback, std::string::npos) << out;
    EXPECT_LT(set, refused);
    EXPECT_LT(refused, counts);
    EXPECT_LT(counts, feedback);

    const auto plain = ExternalProcess::Run({TAVRIN_TEST_BACKEND_PROGRAM}, "DOWNLOAD_LOSS 0.05 1 7\n");
    EXPECT_EQ(plain.exitCode, 0);
    EXPECT_NE(plain.output.find("DOWNLOAD_LOSS REFUSED the program was started without --download-loss"),
              std::string::npos)
        << plain.output;

    const auto unknown = ExternalProcess::Run({TAVRIN_TEST_BACKEND_PROGRAM, "--lose-everything"});
    EXPECT_EQ(unknown.exitCode, 2);
    EXPECT_NE(unknown.errors.find("unknown argument --lose-everything"), std::string::npos) << unknown.errors;
}

// The lines of the output that start with the prefix.
std::vector<std::string> Lines(const std::string& output, const std::string& prefix) {
    std::vector<std::string> found;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind(prefix, 0) == 0) {
            found.push_back(line);
        }
    }
    return found;
}

// The sum of the numbers after `key` in the lines.
int64_t Sum(const std::vector<std::string>& lines, const std::string& key) {
    int64_t sum = 0;
    for (const auto& line : lines) {
        const auto at = line.find(key);
        if (at != std::string::npos) {
            sum += std::stoll(line.substr(at + key.size()));
        }
    }
    return sum;
}

// python3-aiortc publishes through the program's legs to two aiortc subscribers while a tenth of the
// packets to the subscribers is lost: they ask for packets again, which the download legs count and send
// again, and still decode the source frames.
TEST(DownloadLossTest, TheProgramsDownloadLegsLosePacketsThatAiortcSubscribersAskForAgain) {
    ExternalProcess program({TAVRIN_TEST_BACKEND_PROGRAM, "--download-loss"});
    const auto value = [&](const std::string& key) {
        const auto lines = Lines(program.ReadOutput(), key + " ");
        return lines.empty() ? std::string() : lines.front().substr(key.size() + 1);
    };
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !value("APPLICATION").empty(); }, std::chrono::seconds(30)))
        << program.ReadOutput();
    program.WriteInput("DOWNLOAD_LOSS 0.1 1 5\n");
    ASSERT_TRUE(tavrin::test::WaitUntil([&] { return !value("DOWNLOAD_LOSS").empty(); }, std::chrono::seconds(10)));
    EXPECT_EQ(value("DOWNLOAD_LOSS"), "rate=0.1 packets_at_a_time=1 seed=5");
    std::ifstream file(value("APPLICATION"));
    std::string applicationId;
    std::string secret;
    for (std::string line; std::getline(file, line);) {
        if (line.rfind("applicationId=", 0) == 0) {
            applicationId = line.substr(14);
        } else if (line.rfind("secret=", 0) == 0) {
            secret = line.substr(7);
        }
    }
    tavrin::test::ScratchDirectory scratch("download-loss");
    const auto client =
        ExternalProcess::Run({"/usr/bin/python3", "sfu_client.py", "media", value("WEBSOCKET_URI"), value("CA_BUNDLE"),
                              TAVRIN_BACKEND_PROTO_DIR, scratch.GetPath(), applicationId, secret},
                             "", std::chrono::seconds(90));
    EXPECT_EQ(client.exitCode, 0) << client.output << client.errors;
    for (const auto& frames : Lines(client.output, "FRAMES ")) {
        EXPECT_GE(Sum({frames}, "matched="), 30) << frames;
    }
    EXPECT_EQ(Lines(client.output, "FRAMES ").size(), 2U) << client.output;

    program.WriteInput("DOWNLOAD_LOSS_COUNTS\n");
    ASSERT_TRUE(
        tavrin::test::WaitUntil([&] { return !value("DOWNLOAD_LOSS_COUNTS").empty(); }, std::chrono::seconds(10)));
    program.CloseInput();
    EXPECT_EQ(program.Wait(std::chrono::seconds(20)), 0);
    const auto output = program.ReadOutput();
    const auto counts = Lines(output, "DOWNLOAD_LOSS_COUNTS ");
    const int64_t dropped = Sum(counts, "dropped=");
    const int64_t sent = Sum(counts, "sent=");
    // The download legs' feedback, as each leg reports it when released.
    const auto feedback = Lines(output, "LEG stream-");
    int64_t nacks = 0;
    for (const auto& line : feedback) {
        nacks += line.find(" FEEDBACK ") != std::string::npos ? Sum({line}, "NackCount=") : 0;
    }
    EXPECT_GT(dropped, 0) << output;
    EXPECT_GT(nacks, 0) << output;
    EXPECT_GT(Sum(counts, "recovered="), 0) << output;
    const double share = static_cast<double>(dropped) / static_cast<double>(dropped + sent);
    EXPECT_GT(share, 0.04);
    EXPECT_LT(share, 0.2);
}

}  // namespace
}  // namespace testbackend
}  // namespace tavrin
