// A string stream buffer that cannot seek nor tell what remains, as a pipe would be.
#pragma once

#include <sstream>
#include <string>

// A stream that cannot seek, as a pipe or socket would be: the reader cannot know what remains.
class UnseekableBuf : public std::stringbuf {
public:
    explicit UnseekableBuf(const std::string& bytes) : std::stringbuf(bytes, std::ios_base::in) {}

protected:
    pos_type seekoff(off_type, std::ios_base::seekdir, std::ios_base::openmode) override { return pos_type(-1); }
    pos_type seekpos(pos_type, std::ios_base::openmode) override { return pos_type(-1); }
    std::streamsize showmanyc() override { return 0; }
};
