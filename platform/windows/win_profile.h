// The private-profile (INI) functions of the Win32 stand-in over plain files.
#pragma once

#include "platform/windows/win_api.h"

#include <sys/types.h>

#include <cstddef>

#include "platform/windows/win_types.h"

// The private-profile (INI) functions over plain files, with Windows' rules: section and key names
// compare without regard to case and with surrounding blanks ignored; a value comes back without
// surrounding blanks or one pair of enclosing quotes; a missing file, section or key gives the
// default; a write changes one line and keeps the bytes of every other line (line ends become CR LF).
// Files are ISO-8859-1 (a character outside it is written as '?') with CR LF line ends; any mix of
// CR LF, LF and CR is read. A line that is neither a section, a key nor a ';' comment is kept and
// otherwise ignored; of duplicate keys the first counts.
//
// A file is replaced as a whole: the new text goes to a temporary file in the same folder, which
// then takes the file's name, so that a reader never sees a half-written file. Each write holds an
// advisory lock on the folder from its read to its replace, so that concurrent writers, in this
// process or others, each keep the other's keys.

// With a section and a key: the value (or the default) cut to size - 1 characters; the count copied.
// With a null key: the section's key names, with a null section: the section names, each followed
// by a terminator and the list by one more; when that does not fit, the list is cut and size - 2
// is returned.
KAM_PLATFORM_API DWORD GetPrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR defaultValue, LPWSTR out,
                                                DWORD size, LPCWSTR file);
KAM_PLATFORM_API DWORD GetPrivateProfileSectionNamesW(LPWSTR out, DWORD size, LPCWSTR file);

// Sets the key's value (adding the key, and the section, at their ends when missing); a null value
// deletes the key, a null key the whole section. FALSE, and the file untouched, when an existing
// file cannot be read in full or cannot be written (its folder is missing, it is read-only or a
// folder), and for names or values that would not read back as
// written: a line break anywhere, "]" in a section name, "=" in a key or a key that starts with
// ";" or "[" or is blank.
KAM_PLATFORM_API BOOL WritePrivateProfileStringW(LPCWSTR section, LPCWSTR key, LPCWSTR value, LPCWSTR file);

namespace kam_win {

// The read the profile functions use on an open file, in the form of ::read; tests replace it to
// inject faults. Null restores ::read; the previous function is returned.
using ProfileReadFunction = ssize_t (*)(int fd, void* buffer, size_t size);
KAM_PLATFORM_API ProfileReadFunction SetProfileReadFunction(ProfileReadFunction read);

// True when a section of that name holds at least one key (a null section: when the file has any
// section); a missing or unreadable file has none.
KAM_PLATFORM_API bool ProfileSectionHasKey(LPCWSTR section, LPCWSTR file);

}  // namespace kam_win
