// Base64Encode: the RFC 4648 Base64 text of a byte block, without line breaks.
#pragma once

// The RFC 4648 Base64 text of n bytes and its NUL, without line breaks. False, writing nothing, when
// bufferSize is below 4 * ceil(n / 3) + 1 or the arguments make no sense (negative n, no buffer).
bool Base64Encode(const unsigned char* bytes, int n, char* buffer, int bufferSize);
