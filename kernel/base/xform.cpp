// KAM_Xform: identity, change of frame, scaling, rotation and the transformation of points.
#include "kernel/base/xform.h"

#include <cmath>

#include "kernel/base/frame.h"
#include "kernel/base/matrix3x3.h"
#include "kernel/base/plane.h"

namespace {

void SetTranslation(KAM_Xform& x, const KAM_Point3d& t) {
    x.m[0][3] = t.x;
    x.m[1][3] = t.y;
    x.m[2][3] = t.z;
}

KAM_Matrix3x3 AxesAsColumns(const KAM_Frame& f) {
    KAM_Matrix3x3 a;
    const KAM_Point3d* axes[3] = {&f.xAxis, &f.yAxis, &f.zAxis};
    for (int j = 0; j < 3; ++j)
        for (int i = 0; i < 3; ++i) a.a[i][j] = (*axes[j])[i];
    return a;
}

}  // namespace

KAM_Xform& KAM_Xform::SetIdentity() {
    *this = KAM_Xform();
    return *this;
}

KAM_Xform& KAM_Xform::ChangeOfFrame(const KAM_Frame& from, const KAM_Frame& to) {
    SetIdentity();
    KAM_Matrix3x3 b;
    if (!to.IsValid() || !AxesAsColumns(to).Invert(b)) return *this;
    const KAM_Matrix3x3 a1 = AxesAsColumns(from);
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = b.a[i][0] * a1.a[0][j] + b.a[i][1] * a1.a[1][j] + b.a[i][2] * a1.a[2][j];
    KAM_Point3d t;
    b.Transform(from.origin - to.origin, t);
    SetTranslation(*this, t);
    return *this;
}

KAM_Xform& KAM_Xform::Scale(const KAM_Point3d& c, double s) {
    SetIdentity();
    for (int i = 0; i < 3; ++i) m[i][i] = s;
    SetTranslation(*this, (1.0 - s) * c);
    return *this;
}

KAM_Xform& KAM_Xform::ScaleAlongNormal(const KAM_Plane& plane, double s) {
    SetIdentity();
    const KAM_Point3d& n = plane.zAxis;
    const double b = n.SquaredLength();
    if (!(b >= KAM_ZERO_TOLERANCE)) return *this;
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) m[i][j] = (i == j ? 1.0 : 0.0) - (1.0 - s) * n[i] * n[j] / b;
    SetTranslation(*this, ((1.0 - s) * DotProduct3d(plane.origin, n) / b) * n);
    return *this;
}

KAM_Xform& KAM_Xform::Rotation(const KAM_Point3d& c, const KAM_Point3d& axis, double angle, double radialScale,
                               double axialShift) {
    SetIdentity();
    const double d = axis.SquaredLength();
    if (!(d >= KAM_ZERO_TOLERANCE)) return *this;
    const double len = std::sqrt(d);
    const KAM_Point3d n(axis.x / len, axis.y / len, axis.z / len);
    const double k[3][3] = {{0, -n.z, n.y}, {n.z, 0, -n.x}, {-n.y, n.x, 0}};
    const double cs = std::cos(angle), sn = std::sin(angle);
    double r[3][3], p[3][3];
    for (int i = 0; i < 3; ++i) {
        for (int j = 0; j < 3; ++j) {
            p[i][j] = (i == j ? 1.0 : 0.0) - axis[i] * axis[j] / d;
            r[i][j] = radialScale * (cs * p[i][j] + sn * k[i][j]);
            m[i][j] = n[i] * n[j] + r[i][j];
        }
    }
    for (int i = 0; i < 3; ++i) {
        double t = axialShift * n[i];
        for (int j = 0; j < 3; ++j) t += (p[i][j] - r[i][j]) * c[j];
        m[i][3] = t;
    }
    return *this;
}

KAM_Xform& KAM_Xform::SegmentToSegment(const KAM_Point3d& p1, const KAM_Point3d& p2, const KAM_Point3d& p3,
                                       const KAM_Point3d& p4) {
    SetIdentity();
    SetTranslation(*this, p2 - p1);
    const KAM_Point3d u = p3 - p1, v = p4 - p2;
    const KAM_Point3d w = v - u;
    if (!(w.SquaredLength() > KAM_ZERO_TOLERANCE)) return *this;
    // Without a first segment there is no scale to speak of: keep the translation.
    if (!(u.SquaredLength() >= KAM_ZERO_TOLERANCE)) return *this;
    const double scale = v.Length() / u.Length();
    const KAM_Point3d normal = CrossProduct3d(u, v);
    KAM_Xform step;
    if (normal.SquaredLength() > KAM_ZERO_TOLERANCE) {
        *this *= step.Rotation(p2, normal, AngleBetween3d(u, v), scale, 0.0);
        KAM_Plane plane;
        if (plane.CreateFromNormal(p2, normal)) *this *= step.ScaleAlongNormal(plane, scale);
    } else {
        *this *= step.Scale(p2, DotProduct3d(u, v) >= 0.0 ? scale : -scale);
    }
    return *this;
}

KAM_Xform& KAM_Xform::operator*=(const KAM_Xform& other) {
    double r[3][4];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j)
            r[i][j] =
                other.m[i][0] * m[0][j] + other.m[i][1] * m[1][j] + other.m[i][2] * m[2][j] + other.m[i][3] * m[3][j];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 4; ++j) m[i][j] = r[i][j];
    return *this;
}

KAM_Xform operator*(const KAM_Xform& a, const KAM_Xform& b) {
    KAM_Xform r = b;
    r *= a;
    return r;
}

void KAM_Xform::TransformPoint(const KAM_Point3d& p, KAM_Point3d& result) const {
    const KAM_Point3d r(m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                        m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                        m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]);
    result = r;
}

void KAM_Xform::TransformVector(const KAM_Point3d& v, KAM_Point3d& result) const {
    const KAM_Point3d r(m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                        m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z);
    result = r;
}

void KAM_Xform::TransformHomogeneous(int n, const double* values, double* result) const {
    if (n == 3) {
        KAM_Point3d r;
        TransformPoint(KAM_Point3d(values[0], values[1], values[2]), r);
        result[0] = r.x, result[1] = r.y, result[2] = r.z;
    } else if (n == 4) {
        double r[4];
        for (int i = 0; i < 4; ++i)
            r[i] = m[i][0] * values[0] + m[i][1] * values[1] + m[i][2] * values[2] + m[i][3] * values[3];
        for (int i = 0; i < 4; ++i) result[i] = r[i];
    }
}
