/*
 * Bridges the project's UTF-8 strings and the system's UTF-16, turns a system error code into
 * trimmed text and a category, and gets the running program's full path by growing its buffer
 * until the whole path fits.
 */
#include "platform/win32/windows_api.h"

#include <utility>

namespace tavex {

namespace {

// Searched in order by SystemErrorCategory; a code not listed here is kOther.
constexpr std::pair<DWORD, ErrorCategory> kErrorCategories[] = {
    {ERROR_FILE_NOT_FOUND, ErrorCategory::kNotFound},
    {ERROR_PATH_NOT_FOUND, ErrorCategory::kNotFound},
    {ERROR_ACCESS_DENIED, ErrorCategory::kPermission},
    {ERROR_SHARING_VIOLATION, ErrorCategory::kInUse},
    {ERROR_LOCK_VIOLATION, ErrorCategory::kInUse},
    {ERROR_TOO_MANY_OPEN_FILES, ErrorCategory::kTooManyOpenFiles},
    {ERROR_DEVICE_NOT_CONNECTED, ErrorCategory::kLost},
};

} // namespace

ErrorCategory SystemErrorCategory(DWORD error)
{
    for (const auto& [code, category] : kErrorCategories) {
        if (code == error) {
            return category;
        }
    }
    return ErrorCategory::kOther;
}

std::wstring WideFromUtf8(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    // Sized first with no output buffer; passing the length rather than -1 leaves the terminating
    // null out, so the string holds exactly the converted units.
    const int wideSize = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(wideSize), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), wideSize);
    return wide;
}

std::string Utf8FromWide(const std::wstring& text)
{
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int narrowSize = WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(narrowSize), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), narrowSize, nullptr, nullptr);
    return narrow;
}

std::string SystemErrorText(DWORD error)
{
    wchar_t* buffer = nullptr;
    // The system allocates the buffer, hence the LocalFree below.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, error,
        0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    std::wstring text = length > 0 ? std::wstring(buffer, length) : std::wstring();
    LocalFree(buffer);
    // Trims the trailing line end and full stop, so "Access is denied.\r\n" becomes "Access is
    // denied".
    while (!text.empty() && (text.back() == L'\n' || text.back() == L'\r' || text.back() == L' ' ||
                             text.back() == L'.')) {
        text.pop_back();
    }
    if (text.empty()) {
        return "system error " + std::to_string(error);
    }
    return Utf8FromWide(text);
}

std::wstring OwnProgramPath()
{
    constexpr std::size_t kLongestPath = 32768;  // the system's limit, in UTF-16 units
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            return {};
        }
        // A result equal to the buffer size means the path was cut short; sizes double from 260
        // through 520 and on to 33280, past the limit, where a path still cut short gives empty.
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        if (path.size() >= kLongestPath) {
            return {};
        }
        path.resize(path.size() * 2);
    }
}

} // namespace tavex
