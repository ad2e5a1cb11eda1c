// "TavexDL.Application" as a client sees it: activated through COM in a
// process of its own (tavex_automation_test_server.exe, registered here as
// the class's local server), an object without members, and a server that
// ends when the client lets go.

#include "automation_support.h"
#include "gui/win32/automation/automation_server.h"
#include "gui/win32/automation/class_registration.h"

#include <gtest/gtest.h>

#include <objbase.h>
#include <oaidl.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

namespace tavex {
namespace {

using test::ActivateAutomationObject;
using test::ComHeld;
using test::ExpectNoMembers;
using test::ProcessEndWithin;
using test::ReadDefaultValue;
using test::ForEachClasses;
using test::RemoveClassEntries;

// How long a server has to end once its last reference is gone; the shorter waits below check that
// a server still runs.
constexpr DWORD kServerEndLimit = 10000;  // ms

std::wstring ServerPath()
{
    std::wstring path = OwnProgramPath();
    // Keeps the path up to and including the last backslash and puts the server's name after it;
    // with no backslash, npos + 1 wraps to 0 and only the name is left.
    return path.substr(0, path.find_last_of(L'\\') + 1) + L"tavex_automation_test_server.exe";
}

// One line of the report file, written by a server: its process id and its main window's handle as
// a number.
struct ServerSeen {
    DWORD processId = 0;
    // A 64-bit number, so any handle value fits; it is turned back into an HWND before a message
    // is posted to it.
    unsigned long long window = 0;
};

// Gives the test thread a COM apartment and a report file in the temp directory whose name holds
// this process's id.
struct ClientFixture : testing::Test {
    ClientFixture()
    {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        wchar_t directory[MAX_PATH + 1] = {};
        GetTempPathW(MAX_PATH + 1, directory);
        reportPath = std::wstring(directory) + L"tavex-automation-" + std::to_wstring(GetCurrentProcessId()) +
                     L".txt";
        // Removes a report left by a run with the same process id, so Reports sees only this
        // test's servers.
        DeleteFileW(reportPath.c_str());
    }

    ~ClientFixture() override
    {
        // Class entries go first so the next test starts unregistered; a watched server still
        // running is then killed with code 99, which no test expects.
        ForEachClasses([](HKEY classes) { RemoveClassEntries(classes); });
        for (HANDLE process : processes) {
            if (WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
                TerminateProcess(process, 99);
            }
            CloseHandle(process);
        }
        DeleteFileW(reportPath.c_str());
        CoUninitialize();
    }

    // The test server as the class's local server, reporting to this test.
    void RegisterTestServer()
    {
        // The report path follows the server path on the command line, so each server started
        // through COM knows where to report.
        const std::wstring command = LocalServerCommand(ServerPath()) + L" " + LocalServerCommand(reportPath);
        ForEachClasses([&](HKEY classes) { WriteClassEntries(classes, command); });
    }

    // Each line the servers reported so far.
    std::vector<ServerSeen> Reports() const
    {
        std::vector<ServerSeen> seen;
        FILE* file = _wfopen(reportPath.c_str(), L"r");
        if (file == nullptr) {
            return seen;
        }
        ServerSeen line;
        // Reading stops at the first line that does not give both numbers, so a partly written
        // last line is left out.
        while (std::fscanf(file, "%lu %llu", &line.processId, &line.window) == 2) {
            seen.push_back(line);
        }
        std::fclose(file);
        return seen;
    }

    // Rights to wait on, read the exit code of and terminate the process; the handle joins
    // `processes` so the destructor closes it. Null when the process cannot be opened.
    HANDLE Watch(DWORD processId)
    {
        HANDLE process = OpenProcess(SYNCHRONIZE | PROCESS_QUERY_LIMITED_INFORMATION | PROCESS_TERMINATE, FALSE,
                                     processId);
        if (process != nullptr) {
            processes.push_back(process);
        }
        return process;
    }

    // The server's exit code once it has ended; empty if it still runs.
    static std::optional<DWORD> EndOf(HANDLE process, DWORD limit = kServerEndLimit)
    {
        return ProcessEndWithin(process, limit);
    }

    std::wstring reportPath;
    std::vector<HANDLE> processes;
};

using AutomationClient = ClientFixture;

TEST_F(AutomationClient, GetsAnObjectWithoutMembersWhoseReleaseEndsTheServer)
{
    RegisterTestServer();
    ComHeld<IDispatch> object = ActivateAutomationObject();
    ASSERT_NE(object, nullptr);
    // The server's report must be written by the time activation returns, as it is read straight
    // after.
    const std::vector<ServerSeen> seen = Reports();
    ASSERT_EQ(seen.size(), 1u);
    HANDLE server = Watch(seen[0].processId);
    ASSERT_NE(server, nullptr);
    // The object comes from a process of its own, not from the test's.
    EXPECT_NE(seen[0].processId, GetCurrentProcessId());

    ExpectNoMembers(*object);

    // Held, the server stays.
    EXPECT_EQ(EndOf(server, 500), std::nullopt);
    object.reset();
    // Exit code 0 is the clean end after the last reference goes.
    EXPECT_EQ(EndOf(server), 0u) << "0: its main window was closed";
}

TEST_F(AutomationClient, ANewRequestStartsAnotherServerAsTheClassIsForOneUse)
{
    RegisterTestServer();
    ComHeld<IDispatch> first = ActivateAutomationObject();
    // Each activation starts a new server, so two reports with different process ids are expected.
    ComHeld<IDispatch> second = ActivateAutomationObject();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    const std::vector<ServerSeen> seen = Reports();
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_NE(seen[0].processId, seen[1].processId);
    HANDLE firstServer = Watch(seen[0].processId);
    HANDLE secondServer = Watch(seen[1].processId);

    first.reset();
    EXPECT_EQ(EndOf(firstServer), 0u);
    // A short wait only: releasing the first object must not end the second server.
    EXPECT_EQ(EndOf(secondServer, 200), std::nullopt);
    second.reset();
    EXPECT_EQ(EndOf(secondServer), 0u);
}

TEST_F(AutomationClient, ClosingTheServersWindowWhileTheObjectIsHeldEndsTheServerCleanly)
{
    RegisterTestServer();
    ComHeld<IDispatch> object = ActivateAutomationObject();
    ASSERT_NE(object, nullptr);
    const std::vector<ServerSeen> seen = Reports();
    ASSERT_EQ(seen.size(), 1u);
    HANDLE server = Watch(seen[0].processId);

    // As the user's close button would.
    const auto window = reinterpret_cast<HWND>(static_cast<std::uintptr_t>(seen[0].window));
    ASSERT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0));
    EXPECT_EQ(EndOf(server), 0u) << "the program ends, without a fault, as its object goes with it";

    UINT typeInfoCount = 0;
    // With its server gone, a call on the still-held reference fails instead of reaching an
    // object.
    EXPECT_TRUE(FAILED(object->GetTypeInfoCount(&typeInfoCount)));
}

TEST_F(AutomationClient, APlainStartRegistersTheProgIdForCLSIDFromProgID)
{
    // Starts unregistered so the ProgID lookup fails before the plain start.
    ForEachClasses([](HKEY classes) { RemoveClassEntries(classes); });
    CLSID found = {};
    EXPECT_TRUE(FAILED(CLSIDFromProgID(kAutomationProgId, &found)));

    // "start-only" starts the server directly rather than through COM; it must register the class
    // and end with code 0 by itself.
    const std::wstring command = LocalServerCommand(ServerPath()) + L" " + LocalServerCommand(reportPath) +
                                 L" start-only";
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started = {};
    std::wstring line = command;
    // CreateProcessW may write into its command line, so a modifiable copy is passed.
    ASSERT_TRUE(CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                               &started));
    CloseHandle(started.hThread);
    processes.push_back(started.hProcess);
    ASSERT_EQ(EndOf(started.hProcess), 0u);

    ASSERT_EQ(CLSIDFromProgID(kAutomationProgId, &found), S_OK);
    EXPECT_TRUE(IsEqualCLSID(found, kAutomationClassId));
    // The registered local server is the server path alone, without the report path that the test
    // passed.
    EXPECT_EQ(ReadDefaultValue(HKEY_CLASSES_ROOT, L"CLSID\\" + ClassIdText(kAutomationClassId) + L"\\LocalServer32"),
              LocalServerCommand(ServerPath()));
}

} // namespace
} // namespace tavex
