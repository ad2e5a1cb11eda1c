// What a pseudo-terminal's driver offers beyond termios: no modem lines, no
// low-latency setting, no line error counts, an output queue that is always
// empty, but locks like any device. The Qt back end declares the same of it.

#include "pseudo_terminal.h"
#include "serial/posix/exclusive_claim.h"
#include "serial/posix/linux_serial_ioctl.h"
#include "serial/qt/port_backend.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace tavex::test {
namespace {

TEST(PseudoTerminalDriver, HasNoModemLinesNorLowLatencyNorLineErrorCounts)
{
    PseudoTerminal peer;
    const SlaveDescriptor slave(peer);
    EXPECT_FALSE(HasModemLines(slave.Fd()));
    EXPECT_FALSE(SetLowLatency(slave.Fd()));
    EXPECT_FALSE(ReadLineErrorCounts(slave.Fd()).has_value());
}

// What the back end declares of the device, and a line asked of a device
// that has none: the driver's refusal is taken as no such line, not as a
// fault, and the declaration stays true.
TEST(QtPortBackendOnAPseudoTerminal, DeclaresWhatTheDeviceLacksAndTakesAMissingLineAsNone)
{
    PseudoTerminal peer;
    QtPortBackend backend;
    EXPECT_EQ(backend.Capabilities(), DeviceCapabilities());
    backend.Open(peer.SlavePath(), PortState{}, 1024, 512);
    EXPECT_EQ(backend.Capabilities(), PseudoTerminalCapabilities());
    EXPECT_EQ(backend.SetModemLine(ModemLine::kDtr, true), std::nullopt);
    EXPECT_FALSE(backend.Capabilities().Has(DeviceCapability::kModemLines));
    backend.Close();
    EXPECT_EQ(backend.Capabilities(), DeviceCapabilities());
}

// The bytes pass to the other side at once, read or not: the queue tells a
// close nothing about the wire, which is why it goes by the wire time too.
TEST(PseudoTerminalDriver, ReportsItsOutputQueueEmptyWithBytesUnreadOnTheOtherSide)
{
    PseudoTerminal peer;
    const SlaveDescriptor slave(peer);
    ASSERT_EQ(::write(slave.Fd(), "\x06\x01\x02", 3), 3);
    EXPECT_EQ(OutputQueueBytes(slave.Fd()), std::optional<std::size_t>(0));
    EXPECT_EQ(peer.ReadWithoutEvents(3, std::chrono::seconds(2)), "\x06\x01\x02");
}

TEST(OutputQueueBytes, IsEmptyForADescriptorThatIsNoTerminal)
{
    int ends[2];
    ASSERT_EQ(::pipe(ends), 0);
    EXPECT_FALSE(OutputQueueBytes(ends[1]).has_value());
    ::close(ends[0]);
    ::close(ends[1]);
}

TEST(ClaimExclusively, GivesTheDeviceToOneHandleAtATime)
{
    PseudoTerminal peer;
    const SlaveDescriptor second(peer);
    {
        const SlaveDescriptor first(peer);
        EXPECT_EQ(ClaimExclusively(first.Fd()), ClaimResult::kClaimed);
        EXPECT_EQ(ClaimExclusively(second.Fd()), ClaimResult::kHeldElsewhere);
    }
    EXPECT_EQ(ClaimExclusively(second.Fd()), ClaimResult::kClaimed);
}

} // namespace
} // namespace tavex::test
