/*
 * Gives the program's name for captions: its file name without folder or extension.
 */
#include "gui/win32/program_name.h"

#include "platform/win32/windows_api.h"

namespace tavex {

// Cuts after the last '\', '/' or ':' and before the last dot unless that dot leads:
// "C:\tools\tavexdl.exe" gives "tavexdl".
std::wstring ProgramNameFromPath(std::wstring_view path)
{
    const std::size_t slash = path.find_last_of(L"\\/:");
    std::wstring_view name = slash == std::wstring_view::npos ? path : path.substr(slash + 1);
    const std::size_t dot = name.rfind(L'.');
    if (dot != std::wstring_view::npos && dot > 0) {
        name = name.substr(0, dot);
    }
    return std::wstring(name);
}

std::wstring ProgramName() { return ProgramNameFromPath(OwnProgramPath()); }

} // namespace tavex
