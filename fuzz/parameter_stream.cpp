// libFuzzer target: arbitrary bytes into the parameter stream readers: a parameter list holding
// every storage type, and the object-list record.
// Input: one byte that picks the reader (even: the list, odd: the object-list record) and the kind
// of stream (below 128: one that tells what remains, else a pipe), then the bytes. A list that reads
// must write again, and what it writes must read back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <istream>
#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/span_stream_buf.h"
#include "fuzz/pipe_buf.h"
#include "tests/support/parameter_fixtures.h"

namespace {

int ReadList(KAM_BinaryReader& reader, std::string* rewritten) {
    KAM_ParameterList_ptr list = parameter_fixture::EveryStorageList(false);
    const int n = list->Read(reader);
    if (n > 0 && rewritten) *rewritten = parameter_fixture::Record(*list);
    list->Invalidate();
    return n;
}

int ReadObjects(KAM_BinaryReader& reader) {
    KAM_ObjListParameter_ptr objects =
        KAM_ObjListParameter_ptr::Adopt(new KAM_ObjListParameter(KAM_EventSubscriber_ptr(), "objects", 1));
    const int n = objects->Read(reader);
    objects->Invalidate();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const bool list = data[0] % 2 == 0;
    const bool pipe = data[0] >= 128;
    KAM_SpanStreamBuf span(data + 1, size - 1);
    PipeBuf pipeBuf(data + 1, size - 1);
    std::istream in(pipe ? static_cast<std::streambuf*>(&pipeBuf) : &span);
    KAM_BinaryReader reader(in);
    if (!list) {
        (void)ReadObjects(reader);
        return 0;
    }
    std::string rewritten;
    if (ReadList(reader, &rewritten) <= 0 || rewritten.empty()) return 0;
    std::istringstream again(rewritten);
    KAM_BinaryReader second(again);
    std::string twice;
    if (ReadList(second, &twice) != static_cast<int>(rewritten.size()) || twice != rewritten) __builtin_trap();
    return 0;
}
