// A view of the fuzzer's bytes that cannot seek, as a pipe would be.
#pragma once

#include "core/span_stream_buf.h"

// The readers cannot know what remains, so they must stop on what they read.
class PipeBuf : public KAM_SpanStreamBuf {
public:
    using KAM_SpanStreamBuf::KAM_SpanStreamBuf;

protected:
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
    std::streamsize showmanyc() override { return 0; }
};
