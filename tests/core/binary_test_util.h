// The byte form of a string stream as numbers, for the binary format tests.
#pragma once

#include <sstream>
#include <string>
#include <vector>

// Bytes of a string stream as numbers, for comparing byte forms.
inline std::vector<int> BytesOf(const std::string& s) {
    std::vector<int> out;
    for (unsigned char c : s) out.push_back(c);
    return out;
}

inline std::string StringOf(const std::vector<int>& bytes) {
    std::string out;
    for (int b : bytes) out.push_back(static_cast<char>(b));
    return out;
}
