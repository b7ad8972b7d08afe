// Outside text as the headless host takes it: script and scene files read whole (regular files
// only, within a size limit), lines at CR, LF or CR LF, the UTF-8 byte-order mark, UTF-8 checked,
// and the conversions between UTF-8 and the host's wide texts.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/opennurbs/opennurbs_api.h"

namespace kamhost {

// The largest script or scene the host reads; a larger file is refused before it is read.
constexpr uint64_t kMaxInputFileBytes = uint64_t(256) << 20;

// Why a file of this kind, which is not a regular file, is refused: "it is a folder", "it is a FIFO,
// not a regular file", "it is a device, ...", "it is a socket, ...", else "it is not a regular file".
KAM_PLATFORM_API std::string FileKindRefusal(mode_t mode);

// The whole file. False, with error saying why ("it is a folder", "it is not a regular file",
// "it holds N bytes, more than ..."), for anything but a regular file of at most limit bytes that
// reads whole; devices and FIFOs are never opened for reading.
KAM_PLATFORM_API bool ReadInputFile(const std::string& path, std::string& text, std::string& error,
                                    uint64_t limit = kMaxInputFileBytes);

// The text without a leading UTF-8 byte-order mark.
KAM_PLATFORM_API std::string_view WithoutByteOrderMark(std::string_view text);

// The lines of a text, ended by CR, LF or CR LF; a last line without an end counts, an end at the
// very end starts no further line. The ends are not kept.
KAM_PLATFORM_API std::vector<std::string> SplitLines(std::string_view text);

// The offset of the first byte that is not part of a well-formed UTF-8 sequence, or npos.
KAM_PLATFORM_API size_t FindInvalidUtf8(std::string_view text);

// The text with each byte outside a well-formed UTF-8 sequence written \xHH: safe for JSON and
// terminals, and still showing what was there.
KAM_PLATFORM_API std::string EscapeInvalidUtf8(std::string_view text);

// UTF-8 to the host's wide text, one wchar_t per code point; a byte outside a well-formed sequence
// becomes U+FFFD.
KAM_PLATFORM_API std::wstring WideFromUtf8(std::string_view text);
// The host's wide text as UTF-8; a surrogate or a value beyond U+10FFFF becomes U+FFFD.
KAM_PLATFORM_API std::string Utf8FromWide(std::wstring_view text);

}  // namespace kamhost
