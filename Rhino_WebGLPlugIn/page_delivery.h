// The delivery of a written page: a new mail with it attached through Simple MAPI, and a zip
// archive of it made by the shell's zip folder.
#pragma once

#include <string>

#include "platform/windows/user/win_user_types.h"

// The mail texts; the page is named in the subject by the dialog's title.
inline constexpr const wchar_t* KAM_kMailSubjectPrefix = L"TQ WebGL Model: ";
std::wstring KAM_MailBody(bool zipped);

// A new message, unaddressed, with the file attached, shown by the mail client for editing (logon
// and dialog flags). False for an empty path, no owner or an owner that is no window, no mail
// library, or an answer other than success, user abort or logon failure. A path longer than the
// mail buffer (263 characters) is refused; a longer subject or body is cut there.
bool SendMailWithAttachment(HWND owner, const std::wstring& attachment, const std::wstring& subject,
                            const std::wstring& body);

// The archive made afresh (the empty archive's end record) with the source file copied in; true
// once the archive lists the file. False when the archive cannot be made, the shell cannot open it
// or copy into it, or the copy has not appeared after 30 seconds, waited for a second at a time.
bool CreateZipArchive(const std::wstring& source, const std::wstring& archive);

// The page's file name for the mail folder: the title's characters that the ANSI code page cannot
// hold written as "_" (the converted path must name the file), and cut so that the folder, the
// name, ".html" and, for a zipped page, ".zip" stay within the mail buffer's 263 characters.
std::wstring KAM_MailPageName(const std::wstring& folder, const std::wstring& title, bool zipped);

// The wide text in the code page, terminated, into destination (size bytes, emptied first); null when
// either pointer is missing or the conversion fails.
char* WideToMultiByteText(char* destination, const wchar_t* source, int size, unsigned int codePage);
