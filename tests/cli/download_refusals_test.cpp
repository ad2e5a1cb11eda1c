// tavexdl-cli download refuses what names no keyboard, or one keyboard twice,
// before any frame; and a device it cannot open is reported with the
// system's reason, naming the device.

#include "cli/host/descriptor_budget.h"
#include "download_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <memory>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace tavex {
namespace {

using test::ChildProcess;
using test::DownloadRig;

// A truncated or emptied copy of the firmware would be a good download that
// wrote nothing: `check` finds it invalid, and a download refuses it before
// any frame, the keyboard untouched, the log saying why.
TEST(Refusals, AnImageWithoutFirmwareIsInvalidAndNeverSent)
{
    DownloadRig rig({});
    const std::string log = rig.scratch.Path() + "/station.csv";
    for (const auto& [name, text] : std::initializer_list<std::pair<std::string, std::string>>{
             {"empty.s19", ""}, {"end-only.s19", "S804000000FB\r\n"}, {"directives.s20", "#schema 1\r\n#hardware 1\r\n"}}) {
        SCOPED_TRACE(name);
        const std::string image = rig.scratch.Write(name, text);
        const std::string message = "Error: \"" + image + "\" holds no firmware: no flash-sector or write-block record.";
        ChildProcess check(TAVEXDL_CLI, {"check", image});
        EXPECT_EQ(check.Wait(10000), 1);
        EXPECT_NE((check.RestOfOut() + check.Err()).find(message), std::string::npos) << check.Err();
        ChildProcess download(TAVEXDL_CLI, {"download", image, "--device", rig.device, "--log", log});
        EXPECT_EQ(download.Wait(10000), 1);
        EXPECT_NE(download.Err().find(message), std::string::npos) << download.Err();
    }
    const std::string logged = test::Slurp(log);
    EXPECT_EQ(std::count(logged.begin(), logged.end(), '\n'), 4) << logged;  // the header and three failures
    EXPECT_EQ(logged.find(",ok,"), std::string::npos) << logged;
    EXPECT_NE(rig.Summary().find("frames: C0 0"), std::string::npos);
}

// Another user's link in /tmp names a file of that user's choice (root's
// own, for root): the log is not written through it. Only root can give a
// link to another user.
TEST(Refusals, ALogThatIsAnotherUsersLinkInTmpIsNotFollowed)
{
    if (::geteuid() != 0) {
        GTEST_SKIP() << "only root can make a link another user's";
    }
    DownloadRig rig({});
    const std::string target = rig.scratch.Write("chosen", "mine\n");
    const std::string link = "/tmp/tavex-log-link-" + std::to_string(::getpid());
    ASSERT_EQ(::symlink(target.c_str(), link.c_str()), 0);
    ASSERT_EQ(::lchown(link.c_str(), 65534, 65534), 0);
    ChildProcess cli(TAVEXDL_CLI, {"download", rig.Sample("keyboard-small.s19"), "--device", rig.device, "--log", link});
    EXPECT_EQ(cli.Wait(10000), 2);
    EXPECT_NE(cli.Err().find("the log \"" + link + "\" is another user's link in a folder anyone may write to"),
              std::string::npos)
        << cli.Err();
    ::unlink(link.c_str());
    EXPECT_EQ(test::Slurp(target), "mine\n");
    EXPECT_NE(rig.Summary().find("frames: C0 0"), std::string::npos);
}

// A usage error touches nothing: not the keyboard, and not the log, which is
// not even created.
TEST(Refusals, ArgumentsThatNameNoKeyboardOrOneTwiceAreUsageErrors)
{
    DownloadRig rig({});
    const std::string image = rig.Sample("keyboard-small.s19");
    const std::string log = rig.scratch.Path() + "/station.csv";
    const std::string link = rig.scratch.Path() + "/same-keyboard";
    ASSERT_EQ(::symlink(rig.device.c_str(), link.c_str()), 0);
    const std::string fifo = rig.scratch.Path() + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    DownloadRig other({});  // another keyboard, whose line a log must never go down
    struct Case {
        std::vector<std::string> targets;
        std::string err;
    };
    for (const Case& c : {
             Case{{"--device", ""}, "--device takes a device path, not an empty one"},
             Case{{"--device", rig.device, "--device", rig.device}, rig.device + " names a device already given"},
             Case{{"--device", rig.device, "--device", link}, link + " names a device already given"},
             Case{{"--com", "1,1"}, "COM1 names a device already given"},
             Case{{"--device", "--json"}, "--device needs a value, not the option '--json'"},
             Case{{"--device", rig.device, "--wait"}, "--wait needs a value"},
             // A script with an unset variable must not lose its log unseen.
             Case{{"--device", rig.device, "--log", ""}, "--log takes a file name, not an empty one"},
             // A CSV line appended to the image or to the port harms the firmware.
             Case{{"--device", rig.device, "--log", image}, "the log \"" + image + "\" is the image file"},
             Case{{"--device", rig.device, "--log", link}, "the log \"" + link + "\" is the device of " + rig.device},
             // A log is a regular file: not a terminal, a device or a FIFO.
             Case{{"--device", rig.device, "--log", other.device}, "the log \"" + other.device + "\" is not a regular file"},
             Case{{"--device", rig.device, "--log", "/dev/null"}, "the log \"/dev/null\" is not a regular file"},
             Case{{"--device", rig.device, "--log", fifo}, "the log \"" + fifo + "\" is not a regular file"},
             Case{{"--device", rig.device, "--log", rig.scratch.Path()}, "is not a regular file"},
             // A second value would silently drop the first: "--log a --log b" never wrote a.
             Case{{"--device", rig.device, "--log", log, "--log", log + ".second"}, "--log is given twice; give it once"},
             Case{{"--device", rig.device, "--wait", "1", "--wait", "2"}, "--wait is given twice; give it once"},
         }) {
        std::vector<std::string> arguments = {"download", image};
        if (std::find(c.targets.begin(), c.targets.end(), "--log") == c.targets.end()) {
            arguments.insert(arguments.end(), {"--log", log});
        }
        arguments.insert(arguments.end(), c.targets.begin(), c.targets.end());
        ChildProcess cli(TAVEXDL_CLI, arguments);
        EXPECT_EQ(cli.Wait(10000), 2) << testing::PrintToString(arguments);
        const std::string err = cli.Err();
        EXPECT_NE(err.find(c.err), std::string::npos) << err;
        EXPECT_NE(err.find("usage: tavexdl-cli download FILE"), std::string::npos) << err;
        EXPECT_NE(::access(log.c_str(), F_OK), 0) << "the log was created";
    }
    EXPECT_EQ(test::Slurp(image), test::Slurp(std::string(TAVEX_EXAMPLES) + "/keyboard-small.s19"));
    EXPECT_NE(rig.Summary().find("frames: C0 0"), std::string::npos);
    EXPECT_NE(other.Summary().find("frames: C0 0"), std::string::npos);
}

// Two nodes of one device are one keyboard: two sessions would fight over
// it, and a log on the other node would write its lines down the keyboard's
// line. Both are told as the same device, not merely as no regular file.
TEST(Refusals, ASecondNodeOfADeviceIsTheSameDevice)
{
    DownloadRig rig({});
    struct stat attributes {};
    ASSERT_EQ(::stat(rig.device.c_str(), &attributes), 0);
    const std::string node = rig.scratch.Path() + "/second-node";
    if (::mknod(node.c_str(), S_IFCHR | 0600, attributes.st_rdev) != 0) {
        GTEST_SKIP() << "making a device node needs CAP_MKNOD";
    }
    const std::string image = rig.Sample("keyboard-small.s19");
    ChildProcess twice(TAVEXDL_CLI, {"download", image, "--device", rig.device, "--device", node});
    EXPECT_EQ(twice.Wait(10000), 2);
    EXPECT_NE(twice.Err().find(node + " names a device already given"), std::string::npos) << twice.Err();
    ChildProcess logged(TAVEXDL_CLI, {"download", image, "--device", rig.device, "--log", node});
    EXPECT_EQ(logged.Wait(10000), 2);
    const std::string err = logged.Err();
    EXPECT_NE(err.find("the log \"" + node + "\" is the device of " + rig.device), std::string::npos) << err;
    EXPECT_NE(rig.Summary().find("frames: C0 0"), std::string::npos);
}

// Two keyboards, and a working folder (the first one's scratch folder) with
// a folder pts/ in it, where "pts/N" can name the first keyboard while
// /dev/pts/N is the other one.
struct KeyboardsBehindNames {
    KeyboardsBehindNames() { EXPECT_EQ(::mkdir((folder + "/pts").c_str(), 0700), 0); }

    DownloadRig named{std::vector<std::string>{}};
    DownloadRig other{std::vector<std::string>{}};
    const std::string image = named.Sample("keyboard-small.s19");
    const std::string folder = named.scratch.Path();
    const std::string othersPtsName = "pts/" + other.device.substr(other.device.rfind('/') + 1);
};

// The port opens the very file the command line names: a name without a
// slash is in the working folder, not in /dev, whatever the name looks like
// (even "pts/N" of another keyboard) and whatever bytes it holds.
TEST(DeviceNames, ARelativeNameIsTheFileInTheWorkingFolder)
{
    KeyboardsBehindNames keyboards;
    DownloadRig& named = keyboards.named;
    const std::string& folder = keyboards.folder;
    const std::string& image = keyboards.image;
    for (const std::string& name : {keyboards.othersPtsName, std::string("kb"), std::string("k\xff\xfe")}) {
        ASSERT_EQ(::symlink(named.device.c_str(), (folder + "/" + name).c_str()), 0) << name;
        ChildProcess cli("/bin/sh", {"-c", "cd \"$0\" && exec \"$1\" download \"$2\" --device \"$3\"", folder,
                                     TAVEXDL_CLI, image, name});
        EXPECT_EQ(cli.Wait(30000), 0) << name << "\n" << cli.Err();
    }
    const std::string writtenSummary = named.Summary();
    EXPECT_NE(writtenSummary.find("blocks written: 21"), std::string::npos) << writtenSummary;
    EXPECT_NE(writtenSummary.find("tables: 3"), std::string::npos) << writtenSummary;
    EXPECT_NE(keyboards.other.Summary().find("frames: C0 0"), std::string::npos);
}

// TAVEXDL_COM<N> names one file for the program's checks and for the port:
// a relative name is the file in the working folder, as a --device name is,
// never /dev's file of that name (here the other keyboard's); --wait finds
// it there too. One that names no file is refused naming the file it was
// taken as.
TEST(DeviceNames, ARelativeComMappingIsTheFileInTheWorkingFolder)
{
    KeyboardsBehindNames keyboards;
    const std::string& folder = keyboards.folder;
    const std::string& image = keyboards.image;
    const std::string& sameAsOthers = keyboards.othersPtsName;
    ASSERT_EQ(::symlink(keyboards.named.device.c_str(), (folder + "/" + sameAsOthers).c_str()), 0);
    // $0 the folder, $1 the mapping, $2 the program, $3 the image, then options.
    const char* const script =
        "cd \"$0\" && export TAVEXDL_COM1=\"$1\" && cli=\"$2\" image=\"$3\" && shift 3 && "
        "exec \"$cli\" download \"$image\" --com 1 --json \"$@\"";
    for (const std::vector<std::string>& options : {std::vector<std::string>{}, std::vector<std::string>{"--wait", "3"}}) {
        std::vector<std::string> arguments = {"-c", script, folder, sameAsOthers, TAVEXDL_CLI, image};
        arguments.insert(arguments.end(), options.begin(), options.end());
        ChildProcess cli("/bin/sh", arguments);
        EXPECT_EQ(cli.Wait(30000), 0) << testing::PrintToString(options) << "\n" << cli.RestOfOut() << cli.Err();
    }
    const std::string writtenSummary = keyboards.named.Summary();
    EXPECT_NE(writtenSummary.find("tables: 2"), std::string::npos) << writtenSummary;
    EXPECT_NE(keyboards.other.Summary().find("frames: C0 0"), std::string::npos);

    ChildProcess missing("/bin/sh", {"-c", script, folder, "pts/none", TAVEXDL_CLI, image});
    EXPECT_EQ(missing.Wait(30000), 1);
    const std::string out = missing.RestOfOut();
    EXPECT_NE(out.find(folder + "/pts/none: No such file or directory"), std::string::npos) << out;
}

TEST(Refusals, ADeviceThatCannotBeOpenedIsReportedWithTheReason)
{
    DownloadRig rig({});
    const std::string image = rig.Sample("keyboard-small.s19");
    const std::string plainFile = rig.scratch.Write("not-a-port", "");
    // A socket cannot be opened (ENXIO): the port library has no error of its
    // own for that, so the category comes from the system's error number.
    const std::string socketPath = rig.scratch.Path() + "/socket";
    const int listening = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::copy(socketPath.begin(), socketPath.end(), address.sun_path);
    ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    const int held = ::open(rig.device.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);  // another program's claim
    ASSERT_GE(held, 0);
    ASSERT_EQ(::flock(held, LOCK_EX | LOCK_NB), 0);
    struct Case {
        std::string device;
        std::string reason;
        std::string category;  // the JSON end event's "reason"
    };
    for (const Case& c : {
             Case{rig.scratch.Path() + "/missing", "No such file or directory", "not-found"},
             Case{plainFile, "not a serial port)", "unsupported"},
             Case{"/dev/null", "not a serial port)", "unsupported"},
             Case{socketPath, "No such device or address", "not-found"},
             Case{rig.device, "in use by another program", "in-use"},
         }) {
        SCOPED_TRACE(c.device);
        ChildProcess cli(TAVEXDL_CLI, {"download", image, "--device", c.device});
        EXPECT_EQ(cli.Wait(10000), 1);
        const std::string err = cli.Err();
        const std::string start = "Error: COM 1 could not be opened. (" + c.device + ": " + c.reason;
        EXPECT_EQ(err.rfind(start, 0), 0U) << err;
        EXPECT_EQ(err.substr(err.size() - 2), ")\n") << err;

        ChildProcess json(TAVEXDL_CLI, {"download", image, "--device", c.device, "--json"});
        EXPECT_EQ(json.Wait(10000), 1);
        const std::string out = json.RestOfOut();
        EXPECT_NE(out.find("\"result\":\"failed\",\"reason\":\"" + c.category + "\""), std::string::npos) << out;
    }
    ::close(held);
    ::close(listening);

    ChildProcess traced(TAVEXDL_CLI, {"download", image, "--device", rig.scratch.Path() + "/missing", "--trace"});
    EXPECT_EQ(traced.Wait(10000), 1);
    const std::string trace = traced.Err();
    EXPECT_NE(trace.find(" us open     failed: " + rig.scratch.Path() + "/missing: No such file or directory\n"),
              std::string::npos)
        << trace;

    DownloadRig missing({});
    EXPECT_EQ(missing.Download(image, {"--device", "/dev/null/none"}), 1);  // two devices: JSON carries "device"
    EXPECT_TRUE(std::any_of(missing.events.begin(), missing.events.end(), [](const std::string& event) {
        return event.find("\"event\":\"message\",\"text\":\"Error: COM 1 could not be opened.\",\"detail\":"
                          "\"/dev/null/none: ") != std::string::npos;
    })) << testing::PrintToString(missing.events);
}

TEST(Refusals, DevicesTheDescriptorsCannotCarryFailAloneAndLeaveNothingBehind)
{
    std::vector<std::unique_ptr<DownloadRig>> keyboards;
    // The program's own descriptors and two devices' fit, a third's not.
    const std::size_t limit = 16 + kRuntimeReserve;
    std::string command = "ulimit -n " + std::to_string(limit) + "; exec " + std::string(TAVEXDL_CLI) + " download ";
    for (int i = 0; i < 3; ++i) {
        keyboards.push_back(std::make_unique<DownloadRig>(std::vector<std::string>{}));
        command += (i == 0 ? keyboards[0]->Sample("keyboard-small.s19") : std::string()) + " --device " +
                   keyboards.back()->device;
    }
    ChildProcess cli("/bin/sh", {"-c", command});
    EXPECT_EQ(cli.Wait(30000), 1);
    const std::string out = cli.RestOfOut();
    std::size_t good = 0;
    std::size_t refused = 0;
    for (const auto& keyboard : keyboards) {
        const bool wrote = keyboard->Summary().find("blocks written: 7") != std::string::npos;
        const bool wasRefused = out.find("Error: The device \"" + keyboard->device +
                                         "\" was not started: too few file descriptors are left. "
                                         "(Too many open files)") != std::string::npos;
        EXPECT_NE(wrote, wasRefused) << keyboard->device << "\n" << out << cli.Err();
        good += wrote ? 1 : 0;
        refused += wasRefused ? 1 : 0;
        // Qt names a port's lock file after the device.
        std::string lock = "/run/lock/LCK.." + keyboard->device.substr(5);
        std::replace(lock.begin() + 10, lock.end(), '/', '_');
        EXPECT_NE(::access(lock.c_str(), F_OK), 0) << lock;
    }
    EXPECT_EQ(good, 2U) << out;
    EXPECT_EQ(refused, 1U) << out;
}

} // namespace
} // namespace tavex
