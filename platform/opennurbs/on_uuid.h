// The UUID record, its text form and creation.
#pragma once

#include <cstdint>

#include "platform/opennurbs/on_string.h"

struct KAM_PLATFORM_API ON_UUID {
    uint32_t Data1 = 0;
    uint16_t Data2 = 0;
    uint16_t Data3 = 0;
    uint8_t Data4[8] = {0, 0, 0, 0, 0, 0, 0, 0};

    bool operator==(const ON_UUID& o) const;
    bool operator!=(const ON_UUID& o) const { return !(*this == o); }
    bool operator<(const ON_UUID& o) const;
};

KAM_PLATFORM_API extern const ON_UUID ON_nil_uuid;

// A random (version 4) UUID; from the installed generator when there is one.
KAM_PLATFORM_API bool ON_CreateUuid(ON_UUID& uuid);
// The host installs its seeded generator here, so that runs repeat; null goes back to the default.
KAM_PLATFORM_API void ON_SetUuidGenerator(bool (*generator)(ON_UUID& uuid));
KAM_PLATFORM_API bool ON_UuidIsNil(const ON_UUID& uuid);
KAM_PLATFORM_API bool ON_UuidIsNotNil(const ON_UUID& uuid);
// "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case.
KAM_PLATFORM_API ON_String ON_UuidToString(const ON_UUID& uuid);
// False, and nil, unless the text is exactly that form (either case).
KAM_PLATFORM_API bool ON_UuidFromString(const char* text, ON_UUID& uuid);
