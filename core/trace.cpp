// The developer trace: the sink, the writer and the trace functions, with KAM_String::Trace.
#include "core/trace.h"

#include <cstdio>
#include <string>

#include "platform/windows/win_paths.h"
#include "platform/windows/win_time.h"

namespace {

// The one process-wide sink; empty unless a sink object exists.
KAM_TraceSink* g_sink = nullptr;

}  // namespace

// Writes through the sink's stream as a text-mode file would: every line feed becomes CR LF.
class KAM_TraceWriter {
public:
    // The sink's stream when a sink exists, tracing is active and the stream has no error.
    static std::ofstream* Stream() {
        if (!g_sink || !TraceIsActive() || g_sink->m_stream.fail()) return nullptr;
        return &g_sink->m_stream;
    }
    static void Write(std::ofstream& out, const char* text) {
        for (const char* p = text; p && *p; ++p) {
            if (*p == '\n') out.put('\r');
            out.put(*p);
        }
    }
    static void WriteTimeStamp(std::ofstream& out) {
        SYSTEMTIME now;
        GetLocalTime(&now);
        char text[64];
        std::snprintf(text, sizeof text, "%02d.%02d.%04d , %02d:%02d:%02d\n", now.wDay, now.wMonth, now.wYear,
                      now.wHour, now.wMinute, now.wSecond);
        Write(out, text);
        out.flush();
    }
};

KAM_TraceSink::KAM_TraceSink(const KAM_String& fileName) : m_fileName(fileName) { g_sink = this; }

KAM_TraceSink::~KAM_TraceSink() {
    if (g_sink == this) g_sink = nullptr;
}

bool TraceIsActive() {
    if (!g_sink) return false;
    std::ofstream& out = g_sink->m_stream;
    if (!out.is_open()) {
        // Paths are narrow texts in the ISO-8859-1 code page.
        std::wstring wide;
        for (const char* p = g_sink->m_fileName.c_str(); *p; ++p)
            wide += static_cast<wchar_t>(static_cast<unsigned char>(*p));
        out.clear();
        out.open(WinPathToNative(wide.c_str()), std::ios::out | std::ios::trunc | std::ios::binary);
        if (out.is_open()) {
            KAM_TraceWriter::Write(out, "TraceFile opened ");
            KAM_TraceWriter::WriteTimeStamp(out);
        }
    }
    return out.is_open();
}

void TraceText(const char* text, bool lineEnd) {
    std::ofstream* out = KAM_TraceWriter::Stream();
    if (!out) return;
    KAM_TraceWriter::Write(*out, text);
    if (lineEnd) KAM_TraceWriter::Write(*out, "\n");
    out->flush();
}

void KAM_String::Trace(bool lineEnd) const { TraceText(c_str(), lineEnd); }

void TraceTextInt(const char* text, int value, bool lineEnd) {
    std::ofstream* out = KAM_TraceWriter::Stream();
    if (!out) return;
    char number[16];
    std::snprintf(number, sizeof number, "%d", value);
    KAM_TraceWriter::Write(*out, text);
    KAM_TraceWriter::Write(*out, number);
    if (lineEnd) KAM_TraceWriter::Write(*out, "\n");
    out->flush();
}

void TraceNewLines(int n) {
    std::ofstream* out = KAM_TraceWriter::Stream();
    if (!out) return;
    for (int i = 0; i < n; ++i) KAM_TraceWriter::Write(*out, "\n");
    out->flush();
}

void TraceTimeStamp() {
    std::ofstream* out = KAM_TraceWriter::Stream();
    if (!out) return;
    KAM_TraceWriter::WriteTimeStamp(*out);
}
