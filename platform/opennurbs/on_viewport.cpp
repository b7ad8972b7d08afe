// ON_Viewport: camera frame, projections and the transforms between coordinate systems.
#include "platform/opennurbs/on_viewport.h"

#include <algorithm>
#include <cmath>

namespace {
ON_Xform Zero() {
    ON_Xform x;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) x[i][j] = 0.0;
    return x;
}
}  // namespace

ON_Viewport::ON_Viewport()
    : m_location(0, 0, 1), m_direction(0, 0, -1), m_up(0, 1, 0), m_frustum{-1, 1, -1, 1, 0.5, 1.5}, m_port{0, 1, 1,
                                                                                                           0, 0, 1} {}

bool ON_Viewport::SetCameraLocation(const ON_3dPoint& location) {
    if (!location.IsValid()) return false;
    m_location = location;
    return true;
}

bool ON_Viewport::SetCameraDirection(const ON_3dVector& direction) {
    if (!direction.IsValid() || direction.Length() <= ON_ZERO_TOLERANCE) return false;
    m_direction = direction;
    return true;
}

bool ON_Viewport::SetCameraUp(const ON_3dVector& up) {
    if (!up.IsValid() || up.Length() <= ON_ZERO_TOLERANCE) return false;
    m_up = up;
    return true;
}

bool ON_Viewport::SetProjection(ON::view_projection projection) {
    if (projection != ON::parallel_view && projection != ON::perspective_view) return false;
    m_projection = projection;
    return true;
}

bool ON_Viewport::SetFrustum(double left, double right, double bottom, double top, double near_dist, double far_dist) {
    for (double v : {left, right, bottom, top, near_dist, far_dist})
        if (!ON_IsValid(v)) return false;
    if (!(left < right && bottom < top && near_dist < far_dist)) return false;
    if (m_projection == ON::perspective_view && near_dist <= 0.0) return false;
    const double f[6] = {left, right, bottom, top, near_dist, far_dist};
    for (int i = 0; i < 6; ++i) m_frustum[i] = f[i];
    return true;
}

bool ON_Viewport::SetScreenPort(int left, int right, int bottom, int top, int near_z, int far_z) {
    if (left == right || bottom == top || near_z == far_z) return false;
    const int p[6] = {left, right, bottom, top, near_z, far_z};
    for (int i = 0; i < 6; ++i) m_port[i] = p[i];
    return true;
}

bool ON_Viewport::GetCameraFrame(ON_3dPoint& location, ON_3dVector& x, ON_3dVector& y, ON_3dVector& z) const {
    ON_3dVector zz = -m_direction;
    if (!zz.Unitize()) return false;
    // Up loses its part along the view direction; what is left is y.
    ON_3dVector yy = m_up - ON_DotProduct(m_up, zz) * zz;
    if (yy.Length() <= ON_ZERO_TOLERANCE * m_up.Length() || !yy.Unitize()) return false;
    location = m_location;
    x = ON_CrossProduct(yy, zz);
    y = yy;
    z = zz;
    return true;
}

bool ON_Viewport::GetFrustum(double* left, double* right, double* bottom, double* top, double* near_dist,
                             double* far_dist) const {
    double* out[6] = {left, right, bottom, top, near_dist, far_dist};
    for (int i = 0; i < 6; ++i)
        if (out[i]) *out[i] = m_frustum[i];
    return IsValid();
}

bool ON_Viewport::GetScreenPort(int* left, int* right, int* bottom, int* top, int* near_z, int* far_z) const {
    int* out[6] = {left, right, bottom, top, near_z, far_z};
    for (int i = 0; i < 6; ++i)
        if (out[i]) *out[i] = m_port[i];
    return m_port[0] != m_port[1] && m_port[2] != m_port[3];
}

ON_3dPoint ON_Viewport::TargetPoint() const {
    if (m_has_target) return m_target;
    ON_3dVector d = m_direction;
    if (!d.Unitize()) return m_location;
    return m_location + d * (0.5 * (m_frustum[4] + m_frustum[5]));
}

bool ON_Viewport::GetNearRect(ON_3dPoint& lower_left, ON_3dPoint& lower_right, ON_3dPoint& upper_left,
                              ON_3dPoint& upper_right) const {
    ON_3dPoint o;
    ON_3dVector x, y, z;
    if (!IsValid() || !GetCameraFrame(o, x, y, z)) return false;
    // The near plane lies at camera z = -near; the camera looks down its -z.
    const double l = m_frustum[0], r = m_frustum[1], b = m_frustum[2], t = m_frustum[3], n = m_frustum[4];
    lower_left = o + x * l + y * b - z * n;
    lower_right = o + x * r + y * b - z * n;
    upper_left = o + x * l + y * t - z * n;
    upper_right = o + x * r + y * t - z * n;
    return true;
}

bool ON_Viewport::GetCameraAngle(double* half_diagonal, double* half_vertical, double* half_horizontal) const {
    if (!IsValid() || !(m_frustum[4] > 0.0)) return false;
    const double n = m_frustum[4];
    // The half extents measured from the view axis: the larger side of each pair, as the rectangle
    // need not be centred.
    const double half_w = std::max(std::fabs(m_frustum[0]), std::fabs(m_frustum[1]));
    const double half_h = std::max(std::fabs(m_frustum[2]), std::fabs(m_frustum[3]));
    if (half_diagonal) *half_diagonal = std::atan2(std::hypot(half_w, half_h), n);
    if (half_vertical) *half_vertical = std::atan2(half_h, n);
    if (half_horizontal) *half_horizontal = std::atan2(half_w, n);
    return true;
}

bool ON_Viewport::GetCameraAngle(double* half_smallest) const {
    double v = 0.0, h = 0.0;
    if (!GetCameraAngle(nullptr, &v, &h)) return false;
    if (half_smallest) *half_smallest = std::min(v, h);
    return true;
}

bool ON_Viewport::IsValid() const {
    ON_3dPoint o;
    ON_3dVector x, y, z;
    if (!m_location.IsValid() || !GetCameraFrame(o, x, y, z)) return false;
    const double* f = m_frustum;
    if (!(f[0] < f[1] && f[2] < f[3] && f[4] < f[5])) return false;
    if (m_projection == ON::perspective_view && f[4] <= 0.0) return false;
    return m_port[0] != m_port[1] && m_port[2] != m_port[3] && m_port[4] != m_port[5];
}

bool ON_Viewport::WorldToCamera(ON_Xform& xform) const {
    ON_3dPoint o;
    ON_3dVector axes[3];
    if (!GetCameraFrame(o, axes[0], axes[1], axes[2])) return false;
    xform = Zero();
    for (int i = 0; i < 3; ++i) {
        xform[i][0] = axes[i].x;
        xform[i][1] = axes[i].y;
        xform[i][2] = axes[i].z;
        xform[i][3] = -(axes[i].x * o.x + axes[i].y * o.y + axes[i].z * o.z);
    }
    xform[3][3] = 1.0;
    return true;
}

bool ON_Viewport::CameraToClip(ON_Xform& xform) const {
    const double l = m_frustum[0], r = m_frustum[1], b = m_frustum[2], t = m_frustum[3], n = m_frustum[4],
                 f = m_frustum[5];
    xform = Zero();
    if (m_projection == ON::perspective_view) {
        xform[0][0] = 2.0 * n / (r - l);
        xform[0][2] = (r + l) / (r - l);
        xform[1][1] = 2.0 * n / (t - b);
        xform[1][2] = (t + b) / (t - b);
        xform[2][2] = -(f + n) / (f - n);
        xform[2][3] = -2.0 * f * n / (f - n);
        xform[3][2] = -1.0;
    } else {
        xform[0][0] = 2.0 / (r - l);
        xform[0][3] = -(r + l) / (r - l);
        xform[1][1] = 2.0 / (t - b);
        xform[1][3] = -(t + b) / (t - b);
        xform[2][2] = -2.0 / (f - n);
        xform[2][3] = -(f + n) / (f - n);
        xform[3][3] = 1.0;
    }
    return true;
}

bool ON_Viewport::ClipToScreen(ON_Xform& xform) const {
    const double pl = m_port[0], pr = m_port[1], pb = m_port[2], pt = m_port[3], pn = m_port[4], pf = m_port[5];
    xform = Zero();
    xform[0][0] = 0.5 * (pr - pl);
    xform[0][3] = 0.5 * (pr + pl);
    xform[1][1] = 0.5 * (pt - pb);
    xform[1][3] = 0.5 * (pt + pb);
    xform[2][2] = 0.5 * (pf - pn);
    xform[2][3] = 0.5 * (pf + pn);
    xform[3][3] = 1.0;
    return true;
}

bool ON_Viewport::GetXform(ON::coordinate_system from, ON::coordinate_system to, ON_Xform& xform) const {
    xform = ON_Xform::IdentityTransformation();
    if (!IsValid()) return false;
    // Each system's transform to screen; the answer is to_screen(to)^-1 * to_screen(from).
    auto to_screen = [&](ON::coordinate_system cs, ON_Xform& x) {
        ON_Xform w2c, c2k, k2s;
        if (!WorldToCamera(w2c) || !CameraToClip(c2k) || !ClipToScreen(k2s)) return false;
        switch (cs) {
            case ON::world_cs: x = k2s * c2k * w2c; return true;
            case ON::camera_cs: x = k2s * c2k; return true;
            case ON::clip_cs: x = k2s; return true;
            case ON::screen_cs: x = ON_Xform::IdentityTransformation(); return true;
        }
        return false;
    };
    ON_Xform a, b;
    if (!to_screen(from, a) || !to_screen(to, b) || !b.Invert()) return false;
    xform = b * a;
    return true;
}

bool ON_Viewport::GetFrustumLine(double screen_x, double screen_y, ON_Line& line) const {
    ON_Xform s2w;
    if (!ON_IsValid(screen_x) || !ON_IsValid(screen_y) || !GetXform(ON::screen_cs, ON::world_cs, s2w)) return false;
    const double zn = m_port[4], zf = m_port[5];
    line = ON_Line(s2w * ON_3dPoint(screen_x, screen_y, zn), s2w * ON_3dPoint(screen_x, screen_y, zf));
    return line.from.IsValid() && line.to.IsValid();
}

bool ON_Viewport::GetWorldToScreenScale(const ON_3dPoint& point, double* pixels_per_unit) const {
    ON_3dPoint o;
    ON_3dVector x, y, z;
    ON_Xform w2s;
    if (!pixels_per_unit || !point.IsValid() || !GetCameraFrame(o, x, y, z) ||
        !GetXform(ON::world_cs, ON::screen_cs, w2s))
        return false;
    const double depth = -ON_DotProduct(point - o, z);
    if (m_projection == ON::perspective_view && depth <= 0.0) return false;
    // Along the camera's x at the point's depth the projection is linear: one unit step measures it.
    const ON_3dPoint a = w2s * point, b = w2s * (point + x);
    *pixels_per_unit = std::fabs(b.x - a.x);
    return true;
}

// The frustum's shape and the lens: what scaling a view changes.
namespace {
// The width of 35 mm film, to which a perspective frustum's width answers at the near distance.
constexpr double kFilmWidth35mm = 36.0;
}  // namespace

double ON_Viewport::FrustumAspect() const {
    const double* f = m_frustum;
    return f[0] < f[1] && f[2] < f[3] ? (f[1] - f[0]) / (f[3] - f[2]) : 0.0;
}

bool ON_Viewport::SetFrustumAspect(double aspect) {
    if (!ON_IsValid(aspect) || !(aspect > 0.0) || FrustumAspect() <= 0.0) return false;
    const double* f = m_frustum;
    const double centre = 0.5 * (f[0] + f[1]), half = 0.5 * aspect * (f[3] - f[2]);
    if (!ON_IsValid(half) || !(centre - half < centre + half)) return false;
    return SetFrustum(centre - half, centre + half, f[2], f[3], f[4], f[5]);
}

bool ON_Viewport::GetScreenPortAspect(double& aspect) const {
    const double w = std::fabs(double(m_port[1]) - m_port[0]), h = std::fabs(double(m_port[3]) - m_port[2]);
    aspect = w > 0.0 && h > 0.0 ? w / h : 0.0;
    return aspect > 0.0;
}

bool ON_Viewport::GetCamera35mmLensLength(double* lens_length) const {
    if (!lens_length) return false;
    if (!IsPerspectiveProjection()) {
        *lens_length = m_lens_35mm;
        return true;
    }
    const double width = m_frustum[1] - m_frustum[0];
    if (!(width > 0.0) || !(m_frustum[4] > 0.0)) return false;
    *lens_length = kFilmWidth35mm * m_frustum[4] / width;
    return true;
}

bool ON_Viewport::SetCamera35mmLensLength(double lens_length) {
    if (!ON_IsValid(lens_length) || !(lens_length > 0.0)) return false;
    if (!IsPerspectiveProjection()) {
        m_lens_35mm = lens_length;
        return true;
    }
    double now = 0.0;
    if (!GetCamera35mmLensLength(&now)) return false;
    const double s = now / lens_length;  // the new width over the old, and so the height's
    const double* f = m_frustum;
    const double cx = 0.5 * (f[0] + f[1]), cy = 0.5 * (f[2] + f[3]);
    const double hw = 0.5 * s * (f[1] - f[0]), hh = 0.5 * s * (f[3] - f[2]);
    return SetFrustum(cx - hw, cx + hw, cy - hh, cy + hh, f[4], f[5]);
}

ON_3dVector ON_Viewport::CameraX() const {
    ON_3dPoint o;
    ON_3dVector x, y, z;
    return GetCameraFrame(o, x, y, z) ? x : ON_3dVector(0, 0, 0);
}

ON_3dVector ON_Viewport::CameraY() const {
    ON_3dPoint o;
    ON_3dVector x, y, z;
    return GetCameraFrame(o, x, y, z) ? y : ON_3dVector(0, 0, 0);
}

// Frustum side planes. In camera coordinates (x, y, depth = -z) a parallel side is x = left etc.; a
// perspective side passes through the camera and the near rectangle's edge, x n = left depth.
bool ON_Viewport::GetFrustumSidePlane(int side, ON_PlaneEquation& plane) const {
    ON_3dPoint o;
    ON_3dVector x, y, z;
    if (!IsValid() || !GetCameraFrame(o, x, y, z)) return false;
    const double n = m_frustum[4];
    const bool perspective = m_projection == ON::perspective_view;
    // The inward normal in camera axes, and for a parallel view the plane's offset along it.
    const ON_3dVector axis = side < 2 ? y : x;
    static constexpr int kEdge[4] = {2, 3, 0, 1};  // bottom, top, left, right in the frustum's order
    const double edge = m_frustum[kEdge[side]];
    const double sign = (side == 0 || side == 2) ? 1.0 : -1.0;
    ON_3dVector normal = perspective ? sign * (n * axis + edge * z) : sign * axis;
    double offset = perspective ? 0.0 : -sign * edge;  // the value at the camera location
    const double length = normal.Length();
    if (!(length > 0.0)) return false;
    normal = normal / length;
    offset /= length;
    plane = ON_PlaneEquation(normal.x, normal.y, normal.z, offset - (normal.x * o.x + normal.y * o.y + normal.z * o.z));
    return true;
}

bool ON_Viewport::GetFrustumBottomPlaneEquation(ON_PlaneEquation& plane) const { return GetFrustumSidePlane(0, plane); }
bool ON_Viewport::GetFrustumTopPlaneEquation(ON_PlaneEquation& plane) const { return GetFrustumSidePlane(1, plane); }
bool ON_Viewport::GetFrustumLeftPlaneEquation(ON_PlaneEquation& plane) const { return GetFrustumSidePlane(2, plane); }
bool ON_Viewport::GetFrustumRightPlaneEquation(ON_PlaneEquation& plane) const { return GetFrustumSidePlane(3, plane); }
