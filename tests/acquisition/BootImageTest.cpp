/*
 * Checks a boot image's way from text to the device: parsing, the choice between the embedded
 * resource and a file in the program's folder, refusal, and the upload in chunks. The fake USB
 * side records the vendor calls, and the fixture turns them into short rows to compare with the
 * expected ones, or joins their data back into an image. The last tests cover the check for a live
 * device and calls made with no backend.
 */
#include "acquisition/BootImage.h"

#include "UsbFixture.h"
#include "platform/ResourceTable.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zl {
namespace {

using test::FakeUsbTest;
using test::kLoaderIds;

// Six characters a byte, as in 0x1F with CR LF, so 65536 bytes make 393216 characters. The size
// bounds tested below rest on this.
std::string ImageText(const std::vector<uint8_t>& bytes)
{
    std::string text;
    const char* hex = "0123456789ABCDEF";
    for (uint8_t b : bytes)
        text += std::string("0x") + hex[b >> 4] + hex[b & 15] + "\r\n";
    return text;
}

// Gives 3, 10, 17 and so on. No byte equals the one before it, so a line wrongly read as a repeat
// would show.
std::vector<uint8_t> Pattern(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = static_cast<uint8_t>(i * 7 + 3);
    return bytes;
}

TEST(BootImageTextTest, OneByteALineAndBadLinesRepeatThePreviousByte)
{
    // Eight lines give eight bytes. The first has no byte before it and gives 0x00; "not a byte"
    // repeats 0xAB; "0x 7" gives 0x07; "0x123" stops after two digits; the capital X and the bare
    // "0x" both repeat 0x12.
    std::string text = "bad first\r\n0x1F\r\n0xab trailing words\r\nnot a byte\r\n0x 7\n0x123\r\n0X44\r\n0x\r\n";
    EXPECT_EQ(ParseBootImageText(text), (std::vector<uint8_t>{0x00, 0x1F, 0xAB, 0xAB, 0x07, 0x12, 0x12, 0x12}));
}

TEST(BootImageTextTest, TheCarriedImageIsTheMarkedStandIn)
{
    std::vector<uint8_t> image = ParseBootImageText(FindResource("DSPFirmwareZL2650"));
    EXPECT_EQ(image.size(), 6144u);
    EXPECT_TRUE(IsPlaceholderImage(image));
    EXPECT_FALSE(IsPlaceholderImage(Pattern(6144)));
}

class BootUploadTest : public FakeUsbTest {
protected:
    BootUploadTest() { fake.AddDevice(kLoaderIds); }

    struct Chunk {
        uint8_t request;
        uint16_t value, index;
        size_t length;
    };
    std::vector<Chunk> Calls() const
    {
        std::vector<Chunk> out;
        for (const auto& c : fake.VendorCalls())
            out.push_back({c.Block.Request, c.Block.Value, c.Block.Index, c.Data.size()});
        return out;
    }
    void ExpectCalls(const std::vector<Chunk>& expected) const
    {
        auto calls = Calls();
        // Must end the check on a mismatch, since the loop indexes both lists with the same i.
        ASSERT_EQ(calls.size(), expected.size());
        for (size_t i = 0; i < calls.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(calls[i].request, expected[i].request);
            EXPECT_EQ(calls[i].value, expected[i].value);
            EXPECT_EQ(calls[i].index, expected[i].index);
            EXPECT_EQ(calls[i].length, expected[i].length);
        }
    }
    std::vector<uint8_t> UploadedBytes() const
    {
        std::vector<uint8_t> out;
        // Leaves out the start request, so the result is the image as sent, in call order.
        for (const auto& c : fake.VendorCalls())
            if (c.Block.Request == kRequestBootChunk)
                out.insert(out.end(), c.Data.begin(), c.Data.end());
        return out;
    }

    test::TempDir programFolder;
    std::string status;
};

TEST_F(BootUploadTest, ResourceImageGoesInSixChunksThenTheStartRequest)
{
    UsbHandle h = OpenDevice();
    EXPECT_TRUE(LoadBootImage(h, "DSPFirmwareZL2650", programFolder.Path(), &status));
    // 6144 bytes make six chunks of 1024; value carries the offset and index the chunk's length.
    ExpectCalls({{8, 0, 1024, 1024}, {8, 1024, 1024, 1024}, {8, 2048, 1024, 1024}, {8, 3072, 1024, 1024},
                 {8, 4096, 1024, 1024}, {8, 5120, 1024, 1024}, {10, 0, 0, 0}});
    EXPECT_EQ(UploadedBytes(), ParseBootImageText(FindResource("DSPFirmwareZL2650")));
    EXPECT_EQ(status, "");
}

TEST_F(BootUploadTest, ShortLastChunk)
{
    UsbHandle h = OpenDevice();
    std::vector<uint8_t> image = Pattern(1500);
    EXPECT_TRUE(fake.UploadBootImage(h, image, true));
    // 1500 is 1024 and a rest of 476, and index shrinks with the data.
    ExpectCalls({{8, 0, 1024, 1024}, {8, 1024, 476, 476}, {10, 0, 0, 0}});
    EXPECT_EQ(UploadedBytes(), image);
}

TEST_F(BootUploadTest, FileBesideTheProgramReplacesTheResourceWithoutStartRequest)
{
    std::vector<uint8_t> image = Pattern(1500);
    test::WriteText(programFolder.File("blackfin.ldr"), ImageText(image));
    fake.SetAcceptsPlaceholder(false);
    UsbHandle h = OpenDevice();
    EXPECT_TRUE(LoadBootImage(h, "DSPFirmwareZL2650", programFolder.Path(), &status));
    ExpectCalls({{8, 0, 1024, 1024}, {8, 1024, 476, 476}});
    EXPECT_EQ(UploadedBytes(), image);
}

TEST_F(BootUploadTest, RefusedImagesSendNothing)
{
    UsbHandle h = OpenDevice();
    // A real instrument never gets the stand-in image.
    fake.SetAcceptsPlaceholder(false);
    EXPECT_FALSE(LoadBootImage(h, "DSPFirmwareZL2650", programFolder.Path(), &status));
    EXPECT_NE(status.find("\"blackfin.ldr\""), std::string::npos) << status;

    // One byte past what the request's 16-bit offset reaches: in the file's
    // own form, and in short lines that each repeat the byte before.
    std::string repeats = "0x5A\r\n";
    // With the first line this makes 65537 bytes in only 131078 characters, so a bound on the
    // file's size alone would not stop it.
    for (size_t i = 0; i < 65536; ++i)
        repeats += "x\n";
    for (const std::string& text : {ImageText(Pattern(65537)), repeats}) {
        SCOPED_TRACE(text.size());
        test::WriteText(programFolder.File("blackfin.ldr"), text);
        // Emptied so that an earlier refusal's message cannot meet the check below.
        status.clear();
        EXPECT_FALSE(LoadBootImage(h, "DSPFirmwareZL2650", programFolder.Path(), &status));
        EXPECT_NE(status.find("65536"), std::string::npos) << status;
    }
    // Covers all three refusals, as the recorded calls are not cleared between them.
    EXPECT_TRUE(fake.VendorCalls().empty());
}

// The request's 16-bit offset carries a 64 KiB image: the file may hold that
// many lines as the format writes them, and a blank line after them.
TEST_F(BootUploadTest, FilesOfUpTo64KiBOfImageReadWhole)
{
    for (size_t n : {size_t{12000}, size_t{65536}}) {
        SCOPED_TRACE(n);
        // At 65536 bytes the blank line brings the text to 393218 characters.
        test::WriteText(programFolder.File("blackfin.ldr"), ImageText(Pattern(n)) + "\r\n");
        const TBootImage image = ReadBootImage("DSPFirmwareZL2650", programFolder.Path());
        EXPECT_EQ(image.Problem, "");
        EXPECT_TRUE(image.FromFile);
        EXPECT_EQ(image.Bytes, Pattern(n));
    }
    // One more line end, though it adds no byte, is past the file's bound.
    test::WriteText(programFolder.File("blackfin.ldr"), ImageText(Pattern(65536)) + "\r\n\n");
    // Now 393219 characters: the image is refused whole, with no bytes, not cut to the limit.
    const TBootImage over = ReadBootImage("DSPFirmwareZL2650", programFolder.Path());
    EXPECT_NE(over.Problem.find("65536"), std::string::npos) << over.Problem;
    EXPECT_TRUE(over.Bytes.empty());

    // The last chunk of the largest image starts at the highest offset.
    test::WriteText(programFolder.File("blackfin.ldr"), ImageText(Pattern(65536)));
    UsbHandle h = OpenDevice();
    EXPECT_TRUE(LoadBootImage(h, "DSPFirmwareZL2650", programFolder.Path(), &status));
    EXPECT_EQ(UploadedBytes(), Pattern(65536));
    const auto calls = Calls();
    // 65536 / 1024 is 64 chunks and no start request; the last offset, 63 * 1024 = 64512, still
    // fits 16 bits.
    ASSERT_EQ(calls.size(), 64u);
    EXPECT_EQ(calls.back().value, 64512);
    EXPECT_EQ(calls.back().index, 1024);
}

TEST_F(BootUploadTest, AFailedChunkStopsTheUploadBeforeTheStart)
{
    UsbHandle h = OpenDevice();
    fake.FailVendorRequests(0, 1);
    EXPECT_FALSE(LoadBootImage(h, "DSPFirmwareZL2650", programFolder.Path(), &status));
    // The failed call is recorded too; the other five chunks and the start request must not
    // follow.
    ExpectCalls({{8, 0, 1024, 1024}});
    EXPECT_FALSE(status.empty());
}

using UsbPresenceTest = FakeUsbTest;

TEST_F(UsbPresenceTest, DriverVersionZeroCountsAsAbsent)
{
    fake.AddDevice(kLoaderIds);
    UsbHandle h = OpenDevice();
    // Alive takes a major or minor version above zero and a frame number other than zero: 0.1.0
    // passes at frame 7, 0.0.5 fails at frame 1, and 2.3.4 fails at frame 0.
    struct Case {
        UsbDriverVersion version;
        uint32_t frame;
        bool alive;
    } cases[] = {
        {{1, 0, 0}, 1, true}, {{0, 1, 0}, 7, true}, {{0, 0, 5}, 1, false}, {{2, 3, 4}, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.version.Major << "." << c.version.Minor << " frame " << c.frame);
        fake.SetDriverVersion(0, c.version);
        fake.SetFrameNumber(0, c.frame);
        EXPECT_EQ(UsbIsAlive(h), c.alive);
    }
    // The ids can still be read, though the last case left the device counted as absent.
    UsbIds ids;
    ASSERT_TRUE(UsbReadIds(h, ids));
    EXPECT_EQ(ids, kLoaderIds);
}

TEST(UsbAccessTest, WithoutABackendEverythingFails)
{
    // The backend is global and must be put back for later tests. The checks are EXPECT because a
    // failed ASSERT would return before that.
    IUsbBackend* saved = UsbBackend;
    UsbBackend = nullptr;
    UsbHandle h;
    EXPECT_FALSE(UsbOpen(h, "Ezusb-0"));
    EXPECT_FALSE(UsbIsAlive(h));
    // Starts at 1 so that the zero below proves the failed read set it.
    size_t got = 1;
    std::vector<uint8_t> buffer(32);
    EXPECT_FALSE(UsbBulkRead(h, buffer, got));
    EXPECT_EQ(got, 0u);
    UsbBackend = saved;
}

} // namespace
} // namespace zl
