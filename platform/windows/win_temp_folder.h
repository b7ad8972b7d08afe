// The process's private temporary folder, the one GetTempPathW answers.
#pragma once

#include "platform/windows/win_api.h"

#include <string>

// Made at the first call, with mkdtemp under $TMPDIR (else /tmp) and mode 0700, and shared by every
// module of the process (one platform library). The native path with a trailing slash; empty when it
// cannot be made, or when it has gone or changed hands since (it is not made again: what the program
// wrote there is gone, and a folder someone else made in its place must not be trusted).
KAM_PLATFORM_API std::string WinTempFolder();
// Removes the folder with what it holds and forgets it, so that the next call makes a new one; the
// host calls it at the end of a session, and it runs at exit (in the process that made the folder).
KAM_PLATFORM_API void WinRemoveTempFolder();
// Whether a native path names an entry directly inside the folder (false while there is none).
KAM_PLATFORM_API bool WinInTempFolder(const std::string& native);
