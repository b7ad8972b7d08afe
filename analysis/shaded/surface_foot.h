// The foot of a point on a surface from a nearby start.
#pragma once

class ON_Surface;
class ON_3dPoint;

// Newton steps on the squared distance from (u, v); false when a step leaves the domain, the
// distance has no minimum there, or the steps do not settle (u, v are then meaningless).
bool LocalSurfaceFoot(const ON_Surface& surface, const ON_3dPoint& point, double& u, double& v);
// The local foot from (u, v), else the whole surface searched; false when both fail.
bool SurfaceFootFrom(const ON_Surface& surface, const ON_3dPoint& point, double& u, double& v);
