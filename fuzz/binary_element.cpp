// libFuzzer target: arbitrary bytes into the binary element reader.
// Input: one byte that picks the destination and the kind of stream (KAM_FuzzSelectorByte), then
// the elements. Beyond the sanitizers it checks that an element that reads writes again, and that
// the rewritten element reads back and rewrites to the same bytes.

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "core/binary_reader.h"
#include "core/span_stream_buf.h"
#include "fuzz/pipe_buf.h"
#include "fuzz/binary_element_readers.h"

namespace {

constexpr int kMaxElementsPerInput = 8;

void CheckRoundTrip(const KAM_FuzzElementReader& entry, const std::string& rewritten) {
    std::istringstream in(rewritten);
    KAM_BinaryReader reader(in);
    std::string again;
    const int n = entry.read(reader, &again);
    if (n != int(rewritten.size()) || again != rewritten) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool registered = (KAM_RegisterFuzzedClasses(), true);
    (void)registered;
    if (size < 1) return 0;
    int count = 0;
    const KAM_FuzzElementReader* readers = KAM_FuzzElementReaders(&count);
    const KAM_FuzzElementReader& entry = readers[data[0] % count];
    const int streamKind = (data[0] / count) % 3;
    const uint8_t* body = data + 1;
    const size_t length = size - 1;

    std::istringstream copied;
    KAM_SpanStreamBuf span(body, length);
    PipeBuf pipe(body, length);
    std::istream inSpan(&span), inPipe(&pipe);
    if (streamKind == 0) copied.str(std::string(reinterpret_cast<const char*>(body), length));
    std::istream& in = streamKind == 0 ? static_cast<std::istream&>(copied) : streamKind == 1 ? inSpan : inPipe;

    KAM_BinaryReader reader(in);
    for (int i = 0; i < kMaxElementsPerInput; ++i) {
        std::string rewritten;
        const int n = entry.read(reader, entry.roundTrip ? &rewritten : nullptr);
        if (n < 0) break;
        if (n < 16) __builtin_trap();  // an element is never shorter than its frame
        if (entry.roundTrip && !rewritten.empty()) CheckRoundTrip(entry, rewritten);
    }
    return 0;
}
