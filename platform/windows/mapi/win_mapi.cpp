// Simple MAPI written as mail files.
#include "platform/windows/mapi/win_mapi.h"

#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <sstream>
#include <vector>

#include "platform/windows/win_code_page.h"
#include "platform/windows/win_paths.h"

namespace {

struct Outbox {
    std::mutex lock;
    std::string folder;
    int written = 0;
    ULONG next_answer = SUCCESS_SUCCESS;
    WinMapiRecorder recorder = nullptr;
    void* context = nullptr;
};

Outbox& TheOutbox() {
    static Outbox o;
    return o;
}

// An 8-bit path in the system code page, as the Windows path calls take it.
std::string NativeOf(const char* ansi) {
    const int n = MultiByteToWideChar(CP_ACP, 0, ansi, -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(CP_ACP, 0, ansi, -1, wide.data(), n);
    return WinPathToNative(wide.c_str());
}

std::string LastStep(const std::string& path) {
    const size_t cut = path.find_last_of("/\\");
    return cut == std::string::npos ? path : path.substr(cut + 1);
}

bool IsAscii(const std::string& s) {
    for (unsigned char c : s)
        if (c >= 0x80 || (c < 0x20 && c != '\t')) return false;
    return true;
}

std::string Base64(const std::string& bytes, size_t line) {
    static const char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t column = 0;
    for (size_t i = 0; i < bytes.size(); i += 3) {
        const size_t n = std::min<size_t>(3, bytes.size() - i);
        uint32_t v = 0;
        for (size_t k = 0; k < 3; ++k) v = v << 8 | (k < n ? static_cast<unsigned char>(bytes[i + k]) : 0u);
        for (size_t k = 0; k < 4; ++k) out += k <= n ? kDigits[(v >> (18 - 6 * k)) & 63] : '=';
        column += 4;
        if (line && column >= line && i + 3 < bytes.size()) {
            out += "\r\n";
            column = 0;
        }
    }
    return out;
}

// A header text: as it is when ASCII, else one RFC 2047 encoded word of ISO-8859-1 bytes.
std::string HeaderText(const std::string& s) { return IsAscii(s) ? s : "=?iso-8859-1?B?" + Base64(s, 0) + "?="; }

// Quoted-printable of ISO-8859-1 text with CR LF line ends (a lone LF or CR counts as one).
std::string QuotedPrintable(const std::string& text) {
    std::string out;
    size_t column = 0;
    const auto put = [&](const std::string& piece) {
        if (column + piece.size() > 75) {
            out += "=\r\n";
            column = 0;
        }
        out += piece;
        column += piece.size();
    };
    for (size_t i = 0; i < text.size(); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c == '\r' || c == '\n') {
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ++i;
            // A space or tab before a line end would be lost in transport.
            if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) {
                const char last = out.back();
                out.pop_back();
                char code[4];
                std::snprintf(code, sizeof code, "=%02X", static_cast<unsigned char>(last));
                out += code;
            }
            out += "\r\n";
            column = 0;
            continue;
        }
        if ((c >= 33 && c <= 126 && c != '=') || c == ' ' || c == '\t') {
            put(std::string(1, static_cast<char>(c)));
        } else {
            char code[4];
            std::snprintf(code, sizeof code, "=%02X", c);
            put(code);
        }
    }
    if (!out.empty() && (out.back() == ' ' || out.back() == '\t')) out += "=\r\n";
    return out;
}

const char* ContentTypeOf(const std::string& name) {
    const size_t dot = name.rfind('.');
    std::string ext = dot == std::string::npos ? std::string() : name.substr(dot + 1);
    for (char& c : ext) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    if (ext == "zip") return "application/zip";
    if (ext == "html" || ext == "htm") return "text/html";
    if (ext == "png") return "image/png";
    if (ext == "jpg" || ext == "jpeg") return "image/jpeg";
    if (ext == "txt") return "text/plain";
    return "application/octet-stream";
}

// A quoted MIME parameter value: backslash and quote escaped, an encoded word when not ASCII.
std::string Parameter(const std::string& value) {
    if (!IsAscii(value)) return "\"" + HeaderText(value) + "\"";
    std::string out = "\"";
    for (char c : value) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

bool ReadFile(const std::string& native, std::string& bytes) {
    struct stat st {};
    if (native.empty() || stat(native.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::ifstream in(native, std::ios::binary);
    if (!in) return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

bool Compose(const MapiMessage& m, FLAGS flags, uintptr_t owner, int number, std::string& mail, ULONG& failure) {
    struct Attachment {
        std::string name;
        std::string bytes;
    };
    std::vector<Attachment> attachments;
    for (ULONG i = 0; i < m.nFileCount; ++i) {
        const MapiFileDesc& f = m.lpFiles[i];
        Attachment a;
        if (!f.lpszPathName || !ReadFile(NativeOf(f.lpszPathName), a.bytes)) {
            failure = MAPI_E_ATTACHMENT_NOT_FOUND;
            return false;
        }
        a.name = LastStep(f.lpszFileName && *f.lpszFileName ? f.lpszFileName : f.lpszPathName);
        attachments.push_back(std::move(a));
    }
    char boundary[64];
    std::snprintf(boundary, sizeof boundary, "=_kam_mapi_%04d_boundary", number);
    std::ostringstream out;
    out << "From: kamhost@localhost\r\n";
    out << "Subject: " << HeaderText(m.lpszSubject ? m.lpszSubject : "") << "\r\n";
    out << "MIME-Version: 1.0\r\n";
    out << "X-Unsent: 1\r\n";
    out << "X-KAM-MAPI-Flags: " << flags << "\r\n";
    out << "X-KAM-Owner: " << owner << "\r\n";
    out << "Content-Type: multipart/mixed; boundary=\"" << boundary << "\"\r\n\r\n";
    out << "This is a multi-part message in MIME format.\r\n";
    out << "--" << boundary << "\r\n";
    out << "Content-Type: text/plain; charset=iso-8859-1\r\n";
    out << "Content-Transfer-Encoding: quoted-printable\r\n\r\n";
    out << QuotedPrintable(m.lpszNoteText ? m.lpszNoteText : "") << "\r\n";
    for (const Attachment& a : attachments) {
        out << "--" << boundary << "\r\n";
        out << "Content-Type: " << ContentTypeOf(a.name) << "; name=" << Parameter(a.name) << "\r\n";
        out << "Content-Transfer-Encoding: base64\r\n";
        out << "Content-Disposition: attachment; filename=" << Parameter(a.name) << "\r\n\r\n";
        out << Base64(a.bytes, 76) << "\r\n";
    }
    out << "--" << boundary << "--\r\n";
    mail = out.str();
    return true;
}

}  // namespace

ULONG KAM_MAPISendMail(LHANDLE, uintptr_t owner, lpMapiMessage message, FLAGS flags, ULONG) {
    Outbox& o = TheOutbox();
    WinMapiCall call;
    call.flags = flags;
    call.owner = owner;
    WinMapiRecorder recorder = nullptr;
    void* context = nullptr;
    {
        std::lock_guard<std::mutex> hold(o.lock);
        recorder = o.recorder;
        context = o.context;
        const ULONG set = o.next_answer;
        o.next_answer = SUCCESS_SUCCESS;
        if (message && message->lpszSubject) call.subject = message->lpszSubject;
        std::string mail;
        ULONG failure = MAPI_E_FAILURE;
        if (!message || o.folder.empty()) {
            call.answer = MAPI_E_FAILURE;
        } else if (!Compose(*message, flags, owner, o.written + 1, mail, failure)) {
            call.answer = failure;
        } else if (set != SUCCESS_SUCCESS) {
            call.answer = set;
        } else {
            std::error_code ec;
            std::filesystem::create_directories(o.folder, ec);
            char name[32];
            std::snprintf(name, sizeof name, "%04d.eml", o.written + 1);
            const std::string path = (std::filesystem::path(o.folder) / name).string();
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            file << mail;
            file.close();
            if (file) {
                ++o.written;
                call.file = path;
                call.answer = SUCCESS_SUCCESS;
            } else {
                std::filesystem::remove(path, ec);
                call.answer = MAPI_E_FAILURE;
            }
        }
    }
    if (recorder) recorder(call, context);
    return call.answer;
}

void WinSetMapiRecorder(WinMapiRecorder recorder, void* context) {
    Outbox& o = TheOutbox();
    std::lock_guard<std::mutex> hold(o.lock);
    o.recorder = recorder;
    o.context = context;
}

void WinSetMapiOutbox(const std::string& folder) {
    Outbox& o = TheOutbox();
    std::lock_guard<std::mutex> hold(o.lock);
    o.folder = folder;
    o.written = 0;
    o.next_answer = SUCCESS_SUCCESS;
}

void WinSetMapiNextAnswer(ULONG answer) {
    Outbox& o = TheOutbox();
    std::lock_guard<std::mutex> hold(o.lock);
    o.next_answer = answer;
}
