// KAM_TraceSink and the developer trace functions that append to a text file.
#pragma once

#include <fstream>

#include "core/string.h"

// The developer trace: texts and numbers appended to a text file through the process-wide sink.
// Without a sink every trace operation returns at once and nothing is written. The file is opened
// (replacing its contents) by the first trace operation after the sink exists and starts with
// "TraceFile opened " and a time stamp; lines end in CR LF, as a file written in text mode.
class KAM_TraceSink {
public:
    // The new sink becomes the process's sink; destroying it leaves the process without one.
    explicit KAM_TraceSink(const KAM_String& fileName);
    ~KAM_TraceSink();
    KAM_TraceSink(const KAM_TraceSink&) = delete;
    KAM_TraceSink& operator=(const KAM_TraceSink&) = delete;

    const KAM_String& GetFileName() const { return m_fileName; }

private:
    friend bool TraceIsActive();
    friend class KAM_TraceWriter;

    KAM_String m_fileName;
    std::ofstream m_stream;
};

// False without a sink; opens the file on first use; true while it is open.
bool TraceIsActive();
void TraceText(const char* text, bool lineEnd);
void TraceTextInt(const char* text, int value, bool lineEnd);
void TraceNewLines(int n);
// Local time as "dd.mm.yyyy , hh:mm:ss" and a line end.
void TraceTimeStamp();
