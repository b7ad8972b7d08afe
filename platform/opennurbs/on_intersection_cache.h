// ON_IntersectionCacheScope: while one lives on a thread, curve–surface intersections on that thread
// keep each surface's seed triangulation (per sub-domain) and reuse it, so that projecting many points
// onto one surface triangulates it once instead of once a point. Results are the same as without.
#pragma once

#include <memory>

#include "platform/opennurbs/on_defines.h"

class ON_Surface;

namespace on_intersect {
struct SeedCache;
}

// The caller promises that no surface intersected on this thread while the scope is the innermost one
// changes, moves or is freed before the scope ends. Scopes nest (the innermost serves) and belong to
// the thread that made them; other threads see none of it.
class KAM_PLATFORM_API ON_IntersectionCacheScope {
public:
    ON_IntersectionCacheScope();
    ~ON_IntersectionCacheScope();
    ON_IntersectionCacheScope(const ON_IntersectionCacheScope&) = delete;
    ON_IntersectionCacheScope& operator=(const ON_IntersectionCacheScope&) = delete;

    // The innermost scope's cache on this thread, or null.
    static on_intersect::SeedCache* Current();

private:
    std::unique_ptr<on_intersect::SeedCache> m_cache;
    on_intersect::SeedCache* m_outer = nullptr;
};
