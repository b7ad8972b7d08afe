// The export services' directives: mail and zip.
#include "platform/rhino/host/export_directives.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "platform/gdiplus/gdiplus_canvas.h"
#include "platform/mfc/afx_file_dialog.h"
#include "platform/rhino/host/input_text.h"
#include "platform/windows/mapi/win_mapi.h"
#include "platform/windows/shell/shell_dispatch.h"
#include "platform/windows/user/win_message.h"
#include "platform/windows/user/win_window.h"
#include "platform/windows/win_thread.h"
#include "platform/windows/win_module.h"

namespace kamhost {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

}  // namespace

std::string ExportDirectives::FromRun(const std::string& path) const {
    std::error_code ec;
    const fs::path relative = fs::absolute(path, ec).lexically_normal().lexically_relative(m_run);
    if (ec || relative.empty() || *relative.begin() == "..") return path;
    return relative.generic_string();
}

void ExportDirectives::Start(const std::string& run_folder) {
    m_run = fs::absolute(run_folder).lexically_normal().string();
    std::error_code ec;
    fs::remove_all(fs::path(m_run) / "outbox", ec);
    WinSetMapiOutbox((fs::path(m_run) / "outbox").string());
    m_zip_stall = m_zip_fail = false;
    WinSetZipModes(false, false);
    GdipResetForRun();
    WinSetMapiRecorder(
        [](const WinMapiCall& call, void* self) {
            auto& me = *static_cast<ExportDirectives*>(self);
            me.m_transcript({{"kind", "mapi"},
                             {"flags", call.flags},
                             {"owner", call.owner},
                             {"answer", call.answer},
                             {"file", call.file.empty() ? json(nullptr) : json(me.FromRun(call.file))}});
        },
        this);
    WinSetHelpRecorder(
        [](HWND window, const HELPINFO& info, LRESULT answer, void* self) {
            HWND top = window;
            while (GetWindowLongPtrW(top, GWL_STYLE) & WS_CHILD) top = GetParent(top);
            std::wstring title(256, L'\0');
            title.resize(static_cast<size_t>(std::max(0, GetWindowTextW(top, title.data(), 256))));
            static_cast<ExportDirectives*>(self)->m_transcript({{"kind", "help_key"},
                                                                {"window", Utf8FromWide(title)},
                                                                {"control", info.iCtrlId},
                                                                {"context_type", info.iContextType},
                                                                {"answer", answer}});
        },
        this);
    WinSetZipRecorder(
        [](const WinZipCall& call, void* self) {
            auto& me = *static_cast<ExportDirectives*>(self);
            me.m_transcript({{"kind", "zip"},
                             {"archive", me.FromRun(call.archive)},
                             {"source", me.FromRun(call.source)},
                             {"answer", call.answer}});
        },
        this);
}

void ExportDirectives::Finish() {
    WinSetMapiRecorder(nullptr, nullptr);
    WinSetZipRecorder(nullptr, nullptr);
    WinSetHelpRecorder(nullptr, nullptr);
    WinSetMapiOutbox("");
    WinSetZipModes(false, false);
}

bool ExportDirectives::Run(const std::string& d, const std::vector<ScriptToken>& t, std::string& error) {
    if (d == "mapi") {
        if (t.size() == 1 && t[0].text == "absent") {
            WinSetModuleAbsent(L"MAPI32.DLL", true);
            return true;
        }
        if (t.size() == 2 && t[0].text == "result") {
            char* end = nullptr;
            const unsigned long n = std::strtoul(t[1].text.c_str(), &end, 10);
            if (!t[1].text.empty() && *end == '\0' && t[1].text[0] != '-' && n <= 0xFFFFFFFFul) {
                WinSetMapiNextAnswer(static_cast<ULONG>(n));
                return true;
            }
        }
        error = "@mapi takes result N (N from 0) or absent";
        return true;
    }
    if (d == "zip") {
        if (t.size() == 1 && (t[0].text == "stall" || t[0].text == "fail")) {
            // Each line sets one mode; the other stays as it was.
            (t[0].text == "stall" ? m_zip_stall : m_zip_fail) = true;
            WinSetZipModes(m_zip_stall, m_zip_fail);
            return true;
        }
        error = "@zip takes stall or fail";
        return true;
    }
    return false;
}

bool ExportDirectives::AnswerFileDialog(CFileDialog& dialog, const std::vector<ScriptToken>& t, std::string& error) {
    const char* usage = "@file takes select NAME, cancel, settle, or a path";
    if (m_dialog != &dialog) {
        m_dialog = &dialog;
        m_dialog_threads = WinThreadsCreated();
    }
    std::string act;
    if (t.size() == 1 && t[0].kind == ScriptToken::Kind::word && t[0].text == "settle") {
        act = "settle";
        if (!WinWaitForThreadsFrom(static_cast<DWORD>(m_dialog_threads), 10000))
            error = "@file settle: a thread the dialog made still runs after 10 s";
        // Their posted messages, and whatever those post in turn, a bounded number of rounds.
        for (int round = 0; round < 100 && WinRunIdleStep() > 0; ++round) {}
    } else if (t.size() == 1 && t[0].kind == ScriptToken::Kind::word && t[0].text == "cancel") {
        dialog.ScriptCancel();
        act = "cancel";
    } else if (t.size() == 2 && t[0].kind == ScriptToken::Kind::word && t[0].text == "select") {
        if (!dialog.ScriptSelect(WideFromUtf8(t[1].text), error)) error = "@file select: " + error;
        act = "select";
    } else if (t.size() == 1) {
        if (!dialog.ScriptConfirm(WideFromUtf8(t[0].text), error)) error = "@file: " + error;
        act = "confirm";
    } else {
        error = usage;
        return false;
    }
    m_transcript({{"kind", "file_dialog"},
                  {"act", act},
                  {"text", t.size() == 2 ? t[1].text : t[0].text},
                  {"refused", error.empty() ? json(nullptr) : json(error)}});
    if (dialog.Ended()) m_dialog = nullptr;
    return true;
}

}  // namespace kamhost
