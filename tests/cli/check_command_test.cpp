// `check` in the program's own process, over image files in memory: what
// the system's files cannot be made to do on cue, such as grow between the
// open that takes their length and the read.

#include "cli/check/check_command.h"
#include "cli/output/console_output.h"
#include "image/sha256.h"
#include "support/image_text.h"
#include "support/memory_image_files.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string_view>
#include <unistd.h>
#include <vector>

namespace tavex {
namespace {

struct CheckRun {
    int exitCode;
    std::string out;
};

// Runs check with standard output taken into a file until all is written.
CheckRun RunCheck(std::vector<std::string_view> arguments, IImageFiles& files)
{
    std::fflush(stdout);
    const int saved = ::dup(STDOUT_FILENO);
    std::FILE* taken = std::tmpfile();
    ::dup2(::fileno(taken), STDOUT_FILENO);
    const int exitCode = ExitAfterOutput(RunCheckCommand(arguments, files));
    std::fflush(stdout);
    ::dup2(saved, STDOUT_FILENO);
    ::close(saved);
    std::string out;
    std::rewind(taken);
    for (int c = 0; (c = std::fgetc(taken)) != EOF;) {
        out += static_cast<char>(c);
    }
    std::fclose(taken);
    return {exitCode, out};
}

// A writer appends while check reads: the check covers the image as long as
// it was at the open, its digest included, not the line added after it.
TEST(CheckCommand, ReadsAndHashesTheLengthItTookAndNoFurther)
{
    const std::string image = test::Lines({test::WriteBlockLine(0x100, {1, 2, 3}), test::EndOfTableLine()});
    const std::string digest = Sha256Hex({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()});
    test::MemoryImageFiles files;
    files.AddGrown("grown.s19", image + "appended after the open\r\n", image.size());
    const CheckRun run = RunCheck({"grown.s19", "--json"}, files);
    EXPECT_EQ(run.exitCode, 0) << run.out;
    EXPECT_NE(run.out.find("\"valid\":true"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("\"image_sha256\":\"" + digest + "\""), std::string::npos) << run.out;
}

} // namespace
} // namespace tavex
