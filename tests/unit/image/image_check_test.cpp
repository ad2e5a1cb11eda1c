/*
 * Tests CheckImage, which reads an image through its opener: once to find the hardware versions an
 * .s20 declares, then once more for each version. It reports, per version, the records sent and
 * dropped, along with statistics and the first fault as a message. CheckedImage hands each pass a
 * fresh in-memory source and counts the passes, so the tests can see how often the file is read.
 * HoldsNoFirmware and an opener that fails are covered as well.
 */
#include "image/image_check.h"

#include "image/memory_byte_source.h"
#include "support/image_text.h"

#include <gtest/gtest.h>

namespace tavex {
namespace {

using test::Lines;

const std::string kBlock = test::WriteBlockLine(0x020010, {9, 8, 7});
const std::string kLowBlock = test::WriteBlockLine(0x000100, {1, 2, 3, 4, 5});

// An image in memory that every pass reads afresh.
struct CheckedImage {
    // The opener lambda captures this, so a CheckedImage must not be copied or moved once built,
    // or the lambda would count and read through the old object.
    CheckedImage(const std::string& text, FileKind fileKind) : bytes(test::Bytes(text))
    {
        image = {fileKind, fileKind == FileKind::S19 ? "a.s19" : "a.s20", bytes.size(),
                 [this](std::string&) -> std::unique_ptr<IByteSource> {
                     ++passes;
                     return std::make_unique<MemoryByteSource>(bytes);
                 }};
    }
    std::vector<std::uint8_t> bytes;
    ImageToCheck image;
    int passes = 0;
};

TEST(ImageCheck, ChecksEveryDeclaredVersionOfAnS20Image)
{
    // The hardware list 3, 1, 3 gives two verdicts, version 1 then version 3. Version 1 skips the
    // block inside #if-hardware 3, so it sends 3 records and drops 1, while version 3 sends all 4.
    CheckedImage checked(Lines({"#schema 1", "#hardware 3, 1, 3", test::FlashSectorLine(2), kBlock, "#if-hardware 3",
                                kLowBlock, "#endif", test::EndOfTableLine()}),
                         FileKind::S20);
    const ImageCheckReport report = CheckImage(checked.image, std::nullopt);
    EXPECT_TRUE(report.valid) << report.message;
    ASSERT_EQ(report.verdicts.size(), 2U);
    EXPECT_EQ(report.verdicts[0].version, 1);
    EXPECT_EQ(report.verdicts[0].sent, 3U);
    EXPECT_EQ(report.verdicts[0].dropped, 1U);
    EXPECT_EQ(report.verdicts[1].version, 3);
    EXPECT_EQ(report.verdicts[1].sent, 4U);
    EXPECT_EQ(report.verdicts[1].dropped, 0U);
    EXPECT_EQ(checked.passes, 3);  // the pass that finds the list, then one per version

    const ImageStatistics& s = report.statistics;
    EXPECT_EQ(s.flashSectors, 1U);
    EXPECT_EQ(s.writeBlocks, 2U);
    EXPECT_EQ(s.endOfTables, 1U);
    // The 8 data bytes are the 3 of kBlock plus the 5 of kLowBlock; the statistics count every
    // record, whichever version would send it.
    EXPECT_EQ(s.dataBytes, 8U);
    EXPECT_EQ(s.lowestBlockAddress, 0x000100U);
    EXPECT_EQ(s.highestBlockAddress, 0x020010U);
    // All eight text lines are counted, directive lines included.
    EXPECT_EQ(s.lines, 8);
    EXPECT_EQ(s.bytesRead, checked.bytes.size());
}

TEST(ImageCheck, ReportsAFaultBeforeTheHardwareListOnceForEveryKeyboard)
{
    CheckedImage checked(Lines({"#schema 1", "#schema 1", "#hardware 1"}), FileKind::S20);
    const ImageCheckReport report = CheckImage(checked.image, std::nullopt);
    EXPECT_FALSE(report.valid);
    EXPECT_EQ(report.message, "Error: Second use of '#schema' on line: 2?");
    EXPECT_TRUE(report.verdicts.empty());
    EXPECT_EQ(checked.passes, 1);
}

// Read without a fault, but with nothing to write: a download of it would
// end good having written nothing.
TEST(ImageCheck, FindsAnImageWithoutFirmwareInvalid)
{
    const std::pair<std::string, FileKind> images[] = {
        {Lines({"// nothing yet", "#schema 1"}), FileKind::S20},
        {Lines({"#schema 1", "#hardware 1, 2", test::EndOfTableLine()}), FileKind::S20},
        {"", FileKind::S19},
        {Lines({test::EndOfTableLine()}), FileKind::S19},
    };
    for (const auto& [text, kind] : images) {
        SCOPED_TRACE(text);
        CheckedImage checked(text, kind);
        const ImageCheckReport report = CheckImage(checked.image, std::nullopt);
        EXPECT_FALSE(report.valid);
        EXPECT_EQ(report.message,
                  "Error: \"" + checked.image.fileName + "\" holds no firmware: no flash-sector or write-block record.");
        // HoldsNoFirmware is asked on an image that has not been read yet, and must agree with the
        // verdict CheckImage gave.
        CheckedImage again(text, kind);
        EXPECT_TRUE(HoldsNoFirmware(again.image));
    }
}

TEST(ImageCheck, ChecksAnS19ImageForTheGivenVersionOfZeroOrOne)
{
    const std::string text = Lines({kBlock, test::EndOfTableLine()});
    struct Case {
        std::optional<std::int32_t> version;
        bool valid;
        std::int32_t checkedVersion;
    };
    // Without a given version the S19 is checked as version 0. Version 2 lies outside the 0 and 1
    // the message lists, so it fails.
    for (const Case c : {Case{std::nullopt, true, 0}, Case{1, true, 1}, Case{2, false, 2}}) {
        CheckedImage checked(text, FileKind::S19);
        const ImageCheckReport report = CheckImage(checked.image, c.version);
        EXPECT_EQ(report.valid, c.valid);
        ASSERT_EQ(report.verdicts.size(), 1U);
        EXPECT_EQ(report.verdicts[0].version, c.checkedVersion);
        if (!c.valid) {
            EXPECT_EQ(report.message,
                      "Error: The file \"a.s19\" does not support this version of the keyboard hardware.\n\n"
                      "File supports hardware version(s):\t0, 1\nCurrent keyboard hardware version:\t2");
        }
    }
}

TEST(ImageCheck, ReportsAnImageThatCanNoLongerBeOpened)
{
    // The opener's message is passed on as the report's message word for word, with no prefix
    // added.
    ImageToCheck image{FileKind::S20, "a.s20", 10, [](std::string& message) -> std::unique_ptr<IByteSource> {
                           message = "gone";
                           return nullptr;
                       }};
    const ImageCheckReport report = CheckImage(image, 1);
    EXPECT_FALSE(report.valid);
    EXPECT_EQ(report.message, "gone");
}

} // namespace
} // namespace tavex
