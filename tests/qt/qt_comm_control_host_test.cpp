// The host, the COM number's device, and the adapter driving a real control.

#include "control_fixture.h"
#include "scoped_environment.h"
#include "serial/ccomport.h"
#include "serial/comm_event.h"
#include "serial/platform_comm_control_host.h"
#include "serial/qt/comm_control.h"

#include <QEventLoop>

#include <thread>

namespace tavex::test {
namespace {

using namespace std::chrono_literals;

// The application's thread, or one that runs an event loop of its own as
// the command line's device threads do; never a thread without one.
TEST(PlatformCommControlHost, MakesControlsOnlyOnAThreadWithAnEventLoop)
{
    // A host built without a device path, unlike the one given a pseudo-terminal's path further
    // down.
    PlatformCommControlHost host;
    EXPECT_TRUE(host.CreateEventReceiver());
    const std::unique_ptr<ICommControl> control = host.CreateControl();
    ASSERT_NE(control, nullptr);
    EXPECT_FALSE(control->GetPortOpen());

    bool receiverElsewhere = true;
    bool controlElsewhere = true;
    // A plain std::thread runs no Qt event loop, so both factories must refuse there:
    // CreateEventReceiver answers false and CreateControl a null pointer.
    std::thread other([&] {
        receiverElsewhere = host.CreateEventReceiver();
        controlElsewhere = host.CreateControl() != nullptr;
    });
    other.join();
    EXPECT_FALSE(receiverElsewhere);
    EXPECT_FALSE(controlElsewhere);

    bool receiverWithLoop = false;
    bool controlWithLoop = false;
    std::thread withLoop([&] {
        // Constructing a QEventLoop on this thread is enough for the host to accept it, though the
        // loop is never run.
        const QEventLoop loop;
        receiverWithLoop = host.CreateEventReceiver();
        controlWithLoop = host.CreateControl() != nullptr;
    });
    withLoop.join();
    EXPECT_TRUE(receiverWithLoop);
    EXPECT_TRUE(controlWithLoop);
}

TEST(QtCommControl, OpensTheDeviceItsComNumberMapsTo)
{
    PseudoTerminal peer;
    // The variable named after COM number 7 points at the pseudo-terminal, so SetCommPort(7)
    // followed by an open reaches that device.
    const ScopedEnvironment variable("TAVEXDL_COM7", peer.SlavePath());
    QtCommControl control;
    control.SetCommPort(7);
    control.SetPortOpen(true);
    control.SetOutput(BytesOf("\x06\x07"));
    EXPECT_EQ(peer.ReadWithoutEvents(2, 10s), "\x06\x07");
}

// Collects the event codes the port reports; Record has the callback form SetNotify takes, with
// this object passed back as the context.
struct Received {
    std::vector<int> eventCodes;
    static void Record(void* context, int eventCode)
    {
        static_cast<Received*>(context)->eventCodes.push_back(eventCode);
    }
};

TEST(QtCommControl, CarriesTheMainWindowSettingsThroughTheAdapter)
{
    PseudoTerminal peer;
    PlatformCommControlHost host(peer.SlavePath());
    CComPort port(host);
    ASSERT_TRUE(port.CreateEventWindow());
    ASSERT_TRUE(port.CreateControl());
    Received received;
    port.SetNotify(&received, &Received::Record);

    // Every property is written while the port is still closed.
    ASSERT_TRUE(port.ApplySettings(MainWindowPortSettings()));
    // Opening afterwards must carry the applied settings to the device: the slave's termios reads
    // back 19200 as its output speed.
    port.SetPortOpen(true);
    const termios line = peer.SlaveTermios();
    EXPECT_EQ(cfgetospeed(&line), B19200);
    port.WriteOutput(BytesOf("\x06\x01").data(), 2);
    EXPECT_EQ(peer.ReadWithoutEvents(2, 10s), "\x06\x01");

    // The peer's byte reaches the callback only while Qt events run, hence RunEventsUntil; exactly
    // one receive event must come before the byte is read out.
    peer.Write("\x15");
    RunEventsUntil([&] { return !received.eventCodes.empty(); });
    EXPECT_EQ(received.eventCodes, std::vector<int>{kEventReceive});
    EXPECT_EQ(port.ReadInput(), BytesOf("\x15"));
}

} // namespace
} // namespace tavex::test
