/*
 * Writes the registry entries through which the system starts this program as a local automation
 * server. RefreshClassEntries takes the program's own path, quotes it as the server command, and
 * has WriteClassEntries write five default values under each Software\Classes key it can open.
 * Failures are passed over in silence.
 */
#include "gui/win32/automation/class_registration.h"

#include "gui/win32/automation/automation_server.h"

#include <objbase.h>

namespace tavex {

namespace {

// Creates keyName under root when it is missing and sets its unnamed default value to a string.
// The answer is false when either step fails, and an opened key is closed either way.
bool WriteDefaultValue(HKEY root, const std::wstring& keyName, const std::wstring& value)
{
    HKEY key = nullptr;
    if (RegCreateKeyExW(root, keyName.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    // REG_SZ lengths are in bytes and include the closing null: "abc" is (3 + 1) * 2 = 8 bytes.
    const auto bytes = static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t));
    const LSTATUS written =
        RegSetValueExW(key, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()), bytes);
    RegCloseKey(key);
    return written == ERROR_SUCCESS;
}

} // namespace

std::wstring ClassIdText(REFGUID classId)
{
    wchar_t text[40] = {};
    // StringFromGUID2 answers the characters written including the null, 39 for the braced form,
    // and 0 when the buffer is too small, which yields an empty string.
    const int length = StringFromGUID2(classId, text, 40);
    return length > 0 ? std::wstring(text, static_cast<std::size_t>(length - 1)) : std::wstring();
}

std::wstring LocalServerCommand(const std::wstring& programPath)
{
    return L"\"" + programPath + L"\"";
}

bool WriteClassEntries(HKEY classes, const std::wstring& localServerCommand)
{
    const std::wstring progId = kAutomationProgId;
    const std::wstring classKey = L"CLSID\\" + ClassIdText(kAutomationClassId);
    const struct {
        std::wstring key;
        std::wstring value;
    } entries[] = {
        {progId, progId},
        {progId + L"\\CLSID", ClassIdText(kAutomationClassId)},
        {classKey, progId},
        {classKey + L"\\ProgID", progId},
        {classKey + L"\\LocalServer32", localServerCommand},
    };
    bool allWritten = true;
    for (const auto& entry : entries) {
        // The write comes before && so that one failed entry does not skip the writes after it.
        allWritten = WriteDefaultValue(classes, entry.key, entry.value) && allWritten;
    }
    return allWritten;
}

void RefreshClassEntries()
{
    const std::wstring path = OwnProgramPath();
    // Without the program's own path there is no command to register.
    if (path.empty()) {
        return;
    }
    const std::wstring command = LocalServerCommand(path);
    // Windows reads the user's registrations first. Wine 8 reads class
    // registrations only under HKEY_LOCAL_MACHINE\Software\Classes, so the
    // machine's entries are written as well wherever that is allowed (it is
    // under wine; on Windows it takes an administrator's rights).
    const HKEY roots[] = {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE};
    for (HKEY root : roots) {
        HKEY classes = nullptr;
        if (RegCreateKeyExW(root, L"Software\\Classes", 0, nullptr, REG_OPTION_NON_VOLATILE,
                            KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &classes, nullptr) != ERROR_SUCCESS) {
            // A root that cannot be opened for writing is skipped, and the other root is still
            // tried.
            continue;
        }
        WriteClassEntries(classes, command);
        RegCloseKey(classes);
    }
}

} // namespace tavex
