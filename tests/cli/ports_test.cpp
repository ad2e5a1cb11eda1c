// tavexdl-cli ports lists without opening: a pseudo-terminal the system does
// not list shows through the COM number that names it, and a download that
// holds it shows as its holder.

#include "download_rig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

namespace tavex {
namespace {

using test::ChildProcess;
using test::DownloadRig;

std::string Ports(const std::vector<std::string>& options)
{
    std::vector<std::string> arguments = {"ports"};
    arguments.insert(arguments.end(), options.begin(), options.end());
    ChildProcess ports(TAVEXDL_CLI, arguments);
    EXPECT_EQ(ports.Wait(10000), 0) << ports.Err();
    return ports.RestOfOut();
}

TEST(Ports, ListAMappedPseudoTerminalAndTheProgramThatHoldsIt)
{
    // Slow enough that the download still holds the port through two
    // listings, each a process of its own, on a loaded machine too.
    DownloadRig rig({"--processing-ms", "1000"});
    ASSERT_EQ(::setenv("TAVEXDL_COM7", rig.device.c_str(), 1), 0);
    EXPECT_NE(Ports({"--json"}).find("{\"device\":\"" + rig.device +
                                     "\",\"com\":[7],\"vendorId\":null,\"productId\":null,\"manufacturer\":null,"
                                     "\"product\":null,\"serialNumber\":null,\"driver\":null,\"systemName\":null,"
                                     "\"busy\":false,\"holderPid\":null,"
                                     "\"lacks\":\"modem lines, line-error counts, a low-latency mode\"}\n"),
              std::string::npos);

    ChildProcess download(TAVEXDL_CLI, {"download", rig.Sample("keyboard-small.s19"), "--device", rig.device, "--json"});
    for (std::string line = download.ReadLine(10000); line.find("Writing Block") == std::string::npos;
         line = download.ReadLine(10000)) {
        ASSERT_NE(line, "") << download.Err();
    }
    const std::string holder = std::to_string(download.Pid());
    const std::string listed = Ports({});
    EXPECT_NE(listed.find(rig.device + "  COM7  in use by process " + holder + "\n"), std::string::npos) << listed;
    EXPECT_NE(Ports({"--json"}).find("\"busy\":true,\"holderPid\":" + holder + ","), std::string::npos);
    EXPECT_EQ(download.Wait(30000), 0) << download.Err();
    EXPECT_NE(Ports({}).find(rig.device + "  COM7\n"), std::string::npos);
    ::unsetenv("TAVEXDL_COM7");
}

// A FIFO or a link to /dev/zero under a port's lock file name, put in /tmp
// by anyone, is never opened nor read: the listing ends, and names no holder.
TEST(Ports, ListAPortWhoseLockFileIsAFifoOrALinkToZero)
{
    DownloadRig rig({});
    ASSERT_EQ(::setenv("TAVEXDL_COM7", rig.device.c_str(), 1), 0);
    std::string lock = "/tmp/LCK.." + rig.device.substr(5);
    std::replace(lock.begin() + 10, lock.end(), '/', '_');
    for (const auto& plant : {+[](const char* path) { return ::mkfifo(path, 0666); },
                              +[](const char* path) { return ::symlink("/dev/zero", path); }}) {
        ASSERT_EQ(plant(lock.c_str()), 0);
        EXPECT_NE(Ports({"--json"}).find("\"busy\":false,\"holderPid\":null,"), std::string::npos);
        ::unlink(lock.c_str());
    }
    ::unsetenv("TAVEXDL_COM7");
}

// The listing on this machine's own ports, watched from /dev: no terminal
// device is opened (an open pulses DTR, which resets a keyboard). The
// pseudo-terminals of other tests live in /dev/pts, which the watch leaves out.
TEST(Ports, OpenNoTerminalDeviceOfThisMachine)
{
    const int watch = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    ASSERT_GE(watch, 0);
    ASSERT_GE(::inotify_add_watch(watch, "/dev", IN_OPEN), 0);
    Ports({});
    Ports({"--json"});
    std::vector<std::string> opened;
    alignas(inotify_event) char events[4096];
    for (ssize_t length; (length = ::read(watch, events, sizeof events)) > 0;) {
        for (ssize_t at = 0; at < length;) {
            const auto* event = reinterpret_cast<const inotify_event*>(events + at);
            if (event->len > 0 && std::string_view(event->name).starts_with("tty")) {
                opened.emplace_back(event->name);
            }
            at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        }
    }
    ::close(watch);
    EXPECT_EQ(opened, std::vector<std::string>{});
}

TEST(Ports, RefuseAnythingButJson)
{
    ChildProcess ports(TAVEXDL_CLI, {"ports", "--all"});
    EXPECT_EQ(ports.Wait(10000), 2);
    EXPECT_NE(ports.Err().find("usage: tavexdl-cli ports [--json]"), std::string::npos);
}

} // namespace
} // namespace tavex
