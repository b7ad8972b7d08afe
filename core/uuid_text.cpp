// UuidToText and UuidFromText: the 36-character text form of a UUID.
#include "core/uuid_text.h"

bool UuidToText(const UUID& uuid, char text[37]) {
    if (!text) return false;
    text[0] = '\0';
    RPC_WSTR wide = nullptr;
    if (UuidToStringW(&uuid, &wide) != RPC_S_OK || !wide) return false;
    bool ok = true;
    int i = 0;
    for (; i < 36 && ok; ++i) {
        if (wide[i] == L'\0' || wide[i] > 0x7F)
            ok = false;
        else
            text[i] = static_cast<char>(wide[i]);
    }
    ok = ok && wide[36] == L'\0';
    RpcStringFreeW(&wide);
    text[ok ? 36 : 0] = '\0';
    return ok;
}

bool UuidFromText(UUID& uuid, const char* text) {
    if (!text) return false;
    wchar_t wide[37];
    for (int i = 0; i < 36; ++i) {
        if (text[i] == '\0') return false;
        wide[i] = static_cast<wchar_t>(static_cast<unsigned char>(text[i]));
    }
    wide[36] = L'\0';
    UUID parsed;
    if (UuidFromStringW(wide, &parsed) != RPC_S_OK) return false;
    uuid = parsed;
    return true;
}
