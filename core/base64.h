// Base64Encode: the RFC 4648 Base64 text of a byte block, without line breaks.
#pragma once

// The RFC 4648 Base64 text of n bytes and its NUL, without line breaks. False, writing nothing, when
// bufferSize is below 4 * ceil(n / 3) + 1 or the arguments make no sense (negative n, no buffer).
bool Base64Encode(const unsigned char* bytes, int n, char* buffer, int bufferSize);

// The bytes of one group of four base64 characters, highest first: 0 to 3, fewer for each '=' at
// its end. 0 also for a malformed group: a '=' before a symbol, or a character outside the alphabet.
int Base64DecodeQuad(const char quad[4], unsigned char bytes[3]);
// Decodes a NUL-terminated base64 text into output: characters outside the alphabet and '=' are
// skipped between symbols, a missing end is padded, and the decoding stops after the first group
// that yields fewer than three bytes (padded or malformed); what lies behind it is ignored. The
// number of bytes written, or 0 when a group does not fit in what is left of capacity.
int Base64Decode(const char* text, unsigned char* output, int capacity);
