// tavexdl-cli check, run as a process.

#include "image/image_snapshot.h"
#include "image/sha256.h"
#include "support/image_text.h"
#include "support/scratch_directory.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tavex {
namespace {

// What one run of the command-line program left: its exit code, or -1 when it did not exit
// normally, and everything it wrote to standard output and standard error.
struct CliRun {
    int exitCode;
    std::string out;
    std::string err;
};

// Wraps an argument in single quotes for the shell. Each quote inside is handled by closing,
// escaping and reopening the quotes, so it's becomes 'it'\''s'.
std::string Quote(const std::string& argument)
{
    std::string quoted = "'";
    for (char c : argument) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

std::string Slurp(const std::string& path)
{
    // Reads the whole file as bytes. A file that cannot be opened gives an empty text, since
    // nothing is inserted.
    std::ifstream file(path, std::ios::binary);
    std::ostringstream text;
    text << file.rdbuf();
    return text.str();
}

class CheckCli : public testing::Test {
protected:
    // A directory whose name carries the image extension, for the case of a path that is not a
    // regular file.
    void SetUp() override { ::mkdir((directory_ + "/Folder.s19").c_str(), 0700); }

    CliRun Cli(const std::vector<std::string>& arguments)
    {
        std::string command = Quote(TAVEXDL_CLI);
        for (const std::string& argument : arguments) {
            command += " " + Quote(argument);
        }
        const std::string out = directory_ + "/out";
        const std::string err = directory_ + "/err";
        // Runs through the shell with standard input from /dev/null. Both outputs go to files in
        // the scratch directory, which each call overwrites before they are read back.
        const int status = std::system((command + " >" + out + " 2>" + err + " </dev/null").c_str());
        return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, Slurp(out), Slurp(err)};
    }

    std::string Write(const std::string& name, const std::string& bytes) { return scratch_.Write(name, bytes); }

    test::ScratchDirectory scratch_;
    // Declared after scratch_, so it is bound once the scratch directory exists; members are
    // initialised in declaration order.
    const std::string& directory_ = scratch_.Path();
};

const std::string kExamples = TAVEX_EXAMPLES;

// Messages quote the file name lower-cased, as a download shows it.
std::string Lower(std::string text)
{
    for (char& c : text) {
        // The cast keeps bytes above 0x7F from reaching tolower as negative values.
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return text;
}

// The listings were written down once from the samples' records, not by
// this program's reader.
TEST_F(CheckCli, PredictsTheFlashWrittenDownForEachSample)
{
    struct ListingCase {
        const char* image;
        const char* hardware;
        const char* listing;
    };
    const ListingCase cases[] = {
        {"keyboard-small.s19", "1", "keyboard-small-hardware1.txt"},
        {"keyboard-tables.s20", "1", "keyboard-tables-hardware1.txt"},
        {"keyboard-tables.s20", "2", "keyboard-tables-hardware2.txt"},
        {"keyboard-tables.s20", "3", "keyboard-tables-hardware3.txt"},
    };
    for (const ListingCase& listing : cases) {
        SCOPED_TRACE(listing.listing);
        const std::string out = directory_ + "/" + listing.listing;
        // --flash-out writes the predicted flash listing for the given hardware version to a file
        // in the scratch directory.
        const CliRun check =
            Cli({"check", kExamples + "/" + listing.image, "--hardware", listing.hardware, "--flash-out", out});
        EXPECT_EQ(check.exitCode, 0) << check.err;
        std::ifstream predicted(out), writtenDown(std::string(TAVEX_FLASH_LISTINGS) + "/" + listing.listing);
        std::ostringstream predictedText, writtenDownText;
        predictedText << predicted.rdbuf();
        writtenDownText << writtenDown.rdbuf();
        // Compared byte for byte with the written-down listing.
        EXPECT_EQ(predictedText.str(), writtenDownText.str());
    }
}

TEST_F(CheckCli, SummarisesTheSamples)
{
    const CliRun s19 = Cli({"check", kExamples + "/keyboard-small.s19"});
    EXPECT_EQ(s19.exitCode, 0) << s19.err;
    EXPECT_NE(s19.out.find("valid .s19 image, 328 bytes in 9 lines"), std::string::npos) << s19.out;
    // Nine records: one flash-sector, seven write-block and one end-of-table, one for each of the
    // nine lines.
    EXPECT_NE(s19.out.find("records: 9 (1 flash-sector C1, 7 write-block S2, 1 end-of-table S8)"), std::string::npos);
    EXPECT_NE(s19.out.find("block addresses 0x010000 to 0x010060"), std::string::npos);
    EXPECT_NE(s19.out.find("hardware 0: passes, 9 records sent, 0 dropped"), std::string::npos);
    EXPECT_EQ(s19.err, "");

    const CliRun s20 = Cli({"check", kExamples + "/keyboard-tables.s20"});
    EXPECT_EQ(s20.exitCode, 0) << s20.err;
    // For each version, the records sent and dropped add up to the same 32: 24 + 8, 26 + 6 and 24
    // + 8.
    for (const char* verdict : {"hardware 1: passes, 24 records sent, 8 dropped",
                                "hardware 2: passes, 26 records sent, 6 dropped",
                                "hardware 3: passes, 24 records sent, 8 dropped"}) {
        EXPECT_NE(s20.out.find(verdict), std::string::npos) << s20.out;
    }
}

TEST_F(CheckCli, PrintsOneJsonObject)
{
    const CliRun run = Cli({"check", "--json", kExamples + "/keyboard-tables.s20", "--hardware", "2"});
    EXPECT_EQ(run.exitCode, 0);
    // rfind from position 0 tests that the output starts with the file name, lower-cased, and its
    // kind.
    EXPECT_EQ(run.out.rfind("{\"file\":\"" + Lower(kExamples) + "/keyboard-tables.s20\",\"kind\":\"s20\",\"valid\":true,", 0),
              0U)
        << run.out;
    EXPECT_NE(run.out.find("\"hardware\":[{\"version\":2,\"passes\":true,\"sent\":26,\"dropped\":6}]}\n"),
              std::string::npos)
        << run.out;
    const std::string image = Slurp(kExamples + "/keyboard-tables.s20");
    // The digest is of the file's raw bytes, read here independently of the program.
    const std::string digest =
        Sha256Hex({reinterpret_cast<const std::uint8_t*>(image.data()), image.size()});
    EXPECT_NE(run.out.find(",\"image_sha256\":\"" + digest + "\","), std::string::npos) << run.out;
}

// One function holds the file checks: check cannot pass what a download
// refuses before its port opens.
TEST_F(CheckCli, RefusesAnImageTooLargeForADownloadAsTheDownloadDoes)
{
    const std::string huge = directory_ + "/Huge.s19";
    // truncate grows the empty file to one byte past kLargestSnapshot without writing data, so
    // 67108865 is 64 MiB plus one.
    ASSERT_EQ(::truncate(Write("Huge.s19", "").c_str(), static_cast<off_t>(kLargestSnapshot + 1)), 0);
    const std::string message =
        "Error: \"" + Lower(huge) + "\" is too large to download (67108865 bytes; at most 64 MiB).\n";
    const CliRun check = Cli({"check", huge});
    EXPECT_EQ(check.exitCode, 1);
    EXPECT_EQ(check.err, message);
    // The device path names nothing, so a download that got as far as the port would end with a
    // different message.
    const CliRun download = Cli({"download", huge, "--device", directory_ + "/no-keyboard"});
    EXPECT_EQ(download.exitCode, 1);
    EXPECT_EQ(download.err, message);
}

// "--" ends the options, so that an image may be called "--fw.s19".
TEST_F(CheckCli, TakesAnImageNamedLikeAnOptionAfterTheOptionsEnd)
{
    Write("--fw.s19", Slurp(kExamples + "/keyboard-small.s19"));
    // The relative name resolves in the scratch directory; chdir changes the working directory of
    // the whole test process.
    ASSERT_EQ(::chdir(directory_.c_str()), 0);
    const CliRun run = Cli({"check", "--json", "--", "--fw.s19"});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("\"file\":\"--fw.s19\""), std::string::npos) << run.out;
    // Without "--", the name is read as an unknown option, which is a usage error.
    EXPECT_EQ(Cli({"check", "--fw.s19"}).exitCode, 2);
}

// The version as the About box shows it, both programs' templates alike.
TEST_F(CheckCli, PrintsTheVersionTheAboutBoxShows)
{
    const std::string aboutBox = Slurp(std::string(TAVEX_RESOURCES) + "/about_dialog.ui");
    const std::string win32AboutBox = Slurp(std::string(TAVEX_RESOURCES) + "/win32/tavexdl.rc");
    for (const char* option : {"--version", "-V"}) {
        const CliRun run = Cli({option});
        EXPECT_EQ(run.exitCode, 0) << option;
        // The third line carries TAVEX_BUILD_VERSION, joined to the literal at compile time.
        EXPECT_EQ(run.out, "Tavex Firmware Upgrade Utility\nVersion 2.12.00.01\nTavexDL " TAVEX_BUILD_VERSION "\n");
    }
    for (const std::string line : {"Tavex Firmware Upgrade Utility", "Version 2.12.00.01"}) {
        // The .ui form holds each line as element text, and the Windows resource holds it as a
        // quoted string.
        EXPECT_NE(aboutBox.find(">" + line + "<"), std::string::npos) << line;
        EXPECT_NE(win32AboutBox.find("\"" + line + "\""), std::string::npos) << line;
    }
}

TEST_F(CheckCli, FailsWithTheMessageADownloadWouldShow)
{
    const std::string faulty = Write(
        "Faulty.S20", test::Lines({"#schema 1", "#hardware 1", "", "// table", test::WriteBlockLine(0x10, {1}), "S2"}));
    const CliRun run = Cli({"check", faulty});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, "Error: Bad length descriptor 13:10 on line 6 of \"" + Lower(directory_) + "/faulty.s20\".\n");

    const CliRun json = Cli({"check", faulty, "--json"});
    EXPECT_EQ(json.exitCode, 1);
    // The JSON carries the same message, with its quote escaped as \".
    EXPECT_NE(json.out.find("\"valid\":false,\"message\":\"Error: Bad length descriptor 13:10 on line 6 of \\\""),
              std::string::npos)
        << json.out;
}

TEST_F(CheckCli, RefusesVersionsTheImageDoesNotSupport)
{
    // The sample supports hardware 1, 2 and 3, so 4 is refused, with both version lists on
    // tab-separated lines.
    const CliRun s20 = Cli({"check", kExamples + "/keyboard-tables.s20", "--hardware", "4"});
    EXPECT_EQ(s20.exitCode, 1);
    EXPECT_EQ(s20.err, "Error: The file \"" + Lower(kExamples) +
                           "/keyboard-tables.s20\" does not support this version of the keyboard hardware.\n\n"
                           "File supports hardware version(s):\t1, 2, 3\nCurrent keyboard hardware version:\t4\n");

    // The .s19 sample supports 0 and 1, so 2 is refused.
    const CliRun s19 = Cli({"check", kExamples + "/keyboard-small.s19", "--hardware", "2"});
    EXPECT_EQ(s19.exitCode, 1);
    EXPECT_NE(s19.err.find("File supports hardware version(s):\t0, 1\nCurrent keyboard hardware version:\t2"),
              std::string::npos);
}

// The report and the complaint about the listing on one terminal (2>&1):
// the complaint comes after the report, as it happened.
TEST_F(CheckCli, SaysAListingCannotBeWrittenAfterTheReport)
{
    const std::string both = directory_ + "/both";
    const std::string command = Quote(TAVEXDL_CLI) + " check " + Quote(kExamples + "/keyboard-small.s19") +
                                " --flash-out " + Quote(directory_ + "/no-folder/flash.txt") + " >" + both +
                                " 2>&1 </dev/null";
    // 2>&1 sends both streams to one file, so their order there is the order in which they were
    // written.
    const int status = std::system(command.c_str());
    // The run ends with 1 even though the report itself was printed.
    EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1);
    const std::string text = Slurp(both);
    const std::size_t report = text.find("valid .s19 image");
    const std::size_t complaint = text.find("tavexdl-cli check: cannot write ");
    ASSERT_NE(report, std::string::npos) << text;
    ASSERT_NE(complaint, std::string::npos) << text;
    EXPECT_LT(report, complaint) << text;
}

TEST_F(CheckCli, MakesTheFileChecksOfADownloadFirst)
{
    struct Case {
        std::string file;
        std::string message;
    };
    // The cases are an empty name, a wrong extension, a missing file, a directory without the
    // extension and a directory named like an image. "Missing.S19" gets past the extension test,
    // so that test ignores case. Only the open failure quotes the name lower-cased.
    for (const Case& c : {
             Case{"", "Error: A download operation can not be peformed until a valid .s19 or .s20 filename has been "
                      "specified.\n"},
             Case{"Notes.TXT", "Error: The file \"Notes.TXT\" does not have an .s19 or .s20 extension.\n"},
             Case{directory_ + "/Missing.S19", "Error: The file \"" + directory_ + "/Missing.S19\" could not be found. (" +
                                                   directory_ + "/Missing.S19: No such file or directory)\n"},
             Case{directory_, "Error: The file \"" + directory_ + "\" does not have an .s19 or .s20 extension.\n"},
             Case{directory_ + "/Folder.s19", "An error occurred while trying to open \"" + Lower(directory_) +
                                                  "/folder.s19\".\n\nMake sure this file has not been opened by another "
                                                  "application. (" + directory_ + "/Folder.s19: not a regular file)\n"},
         }) {
        const CliRun run = Cli({"check", c.file});
        EXPECT_EQ(run.exitCode, 1) << c.file;
        EXPECT_EQ(run.err, c.message);
    }
}

// The message a download shows, with the system's reason behind it: a
// folder this user may not search is not simply "not found", and a file he
// may not read is not in use by another program.
TEST_F(CheckCli, GivesTheSystemsReasonAsADownloadDoes)
{
    // root reads whatever the modes say: the check runs as nobody.
    const std::string asUser = ::geteuid() == 0 ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    // As root, the checks run as another user through setpriv. Without setpriv the modes cannot
    // take effect, so the test is skipped.
    if (!asUser.empty() && std::system("setpriv --version >/dev/null 2>&1") != 0) {
        GTEST_SKIP() << "running as root, with no setpriv to run the check as another user";
    }
    // Opens the scratch directory to everyone, so the other user can reach the two entries below
    // it.
    ASSERT_EQ(::chmod(directory_.c_str(), 0755), 0);
    const std::string locked = directory_ + "/locked";
    // Mode 0000 on a directory stops lookups inside it. The path then fails with Permission
    // denied, which the program reports under its not-found message.
    ASSERT_EQ(::mkdir(locked.c_str(), 0000), 0);
    const std::string unreadable = Write("unreadable.s19", Slurp(kExamples + "/keyboard-small.s19"));
    // The file exists but cannot be read, so it reaches the open message instead.
    ASSERT_EQ(::chmod(unreadable.c_str(), 0000), 0);
    struct Case {
        std::string file;
        std::string message;
    };
    for (const Case& c : {
             Case{locked + "/image.s19", "Error: The file \"" + locked + "/image.s19\" could not be found. (" + locked +
                                             "/image.s19: Permission denied)\n"},
             Case{unreadable, "An error occurred while trying to open \"" + Lower(unreadable) +
                                  "\".\n\nMake sure this file has not been opened by another application. (" +
                                  unreadable + ": Permission denied)\n"},
         }) {
        const std::string command = asUser + Quote(TAVEXDL_CLI) + " check " + Quote(c.file);
        const std::string err = directory_ + "/err";
        const std::string json = directory_ + "/json";
        // Standard output is thrown away; only the error text is compared.
        const int status = std::system((command + " 2>" + err + " >/dev/null").c_str());
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, 1) << c.file;
        EXPECT_EQ(Slurp(err), c.message);
        // This run's exit status goes unchecked; only the detail and reason fields of its JSON are
        // compared.
        std::system((command + " --json >" + json + " 2>/dev/null").c_str());
        EXPECT_NE(Slurp(json).find(",\"detail\":\"" + c.file + ": Permission denied\",\"reason\":\"permission\","),
                  std::string::npos)
            << Slurp(json);
    }
    ::chmod(locked.c_str(), 0700);
}

// A check only reads: another check of the file at once (a shared lock) does
// not keep it out, a download (which has its image to itself) does.
TEST_F(CheckCli, SharesItsImageWithOtherChecksButNotWithADownload)
{
    const std::string image = Write("shared.s19", Slurp(kExamples + "/keyboard-small.s19"));
    // O_CLOEXEC keeps this descriptor out of the shell and program that Cli starts.
    const int held = ::open(image.c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(held, 0);
    // With LOCK_NB, a lock that cannot be had fails at once instead of hanging the test.
    ASSERT_EQ(::flock(held, LOCK_SH | LOCK_NB), 0);
    EXPECT_EQ(Cli({"check", image}).exitCode, 0);
    // flock on the same descriptor turns the shared lock into an exclusive one, which the next
    // check runs into.
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    const CliRun refused = Cli({"check", image});
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("(" + image + ": in use by another program)"), std::string::npos) << refused.err;
    ::close(held);
}

TEST_F(CheckCli, AnswersUsageErrorsWithExitCodeTwo)
{
    const std::string image = kExamples + "/keyboard-small.s19";
    // Covers a missing command, an unknown command, no file, and a hardware value that is missing,
    // out of range (256, -1) or has trailing letters. Also covered: an unknown option, two files,
    // a --flash-out value that is missing, empty or an option, an option after "--" taken as a
    // second file, and repeated options.
    for (const std::vector<std::string>& arguments : std::vector<std::vector<std::string>>{
             {}, {"flash"}, {"check"}, {"check", image, "--hardware"}, {"check", image, "--hardware", "256"},
             {"check", image, "--hardware", "-1"}, {"check", image, "--hardware", "1x"}, {"check", image, "--fast"},
             {"check", image, image}, {"check", image, "--flash-out"}, {"check", image, "--flash-out", "--json"},
             {"check", "--", image, "--json"}, {"check", image, "--flash-out", ""},
             // A second value would silently drop the first.
             {"check", image, "--hardware", "0", "--hardware", "1"},
             {"check", image, "--hardware", "0", "--flash-out", "a", "--flash-out", "b"}}) {
        const CliRun run = Cli(arguments);
        EXPECT_EQ(run.exitCode, 2) << testing::PrintToString(arguments);
        EXPECT_NE(run.err.find("usage: tavexdl-cli check FILE"), std::string::npos) << run.err;
        EXPECT_EQ(run.out, "");
    }
    // The listing would be written over the image it is made from.
    const std::string copy = Write("copy.s19", Slurp(image));
    const std::string link = directory_ + "/listing";
    // The listing path is a symbolic link to the image copy, so the two names differ yet name one
    // file.
    ASSERT_EQ(::symlink(copy.c_str(), link.c_str()), 0);
    const CliRun overImage = Cli({"check", copy, "--flash-out", link});
    EXPECT_EQ(overImage.exitCode, 2);
    EXPECT_NE(overImage.err.find("--flash-out names the image file"), std::string::npos) << overImage.err;
    // The copy is unchanged, so the refusal came before anything was written.
    EXPECT_EQ(Slurp(copy), Slurp(image));

    // --help is not a usage error: it ends with 0 and prints the usage on standard output.
    const CliRun help = Cli({"--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage:"), std::string::npos);
}

} // namespace
} // namespace tavex
