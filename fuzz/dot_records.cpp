// Fuzz target of the partner's dot-record reader: any bytes. Either every whole record is taken
// (four lines a record, three colours a label) or nothing is, and every label is valid wide text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "display/webgl/page_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    std::vector<std::wstring> labels{L"before"};
    std::vector<int> colours{1, 2, 3};
    const bool taken = KAM_ReadDotRecords(bytes, labels, colours);
    if (colours.size() != 3 * labels.size()) std::abort();
    if (!taken && labels.size() != 1) std::abort();
    for (const std::wstring& label : labels)
        for (wchar_t c : label)
            if (static_cast<uint32_t>(c) > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) std::abort();
    return 0;
}
