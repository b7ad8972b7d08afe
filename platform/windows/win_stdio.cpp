// WinFopen: Microsoft's open modes over open(2), with text mode through a fopencookie stream.
#include "platform/windows/win_stdio.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "platform/windows/win_paths.h"
#include "platform/windows/win_temp_folder.h"

namespace {

struct Mode {
    int flags = 0;
    bool text = true;
    const char* stdio = "r";  // for fdopen and fopencookie
};

bool ParseMode(const wchar_t* mode, Mode& m) {
    if (!mode) return false;
    const wchar_t kind = mode[0];
    if (kind != L'r' && kind != L'w' && kind != L'a') return false;
    bool plus = false, binary = false, text = false;
    for (const wchar_t* c = mode + 1; *c; ++c) {
        switch (*c) {
            case L'+':
                if (plus) return false;
                plus = true;
                break;
            case L'b': binary = true; break;
            case L't': text = true; break;
            case L'c':
            case L'n':
            case L'N':
            case L'S':
            case L'R':
            case L'T':
            case L'D': break;
            default: return false;  // ",ccs=" and anything else
        }
    }
    if (binary && text) return false;
    m.text = !binary;
    switch (kind) {
        case L'r':
            m.flags = plus ? O_RDWR : O_RDONLY;
            m.stdio = plus ? "r+" : "r";
            break;
        case L'w':
            m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_TRUNC;
            m.stdio = plus ? "w+" : "w";
            break;
        default:
            m.flags = (plus ? O_RDWR : O_WRONLY) | O_CREAT | O_APPEND;
            m.stdio = plus ? "a+" : "a";
            break;
    }
    return true;
}

// A text-mode stream: CR LF to "\n" on reading, "\n" to CR LF on writing.
struct TextFile {
    int fd;
    char raw[4096];
    size_t pos = 0, len = 0;  // bytes read from the file and not yet handed out
    bool held_cr = false;     // a CR at the end of what was read, waiting to see what follows
};

ssize_t TextRead(void* cookie, char* buf, size_t size) {
    TextFile& t = *static_cast<TextFile*>(cookie);
    size_t out = 0;
    while (out < size) {
        if (t.pos == t.len) {
            if (out > 0) break;
            const ssize_t n = ::read(t.fd, t.raw, sizeof t.raw);
            if (n < 0) {
                if (errno == EINTR) continue;
                return -1;
            }
            if (n == 0) {
                if (t.held_cr) {
                    buf[out++] = '\r';
                    t.held_cr = false;
                }
                break;
            }
            t.pos = 0;
            t.len = static_cast<size_t>(n);
        }
        const char b = t.raw[t.pos];
        if (t.held_cr) {
            t.held_cr = false;
            if (b == '\n') ++t.pos;
            buf[out++] = b == '\n' ? '\n' : '\r';
            continue;
        }
        ++t.pos;
        if (b == '\r') {
            t.held_cr = true;
            continue;
        }
        buf[out++] = b;
    }
    return static_cast<ssize_t>(out);
}

bool WriteAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

ssize_t TextWrite(void* cookie, const char* buf, size_t size) {
    TextFile& t = *static_cast<TextFile*>(cookie);
    std::string crlf;
    crlf.reserve(size + size / 8);
    for (size_t i = 0; i < size; ++i) {
        if (buf[i] == '\n') crlf += '\r';
        crlf += buf[i];
    }
    return WriteAll(t.fd, crlf.data(), crlf.size()) ? static_cast<ssize_t>(size) : 0;
}

int TextSeek(void* cookie, off64_t* offset, int whence) {
    TextFile& t = *static_cast<TextFile*>(cookie);
    off64_t target = *offset;
    if (whence == SEEK_CUR) {
        // Where the reader stands: the file's offset less what was read ahead.
        const off64_t at = ::lseek64(t.fd, 0, SEEK_CUR);
        if (at < 0) return -1;
        target += at - static_cast<off64_t>(t.len - t.pos) - (t.held_cr ? 1 : 0);
        whence = SEEK_SET;
    }
    const off64_t result = ::lseek64(t.fd, target, whence);
    if (result < 0) return -1;
    t.pos = t.len = 0;
    t.held_cr = false;
    *offset = result;
    return 0;
}

int TextClose(void* cookie) {
    TextFile* t = static_cast<TextFile*>(cookie);
    const int r = ::close(t->fd);
    delete t;
    return r;
}

}  // namespace

std::FILE* WinFopen(const wchar_t* path, const wchar_t* mode) {
    Mode m;
    if (!path || !*path || !ParseMode(mode, m)) {
        errno = EINVAL;
        return nullptr;
    }
    const std::string native = WinPathToNative(path);
    int flags = m.flags | O_CLOEXEC;
    mode_t create = 0666;
    if (WinInTempFolder(native)) {
        flags |= O_NOFOLLOW;
        create = 0600;
    }
    const int fd = ::open(native.c_str(), flags, create);
    if (fd < 0) return nullptr;
    std::FILE* f = nullptr;
    if (!m.text) {
        f = ::fdopen(fd, m.stdio);
    } else {
        TextFile* t = new TextFile{fd, {}, 0, 0, false};
        f = ::fopencookie(t, m.stdio, cookie_io_functions_t{&TextRead, &TextWrite, &TextSeek, &TextClose});
        if (!f) {
            delete t;
        }
    }
    if (!f) {
        const int saved = errno;
        ::close(fd);
        errno = saved;
    }
    return f;
}

std::FILE* _wfopen(const wchar_t* path, const wchar_t* mode) { return WinFopen(path, mode); }
