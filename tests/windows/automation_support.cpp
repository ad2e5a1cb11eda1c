/*
 * Implements the helpers the automation tests share. Activation asks COM for the class from a
 * local server only and hands back an owned IDispatch, which ExpectNoMembers then probes.
 * ProcessEndWithin turns a wait into an optional exit code. The hidden window uses a class with
 * the default window procedure, registered on each construction, and the queue and registry
 * helpers act on the calling thread and on the keys they are given.
 */
#include "automation_support.h"

#include "gui/win32/automation/automation_server.h"
#include "gui/win32/automation/class_registration.h"

#include <gtest/gtest.h>

#include <objbase.h>

namespace tavex::test {

namespace {

constexpr const wchar_t* kWindowClass = L"TavexAutomationTestWindow";

void RegisterWindowClass()
{
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = kWindowClass;
    RegisterClassW(&windowClass);  // a second registration fails, harmlessly
}

} // namespace

ComHeld<IDispatch> ActivateAutomationObject()
{
    void* object = nullptr;
    // CLSCTX_LOCAL_SERVER: the object must come from another process, never from an in-process
    // server.
    const HRESULT result = CoCreateInstance(kAutomationClassId, nullptr, CLSCTX_LOCAL_SERVER, IID_IDispatch, &object);
    // On failure the HRESULT is shown in hex, `object` stays null and a null holder is returned.
    EXPECT_EQ(result, S_OK) << std::hex << static_cast<unsigned long>(result);
    return ComHeld<IDispatch>(static_cast<IDispatch*>(object));
}

void ExpectNoMembers(IDispatch& object)
{
    // Starts at 7, not 0, so a call that leaves the count unwritten fails the check.
    UINT typeInfoCount = 7;
    EXPECT_EQ(object.GetTypeInfoCount(&typeInfoCount), S_OK);
    EXPECT_EQ(typeInfoCount, 0u);
    wchar_t visible[] = L"Visible";
    LPOLESTR names[] = {visible};
    DISPID id = 1;
    EXPECT_EQ(object.GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), DISP_E_UNKNOWNNAME);
    DISPPARAMS noArguments = {nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(object.Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET, &noArguments, &result,
                            nullptr, nullptr),
              DISP_E_MEMBERNOTFOUND);
}

std::optional<DWORD> ProcessEndWithin(HANDLE process, DWORD limitMs)
{
    // A timeout or a failed wait gives empty; the exit code is read only once the process has
    // signalled.
    if (WaitForSingleObject(process, limitMs) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

HiddenWindow::HiddenWindow()
{
    RegisterWindowClass();
    // Created without WS_VISIBLE, so the window stays hidden.
    handle_ = CreateWindowExW(0, kWindowClass, L"TavexDL test", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                              200, 100, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
}

HiddenWindow::~HiddenWindow()
{
    if (handle_ != nullptr) {
        DestroyWindow(handle_);
    }
}

bool TakePosted(HWND window, UINT message)
{
    MSG taken;
    // The message type is checked as well as the peek's result, since a quit request can come
    // through whatever the filter.
    return PeekMessageW(&taken, window, message, message, PM_REMOVE) != FALSE && taken.message == message;
}

void DropPosted()
{
    MSG taken;
    // Takes messages off until none is left.
    while (PeekMessageW(&taken, nullptr, 0, 0, PM_REMOVE)) {
    }
}

std::optional<std::wstring> ReadDefaultValue(HKEY root, const std::wstring& keyName)
{
    DWORD bytes = 0;
    // With no buffer, the first call only gives the size in bytes, terminator included.
    if (RegGetValueW(root, keyName.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    std::wstring value(bytes / sizeof(wchar_t), L'\0');
    if (RegGetValueW(root, keyName.c_str(), nullptr, RRF_RT_REG_SZ, nullptr, value.data(), &bytes) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Cuts at the first null: a value of 10 bytes makes 5 wide characters, the last being the
    // terminator, which this drops.
    value.resize(wcsnlen(value.c_str(), value.size()));
    return value;
}

void RemoveClassEntries(HKEY classes)
{
    RegDeleteTreeW(classes, kAutomationProgId);
    RegDeleteTreeW(classes, (L"CLSID\\" + ClassIdText(kAutomationClassId)).c_str());
}

} // namespace tavex::test
