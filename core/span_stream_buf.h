// KAM_SpanStreamBuf: a read-only stream buffer over bytes it does not own.
#pragma once

#include <cstddef>
#include <streambuf>

// A read-only stream buffer over bytes it does not own, so that element bodies nested in a body
// already in memory are read in place instead of being copied level by level.
class KAM_SpanStreamBuf : public std::streambuf {
public:
    KAM_SpanStreamBuf(const void* data, std::size_t size);

    const unsigned char* Current() const { return reinterpret_cast<const unsigned char*>(gptr()); }
    std::size_t Remaining() const { return static_cast<std::size_t>(egptr() - gptr()); }
    // Moves past n bytes; false, moving nothing, when fewer remain.
    bool Skip(std::size_t n);

protected:
    pos_type seekoff(off_type off, std::ios_base::seekdir dir, std::ios_base::openmode which) override;
    pos_type seekpos(pos_type pos, std::ios_base::openmode which) override;
    std::streamsize showmanyc() override;
};
