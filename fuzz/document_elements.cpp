// libFuzzer target: arbitrary bytes into the readers of stored document elements, their properties
// and render data, and the embedded host-object record.
// Input: one byte that picks the reader and the kind of stream (DocumentFuzzSelector), then the
// bytes. An element that reads must write again, and what it writes must read back to the same bytes.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/span_stream_buf.h"
#include "fuzz/pipe_buf.h"
#include "fuzz/document_elements_readers.h"

namespace {

constexpr int kMaxRecordsPerInput = 4;

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = DocumentFuzzRegister();
    if (!registered || size < 1) return 0;
    int count = 0;
    const DocumentFuzzReader* readers = DocumentFuzzReaders(&count);
    const DocumentFuzzReader& entry = readers[data[0] % count];
    const int streamKind = (data[0] / count) % 2;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;
    KAM_SpanStreamBuf span(body, length);
    PipeBuf pipe(body, length);
    std::istream inSpan(&span), inPipe(&pipe);
    KAM_BinaryReader reader(streamKind == 0 ? inSpan : inPipe);
    for (int i = 0; i < kMaxRecordsPerInput; ++i) {
        std::string rewritten;
        const int n = entry.read(reader, &rewritten);
        if (n < 0) break;
        if (!rewritten.empty()) {
            std::istringstream again(rewritten);
            KAM_BinaryReader second(again);
            std::string twice;
            if (entry.read(second, &twice) != static_cast<int>(rewritten.size()) || twice != rewritten)
                __builtin_trap();
        }
        if (n == 0) break;
    }
    return 0;
}
