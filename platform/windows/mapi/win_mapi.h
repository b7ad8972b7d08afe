// Simple MAPI of the Win32 stand-in: MAPISendMail, which "MAPI32.DLL" exports through LoadLibraryW and
// GetProcAddress, writes the message as a mail file in the host's outbox instead of opening a mail
// client. The file is complete before the call returns, because callers delete their attachments at
// once.
//
// The mail (RFC 5322 with MIME, CR LF lines): MIME-Version 1.0, X-Unsent: 1, no To, the subject
// (an RFC 2047 encoded word when it is not ASCII), multipart/mixed holding the note as
// text/plain; charset=iso-8859-1 (quoted-printable) and each attachment in base64 under its file
// name. Texts are 8-bit ISO-8859-1, the system code page. The flags and the owner window go in
// X-KAM-MAPI-Flags and X-KAM-Owner, and to the recorder.
#pragma once

#include <cstdint>
#include <string>

#include "platform/windows/win_api.h"
#include "platform/windows/win_types.h"

using LHANDLE = uintptr_t;
using FLAGS = ULONG;

constexpr ULONG SUCCESS_SUCCESS = 0;
constexpr ULONG MAPI_USER_ABORT = 1;
constexpr ULONG MAPI_E_FAILURE = 2;
constexpr ULONG MAPI_E_LOGON_FAILURE = 3;
constexpr ULONG MAPI_E_ATTACHMENT_NOT_FOUND = 11;
constexpr ULONG MAPI_E_ATTACHMENT_OPEN_FAILURE = 12;

constexpr FLAGS MAPI_LOGON_UI = 0x1;
constexpr FLAGS MAPI_DIALOG = 0x8;

constexpr ULONG MAPI_ORIG = 0;
constexpr ULONG MAPI_TO = 1;

struct MapiFileDesc {
    ULONG ulReserved = 0;
    ULONG flFlags = 0;
    ULONG nPosition = 0;
    char* lpszPathName = nullptr;  // the file whose bytes are attached
    char* lpszFileName = nullptr;  // the name the mail shows; its last path step is taken
    void* lpFileType = nullptr;
};
using lpMapiFileDesc = MapiFileDesc*;

struct MapiRecipDesc {
    ULONG ulReserved = 0;
    ULONG ulRecipClass = 0;
    char* lpszName = nullptr;
    char* lpszAddress = nullptr;
    ULONG ulEIDSize = 0;
    void* lpEntryID = nullptr;
};
using lpMapiRecipDesc = MapiRecipDesc*;

struct MapiMessage {
    ULONG ulReserved = 0;
    char* lpszSubject = nullptr;
    char* lpszNoteText = nullptr;
    char* lpszMessageType = nullptr;
    char* lpszDateReceived = nullptr;
    char* lpszConversationID = nullptr;
    FLAGS flFlags = 0;
    lpMapiRecipDesc lpOriginator = nullptr;
    ULONG nRecipCount = 0;
    lpMapiRecipDesc lpRecips = nullptr;
    ULONG nFileCount = 0;
    lpMapiFileDesc lpFiles = nullptr;
};
using lpMapiMessage = MapiMessage*;

using LPMAPISENDMAIL = ULONG (*)(LHANDLE session, uintptr_t owner, lpMapiMessage message, FLAGS flags, ULONG reserved);

// The entry point itself, as GetProcAddress(mapi, "MAPISendMail") hands it out. Answers, in order:
// MAPI_E_FAILURE for a null message or no outbox set; MAPI_E_ATTACHMENT_NOT_FOUND (11) for an
// attachment with no path or whose file is not a readable regular file, writing nothing; the host's
// set answer when it is not SUCCESS_SUCCESS (the mail client said no: nothing is written); else
// SUCCESS_SUCCESS once the mail file is written, or MAPI_E_FAILURE when it cannot be.
KAM_PLATFORM_API ULONG KAM_MAPISendMail(LHANDLE session, uintptr_t owner, lpMapiMessage message, FLAGS flags,
                                        ULONG reserved);

// Host side. Each call, whatever it answers, goes to the recorder.
struct WinMapiCall {
    FLAGS flags = 0;
    uintptr_t owner = 0;
    ULONG answer = 0;
    std::string subject;  // as given, ISO-8859-1 bytes
    std::string file;     // the mail file written; empty when none was
};
using WinMapiRecorder = void (*)(const WinMapiCall& call, void* context);
KAM_PLATFORM_API void WinSetMapiRecorder(WinMapiRecorder recorder, void* context);
// The folder the mail files go to (made when missing), named 0001.eml, 0002.eml, ... in the order of
// the calls that wrote one; empty sets none. Setting it starts the numbering again.
KAM_PLATFORM_API void WinSetMapiOutbox(const std::string& folder);
// The answer of the next call only (SUCCESS_SUCCESS afterwards).
KAM_PLATFORM_API void WinSetMapiNextAnswer(ULONG answer);
