#pragma once

#include <QString>

namespace tavex {

// The device behind a COM number: the one the environment variable
// TAVEXDL_COM<n> names, else the user's setting Ports/COM<n>, else
// /dev/ttyS<n-1>. A relative name is the file in the working folder.
QString ComDeviceName(int comNumber);

} // namespace tavex
