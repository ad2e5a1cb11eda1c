// The Win32 control's devices and claims without a keyboard behind them, and
// its host.

#include "serial/win32/port_claim.h"
#include "serial/win32/comm_control.h"
#include "serial/platform_comm_control_host.h"

#include <gtest/gtest.h>

#include <thread>

namespace tavex {
namespace {

TEST(Win32ControlDevice, ComesFromTheComNumberOrTheDevicePath)
{
    // A control built without a device names COM1.
    Win32CommControl control;
    EXPECT_EQ(control.DeviceName(), R"(\\.\COM1)");
    control.SetCommPort(12);
    EXPECT_EQ(control.DeviceName(), R"(\\.\COM12)");
    control.SetDevicePath("com7");
    EXPECT_EQ(control.DeviceName(), R"(\\.\COM7)");
    // An empty device path falls back to the COM number set earlier, here 12.
    control.SetDevicePath("");
    EXPECT_EQ(control.DeviceName(), R"(\\.\COM12)");
    EXPECT_EQ(Win32CommControl("COM3").DeviceName(), R"(\\.\COM3)");
    EXPECT_EQ(Win32CommControl(R"(\\.\pipe\elsewhere)").DeviceName(), R"(\\.\pipe\elsewhere)");
}

// COM250 is no port of this machine's, nor of any wine prefix's.
TEST(Win32ControlDevice, AMissingPortGivesItsReasonAndStaysClosed)
{
    Win32CommControl control("COM250");
    try {
        control.SetPortOpen(true);
        FAIL() << "a missing port opened";
    } catch (const CommControlError& error) {
        const std::string message = error.what();
        // The message is the device name, ": ", then the reason.
        const std::string prefix = R"(\\.\COM250: )";
        ASSERT_EQ(message.substr(0, prefix.size()), prefix);
        const std::string reason = message.substr(prefix.size());
        EXPECT_EQ(reason, "No such file or directory") << "in the Linux port's words";
    }
    // After the failed open the control still reports itself closed.
    EXPECT_FALSE(control.GetPortOpen());
}

TEST(PortClaim, HoldsADeviceAgainstEveryOtherClaimUntilReleased)
{
    PortClaim first;
    PortClaim second;
    PortClaim other;
    EXPECT_EQ(first.Claim(R"(\\.\COM249)"), PortClaimResult::kClaimed);
    // A claim on the same device fails even within this process; a different device is claimed
    // independently.
    EXPECT_EQ(second.Claim(R"(\\.\COM249)"), PortClaimResult::kHeldElsewhere);
    EXPECT_EQ(other.Claim(R"(\\.\COM248)"), PortClaimResult::kClaimed);
    first.Release();
    // Once released, the device can be claimed by the claim that failed before.
    EXPECT_EQ(second.Claim(R"(\\.\COM249)"), PortClaimResult::kClaimed);
    // The claim name is in the Global namespace, with the device's backslashes turned into forward
    // slashes.
    EXPECT_EQ(PortClaimName(R"(\\.\COM1)"), L"Global\\TavexDL.port.//./COM1");
}

TEST(PlatformCommControlHost, MakesClosedControlsOnAThreadThatCanHaveWindows)
{
    PlatformCommControlHost host;
    EXPECT_TRUE(host.CreateEventReceiver());
    const std::unique_ptr<ICommControl> control = host.CreateControl();
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->GetPortOpen());

    bool madeElsewhere = false;
    // A host made on another thread also makes a control; the flag is read only after the join.
    std::thread other([&] { madeElsewhere = PlatformCommControlHost("COM5").CreateControl() != nullptr; });
    other.join();
    EXPECT_TRUE(madeElsewhere);
}

} // namespace
} // namespace tavex
