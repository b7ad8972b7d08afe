// Mail and zip delivery of a page.
#include "Rhino_WebGLPlugIn/page_delivery.h"

#include <cstdio>
#include <vector>

#include "platform/windows/mapi/win_mapi.h"
#include "platform/windows/shell/shell_dispatch.h"
#include "platform/windows/shell/win_com.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_code_page.h"
#include "platform/windows/win_module.h"
#include "platform/windows/win_stdio.h"
#include "platform/windows/win_thread.h"

namespace {

constexpr size_t kMailBuffer = 264;  // wide characters, the terminator included
constexpr int kZipWaitSeconds = 30;

std::wstring Cut(const std::wstring& text) {
    return text.size() < kMailBuffer ? text : text.substr(0, kMailBuffer - 1);
}

}  // namespace

std::wstring KAM_MailBody(bool zipped) {
    std::wstring body =
        zipped ? L"Please extract the attached zip file and open the HTML page in a WebGL capable browser to "
                 L"view it correctly !"
               : L"Please open the attached HTML page in a WebGL capable browser to view it correctly !";
    body += L"\n\nCreated using free TQ WebGL Export for Rhinoceros.\nDetails on https://www.example.com/tq-webgl";
    return body;
}

std::wstring KAM_MailPageName(const std::wstring& folder, const std::wstring& title, bool zipped) {
    std::wstring name;
    for (wchar_t c : title) {
        char byte = 0;
        BOOL lost = FALSE;
        const int n = WideCharToMultiByte(CP_ACP, 0, &c, 1, &byte, 1, nullptr, &lost);
        name += n == 1 && !lost ? c : L'_';
    }
    const size_t tail = folder.size() + std::wstring(zipped ? L".html.zip" : L".html").size();
    const size_t room = tail < kMailBuffer - 1 ? kMailBuffer - 1 - tail : 0;
    if (name.size() > room) name.resize(room);
    return name;
}

char* WideToMultiByteText(char* destination, const wchar_t* source, int size, unsigned int codePage) {
    if (!destination || !source || size <= 0) return nullptr;
    destination[0] = '\0';
    const int written = WideCharToMultiByte(codePage, 0, source, -1, destination, size, nullptr, nullptr);
    if (written <= 0) {
        destination[0] = '\0';
        return nullptr;
    }
    destination[size - 1] = '\0';
    return destination;
}

bool SendMailWithAttachment(HWND owner, const std::wstring& attachment, const std::wstring& subject,
                            const std::wstring& body) {
    if (attachment.empty() || !owner || !IsWindow(owner)) return false;
    if (attachment.size() >= kMailBuffer) return false;
    HMODULE mapi = LoadLibraryW(L"MAPI32.DLL");
    if (!mapi) return false;
    auto send = reinterpret_cast<LPMAPISENDMAIL>(GetProcAddress(mapi, "MAPISendMail"));
    if (!send) return false;
    const std::wstring texts[3] = {attachment, Cut(subject), Cut(body)};
    std::vector<char> bytes[4];
    const std::wstring* sources[4] = {&texts[0], &texts[0], &texts[1], &texts[2]};
    for (int i = 0; i < 4; ++i) {
        bytes[i].assign(sources[i]->size() * 2 + 2, '\0');
        if (!WideToMultiByteText(bytes[i].data(), sources[i]->c_str(), static_cast<int>(bytes[i].size()), CP_ACP))
            return false;
    }
    MapiFileDesc file;
    file.nPosition = static_cast<ULONG>(-1);
    file.lpszPathName = bytes[0].data();
    file.lpszFileName = bytes[1].data();
    MapiMessage message;
    message.lpszSubject = bytes[2].data();
    message.lpszNoteText = bytes[3].data();
    message.nFileCount = 1;
    message.lpFiles = &file;
    const ULONG answer = send(0, reinterpret_cast<uintptr_t>(owner), &message, MAPI_LOGON_UI | MAPI_DIALOG, 0);
    return answer == SUCCESS_SUCCESS || answer == MAPI_USER_ABORT || answer == MAPI_E_LOGON_FAILURE;
}

bool CreateZipArchive(const std::wstring& source, const std::wstring& archive) {
    std::FILE* out = WinFopen(archive.c_str(), L"wb");
    if (!out) return false;
    const unsigned char empty[22] = {0x50, 0x4B, 0x05, 0x06};
    (void)std::fwrite(empty, 1, sizeof empty, out);
    (void)std::fclose(out);
    const HRESULT started = CoInitialize(nullptr);
    bool listed = false;
    IShellDispatch* shell = nullptr;
    if (CoCreateInstance(CLSID_Shell, nullptr, CLSCTX_INPROC_SERVER, IID_IShellDispatch,
                         reinterpret_cast<void**>(&shell)) >= 0 &&
        shell) {
        VARIANT target, item, options;
        target.vt = VT_BSTR;
        target.bstrVal = SysAllocString(archive.c_str());
        Folder* folder = nullptr;
        if (shell->NameSpace(target, &folder) == S_OK && folder) {
            item.vt = VT_BSTR;
            item.bstrVal = SysAllocString(source.c_str());
            options.vt = VT_I4;
            options.lVal = 4;  // no progress window
            // A failed copy lists nothing, however long one waits for it.
            if (folder->CopyHere(item, options) >= 0) {
                for (int waited = 0; waited < kZipWaitSeconds && !listed; ++waited) {
                    Sleep(1000);
                    FolderItems* items = nullptr;
                    LONG count = 0;
                    if (folder->Items(&items) == S_OK && items) {
                        (void)items->get_Count(&count);
                        (void)items->Release();
                    }
                    listed = count >= 1;
                }
            }
            (void)VariantClear(&item);
            (void)folder->Release();
        }
        (void)VariantClear(&target);
        (void)shell->Release();
    }
    if (started >= 0) CoUninitialize();
    return listed;
}
