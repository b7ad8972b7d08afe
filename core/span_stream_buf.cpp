// KAM_SpanStreamBuf: seeking and skipping over bytes held in memory.
#include "core/span_stream_buf.h"

KAM_SpanStreamBuf::KAM_SpanStreamBuf(const void* data, std::size_t size) {
    // streambuf's get area is non-const by signature; this buffer never writes through it.
    char* begin = static_cast<char*>(const_cast<void*>(data));
    if (!begin) size = 0;
    setg(begin, begin, begin + size);
}

bool KAM_SpanStreamBuf::Skip(std::size_t n) {
    if (n > Remaining()) return false;
    // gbump takes an int; step in pieces that fit.
    while (n > 0) {
        const int step = n > 0x40000000u ? 0x40000000 : static_cast<int>(n);
        gbump(step);
        n -= static_cast<std::size_t>(step);
    }
    return true;
}

KAM_SpanStreamBuf::pos_type KAM_SpanStreamBuf::seekoff(off_type off, std::ios_base::seekdir dir,
                                                       std::ios_base::openmode which) {
    if (!(which & std::ios_base::in)) return pos_type(off_type(-1));
    off_type base = 0;
    if (dir == std::ios_base::cur)
        base = gptr() - eback();
    else if (dir == std::ios_base::end)
        base = egptr() - eback();
    const off_type target = base + off;
    if (target < 0 || target > egptr() - eback()) return pos_type(off_type(-1));
    setg(eback(), eback() + target, egptr());
    return pos_type(target);
}

KAM_SpanStreamBuf::pos_type KAM_SpanStreamBuf::seekpos(pos_type pos, std::ios_base::openmode which) {
    return seekoff(off_type(pos), std::ios_base::beg, which);
}

std::streamsize KAM_SpanStreamBuf::showmanyc() {
    const std::streamsize n = egptr() - gptr();
    return n > 0 ? n : -1;
}
