// The readers the document fuzz target drives, shared with its seed writer.
#pragma once

#include <string>

#include "core/binary_reader.h"

struct DocumentFuzzReader {
    const char* name;
    // Reads one record; on success puts what the object writes again into *rewritten.
    int (*read)(KAM_BinaryReader& reader, std::string* rewritten);
};

// Registers every class a stored document names; false when one cannot be registered.
bool DocumentFuzzRegister();
const DocumentFuzzReader* DocumentFuzzReaders(int* count);
// The first input byte for reader `reader` and stream kind 0 (seekable) or 1 (pipe).
int DocumentFuzzSelector(int reader, int stream);
