// The export mark of the platform library's interface (the same mark openNURBS uses); everything else
// stays hidden.
#pragma once

#ifndef KAM_PLATFORM_API
#define KAM_PLATFORM_API __attribute__((visibility("default")))
#endif
