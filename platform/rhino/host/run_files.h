// The files a script names: one rule resolves every path, reads are refused by the file's kind before
// anything is opened, and every file the run leaves (documents, dumps, snapshots) is written whole
// through a temporary renamed over it, or not at all.
#pragma once

#include <cstddef>
#include <string>

#include "platform/opennurbs/opennurbs_api.h"

namespace kamhost {

// What a path names, which decides the folder a relative one is taken from.
enum class PathRole {
    run_file,  // what the run writes and reads back: .k3dm documents, dumps, snapshots (the run folder)
    input,     // what a script reads only: scenes and scripts (the folder of the script naming them)
};

// The absolute, lexically normal path a script names: a relative one from the run folder or the
// script's folder by its role; an absolute one, or one leaving its folder by ../, as it is.
KAM_PLATFORM_API std::string ResolvePath(PathRole role, const std::string& typed, const std::string& run_folder,
                                         const std::string& script_folder);

// The absolute folder, without a trailing /, of a script read from base ("" is the current folder).
KAM_PLATFORM_API std::string AbsoluteFolder(const std::string& base);

// Why the file at path cannot be read, empty when it is a regular file: its kind ("it is a folder",
// "it is a FIFO, not a regular file"), "there is no such file in FOLDER", or the text of the error
// stat set.
KAM_PLATFORM_API std::string ReadRefusal(const std::string& path);

// Why a file cannot be written at path, empty when it is a regular file or nothing yet: the kind of
// what is there (a link followed), "there is no folder FOLDER", or the text of the error stat set.
KAM_PLATFORM_API std::string WriteRefusal(const std::string& path);

// Writes count bytes as the file at path through ON_FileArchive's temporary, so that the file is the
// old one or the new one whole, never torn. False, with why: WriteRefusal's reasons, the text of the
// error a failed call set, else "the file could not be written in full".
KAM_PLATFORM_API bool WriteRunFile(const std::string& path, const void* bytes, size_t count, std::string& why);

}  // namespace kamhost
