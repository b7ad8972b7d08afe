// Points, vectors and transformations.
#include "platform/opennurbs/on_point.h"

#include <cmath>
#include <utility>

const ON_3dPoint ON_3dPoint::Origin(0.0, 0.0, 0.0);
const ON_3dPoint ON_3dPoint::UnsetPoint(ON_UNSET_VALUE, ON_UNSET_VALUE, ON_UNSET_VALUE);
const ON_3dVector ON_3dVector::XAxis(1.0, 0.0, 0.0);
const ON_3dVector ON_3dVector::YAxis(0.0, 1.0, 0.0);
const ON_3dVector ON_3dVector::ZAxis(0.0, 0.0, 1.0);
const ON_3dVector ON_3dVector::ZeroVector(0.0, 0.0, 0.0);

bool ON_2dPoint::IsValid() const { return ON_IsValid(x) && ON_IsValid(y); }
double ON_2dPoint::DistanceTo(const ON_2dPoint& p) const { return std::hypot(x - p.x, y - p.y); }
ON_2dPoint ON_2dPoint::operator+(const ON_2dVector& v) const { return {x + v.x, y + v.y}; }
ON_2dPoint ON_2dPoint::operator-(const ON_2dVector& v) const { return {x - v.x, y - v.y}; }
ON_2dVector ON_2dPoint::operator-(const ON_2dPoint& p) const { return {x - p.x, y - p.y}; }

bool ON_2dVector::IsValid() const { return ON_IsValid(x) && ON_IsValid(y); }
double ON_2dVector::Length() const { return std::hypot(x, y); }
bool ON_2dVector::IsTiny(double tiny_tol) const { return std::fabs(x) <= tiny_tol && std::fabs(y) <= tiny_tol; }
bool ON_2dVector::Unitize() {
    const double len = Length();
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    x /= len;
    y /= len;
    return true;
}

ON_3dPoint::ON_3dPoint(const ON_3dVector& v) : x(v.x), y(v.y), z(v.z) {}
bool ON_3dPoint::IsValid() const { return ON_IsValid(x) && ON_IsValid(y) && ON_IsValid(z); }
double ON_3dPoint::DistanceTo(const ON_3dPoint& p) const { return (*this - p).Length(); }
void ON_3dPoint::Transform(const ON_Xform& xform) { *this = xform * *this; }
ON_3dPoint ON_3dPoint::operator+(const ON_3dVector& v) const { return {x + v.x, y + v.y, z + v.z}; }
ON_3dPoint ON_3dPoint::operator-(const ON_3dVector& v) const { return {x - v.x, y - v.y, z - v.z}; }
ON_3dVector ON_3dPoint::operator-(const ON_3dPoint& p) const { return {x - p.x, y - p.y, z - p.z}; }
ON_3dPoint& ON_3dPoint::operator+=(const ON_3dVector& v) {
    x += v.x;
    y += v.y;
    z += v.z;
    return *this;
}

bool ON_3dVector::IsValid() const { return ON_IsValid(x) && ON_IsValid(y) && ON_IsValid(z); }
double ON_3dVector::Length() const {
    // Scaled so that huge or tiny components neither overflow nor underflow.
    const double m = std::fmax(std::fabs(x), std::fmax(std::fabs(y), std::fabs(z)));
    if (!(m > 0.0) || !std::isfinite(m)) return m > 0.0 ? m : 0.0;
    const double a = x / m, b = y / m, c = z / m;
    return m * std::sqrt(a * a + b * b + c * c);
}
bool ON_3dVector::IsTiny(double tiny_tol) const {
    return std::fabs(x) <= tiny_tol && std::fabs(y) <= tiny_tol && std::fabs(z) <= tiny_tol;
}
bool ON_3dVector::Unitize() {
    const double len = Length();
    if (!(len > 0.0) || !std::isfinite(len)) return false;
    x /= len;
    y /= len;
    z /= len;
    return true;
}
bool ON_3dVector::IsUnitVector() const { return std::fabs(Length() - 1.0) <= ON_ZERO_TOLERANCE; }
int ON_3dVector::IsParallelTo(const ON_3dVector& v, double angle_tolerance) const {
    const double la = Length(), lb = v.Length();
    if (!(la > 0.0) || !(lb > 0.0)) return 0;
    const double c = (*this * v) / (la * lb);
    const double limit = std::cos(angle_tolerance);
    if (c >= limit) return 1;
    if (c <= -limit) return -1;
    return 0;
}
bool ON_3dVector::IsPerpendicularTo(const ON_3dVector& v, double angle_tolerance) const {
    const double la = Length(), lb = v.Length();
    if (!(la > 0.0) || !(lb > 0.0)) return false;
    return std::fabs((*this * v) / (la * lb)) <= std::sin(angle_tolerance);
}
bool ON_3dVector::PerpendicularTo(const ON_3dVector& v) {
    // Crossed with the world axis least parallel to v.
    const double ax = std::fabs(v.x), ay = std::fabs(v.y), az = std::fabs(v.z);
    const ON_3dVector axis = (ax <= ay && ax <= az) ? XAxis : (ay <= az ? YAxis : ZAxis);
    const ON_3dVector p = ON_CrossProduct(v, axis);
    if (p.IsZero() || !p.IsValid()) return false;
    *this = p;
    return true;
}
void ON_3dVector::Transform(const ON_Xform& xform) {
    const double* r0 = xform[0];
    const double* r1 = xform[1];
    const double* r2 = xform[2];
    *this = ON_3dVector(r0[0] * x + r0[1] * y + r0[2] * z, r1[0] * x + r1[1] * y + r1[2] * z,
                        r2[0] * x + r2[1] * y + r2[2] * z);
}

bool ON_4dPoint::IsValid() const { return ON_IsValid(x) && ON_IsValid(y) && ON_IsValid(z) && ON_IsValid(w); }

ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b) { return a * b; }
double ON_CrossProduct(const ON_2dVector& a, const ON_2dVector& b) { return a.x * b.y - a.y * b.x; }

ON_Xform::ON_Xform() {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m_xform[i][j] = i == j ? 1.0 : 0.0;
}
ON_Xform ON_Xform::IdentityTransformation() { return ON_Xform(); }
ON_Xform ON_Xform::Translation(const ON_3dVector& d) {
    ON_Xform x;
    x.m_xform[0][3] = d.x;
    x.m_xform[1][3] = d.y;
    x.m_xform[2][3] = d.z;
    return x;
}
ON_Xform ON_Xform::Scale(const ON_3dPoint& fixed, double factor) {
    ON_Xform x;
    for (int i = 0; i < 3; ++i) {
        x.m_xform[i][i] = factor;
        x.m_xform[i][3] = (1.0 - factor) * fixed[i];
    }
    return x;
}
void ON_Xform::Rotation(double angle, const ON_3dVector& axis, const ON_3dPoint& center) {
    Rotation(std::sin(angle), std::cos(angle), axis, center);
}
void ON_Xform::Rotation(double s, double c, const ON_3dVector& axis_in, const ON_3dPoint& center) {
    *this = ON_Xform();
    ON_3dVector a = axis_in;
    if (!a.Unitize()) return;
    const double t = 1.0 - c;
    const double r[3][3] = {{t * a.x * a.x + c, t * a.x * a.y - s * a.z, t * a.x * a.z + s * a.y},
                            {t * a.x * a.y + s * a.z, t * a.y * a.y + c, t * a.y * a.z - s * a.x},
                            {t * a.x * a.z - s * a.y, t * a.y * a.z + s * a.x, t * a.z * a.z + c}};
    for (int i = 0; i < 3; ++i) {
        double off = center[i];
        for (int j = 0; j < 3; ++j) {
            m_xform[i][j] = r[i][j];
            off -= r[i][j] * center[j];
        }
        m_xform[i][3] = off;
    }
}
bool ON_Xform::Rotation(const ON_3dVector& start_dir, const ON_3dVector& end_dir, const ON_3dPoint& center) {
    *this = ON_Xform();
    ON_3dVector a = start_dir, b = end_dir;
    if (!a.IsValid() || !b.IsValid() || !a.Unitize() || !b.Unitize()) return false;
    const double c = a * b;
    ON_3dVector axis = ON_CrossProduct(a, b);
    const double s = axis.Length();
    if (s > 1e-12) {
        Rotation(s, c, axis, center);
        return true;
    }
    if (c > 0.0) return true;  // parallel: the identity
    // Antiparallel: any axis normal to a; the coordinate axis least along a keeps it well conditioned.
    const double ax = std::fabs(a.x), ay = std::fabs(a.y), az = std::fabs(a.z);
    const ON_3dVector e = ax <= ay && ax <= az ? ON_3dVector(1, 0, 0)
                          : ay <= az           ? ON_3dVector(0, 1, 0)
                                               : ON_3dVector(0, 0, 1);
    Rotation(0.0, -1.0, ON_CrossProduct(a, e), center);
    return true;
}
bool ON_Xform::IsIdentity(double zero_tolerance) const {
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            if (std::fabs(m_xform[i][j] - (i == j ? 1.0 : 0.0)) > zero_tolerance) return false;
    return true;
}
bool ON_Xform::Invert() {
    // Gauss-Jordan with partial pivoting.
    double a[4][8];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            a[i][j] = m_xform[i][j];
            a[i][j + 4] = i == j ? 1.0 : 0.0;
        }
    for (int col = 0; col < 4; ++col) {
        int pivot = col;
        for (int r = col + 1; r < 4; ++r)
            if (std::fabs(a[r][col]) > std::fabs(a[pivot][col])) pivot = r;
        if (!(std::fabs(a[pivot][col]) > 0.0)) return false;
        if (pivot != col)
            for (int j = 0; j < 8; ++j) std::swap(a[pivot][j], a[col][j]);
        const double inv = 1.0 / a[col][col];
        for (int j = 0; j < 8; ++j) a[col][j] *= inv;
        for (int r = 0; r < 4; ++r) {
            if (r == col) continue;
            const double f = a[r][col];
            for (int j = 0; j < 8; ++j) a[r][j] -= f * a[col][j];
        }
    }
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m_xform[i][j] = a[i][j + 4];
    return true;
}
ON_Xform ON_Xform::operator*(const ON_Xform& rhs) const {
    ON_Xform out;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) {
            double s = 0.0;
            for (int k = 0; k < 4; ++k) s += m_xform[i][k] * rhs.m_xform[k][j];
            out.m_xform[i][j] = s;
        }
    return out;
}
ON_3dPoint ON_Xform::operator*(const ON_3dPoint& p) const {
    double v[4];
    for (int i = 0; i < 4; ++i) v[i] = m_xform[i][0] * p.x + m_xform[i][1] * p.y + m_xform[i][2] * p.z + m_xform[i][3];
    if (v[3] != 0.0 && v[3] != 1.0) return {v[0] / v[3], v[1] / v[3], v[2] / v[3]};
    return {v[0], v[1], v[2]};
}
