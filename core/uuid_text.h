// UuidToText and UuidFromText: the 36-character text form of a UUID.
#pragma once

#include "platform/windows/win_uuid.h"

// The 36-character text form of a UUID (8-4-4-4-12 hexadecimal digits, lower case) and its NUL into
// text[0..36]; false, with text[0] = NUL, when it cannot be made.
bool UuidToText(const UUID& uuid, char text[37]);
// Reads exactly 36 characters (either letter case); false, leaving uuid alone, when they hold a NUL
// or are no UUID text.
bool UuidFromText(UUID& uuid, const char* text);
