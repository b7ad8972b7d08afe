// Points and vectors in 2, 3 and 4 dimensions, double and float, with their products.
#pragma once

#include "platform/opennurbs/on_defines.h"

class ON_Xform;
class ON_3dVector;
class ON_2dVector;

class KAM_PLATFORM_API ON_2dPoint {
public:
    ON_2dPoint() = default;
    ON_2dPoint(double x_, double y_) : x(x_), y(y_) {}
    bool IsValid() const;
    double DistanceTo(const ON_2dPoint& p) const;
    double& operator[](int i) { return i ? y : x; }
    double operator[](int i) const { return i ? y : x; }
    ON_2dPoint operator+(const ON_2dVector& v) const;
    ON_2dPoint operator-(const ON_2dVector& v) const;
    ON_2dVector operator-(const ON_2dPoint& p) const;
    ON_2dPoint operator*(double s) const { return {x * s, y * s}; }
    bool operator==(const ON_2dPoint& p) const { return x == p.x && y == p.y; }
    bool operator!=(const ON_2dPoint& p) const { return !(*this == p); }

    double x = 0.0, y = 0.0;
};

class KAM_PLATFORM_API ON_2dVector {
public:
    ON_2dVector() = default;
    ON_2dVector(double x_, double y_) : x(x_), y(y_) {}
    bool IsValid() const;
    double Length() const;
    bool IsTiny(double tiny_tol = ON_ZERO_TOLERANCE) const;
    bool Unitize();
    double& operator[](int i) { return i ? y : x; }
    double operator[](int i) const { return i ? y : x; }
    ON_2dVector operator+(const ON_2dVector& v) const { return {x + v.x, y + v.y}; }
    ON_2dVector operator-(const ON_2dVector& v) const { return {x - v.x, y - v.y}; }
    ON_2dVector operator*(double s) const { return {x * s, y * s}; }
    double operator*(const ON_2dVector& v) const { return x * v.x + y * v.y; }
    bool operator==(const ON_2dVector& v) const { return x == v.x && y == v.y; }

    double x = 0.0, y = 0.0;
};

class KAM_PLATFORM_API ON_3dPoint {
public:
    ON_3dPoint() = default;
    ON_3dPoint(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit ON_3dPoint(const ON_2dPoint& p) : x(p.x), y(p.y) {}
    explicit ON_3dPoint(const double* p) : x(p[0]), y(p[1]), z(p[2]) {}
    explicit ON_3dPoint(const ON_3dVector& v);
    static const ON_3dPoint Origin;
    static const ON_3dPoint UnsetPoint;

    bool IsValid() const;
    double DistanceTo(const ON_3dPoint& p) const;
    void Transform(const ON_Xform& xform);
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    ON_3dPoint operator+(const ON_3dVector& v) const;
    ON_3dPoint operator-(const ON_3dVector& v) const;
    ON_3dPoint operator+(const ON_3dPoint& p) const { return {x + p.x, y + p.y, z + p.z}; }
    ON_3dVector operator-(const ON_3dPoint& p) const;
    ON_3dPoint operator*(double s) const { return {x * s, y * s, z * s}; }
    ON_3dPoint operator/(double s) const { return {x / s, y / s, z / s}; }
    ON_3dPoint& operator+=(const ON_3dVector& v);
    bool operator==(const ON_3dPoint& p) const { return x == p.x && y == p.y && z == p.z; }
    bool operator!=(const ON_3dPoint& p) const { return !(*this == p); }

    double x = 0.0, y = 0.0, z = 0.0;
};

class KAM_PLATFORM_API ON_3dVector {
public:
    ON_3dVector() = default;
    ON_3dVector(double x_, double y_, double z_) : x(x_), y(y_), z(z_) {}
    explicit ON_3dVector(const ON_3dPoint& p) : x(p.x), y(p.y), z(p.z) {}
    explicit ON_3dVector(const ON_2dVector& v) : x(v.x), y(v.y) {}
    static const ON_3dVector XAxis;
    static const ON_3dVector YAxis;
    static const ON_3dVector ZAxis;
    static const ON_3dVector ZeroVector;

    bool IsValid() const;
    double Length() const;
    bool IsTiny(double tiny_tol = ON_ZERO_TOLERANCE) const;
    bool IsZero() const { return x == 0.0 && y == 0.0 && z == 0.0; }
    bool Unitize();  // false, and unchanged, for a zero or invalid vector
    bool IsUnitVector() const;
    // 1 parallel, -1 anti-parallel, 0 neither (or a zero vector); the angle tolerance is in radians.
    int IsParallelTo(const ON_3dVector& v, double angle_tolerance = ON_PI / 180.0) const;
    bool IsPerpendicularTo(const ON_3dVector& v, double angle_tolerance = ON_PI / 180.0) const;
    // A vector perpendicular to v, of the same length's order; false for a zero v.
    bool PerpendicularTo(const ON_3dVector& v);
    void Transform(const ON_Xform& xform);
    void Reverse() {
        x = -x;
        y = -y;
        z = -z;
    }
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    ON_3dVector operator+(const ON_3dVector& v) const { return {x + v.x, y + v.y, z + v.z}; }
    ON_3dVector operator-(const ON_3dVector& v) const { return {x - v.x, y - v.y, z - v.z}; }
    ON_3dVector operator-() const { return {-x, -y, -z}; }
    ON_3dVector operator*(double s) const { return {x * s, y * s, z * s}; }
    ON_3dVector operator/(double s) const { return {x / s, y / s, z / s}; }
    double operator*(const ON_3dVector& v) const { return x * v.x + y * v.y + z * v.z; }
    ON_3dVector& operator+=(const ON_3dVector& v) {
        x += v.x;
        y += v.y;
        z += v.z;
        return *this;
    }
    bool operator==(const ON_3dVector& v) const { return x == v.x && y == v.y && z == v.z; }
    bool operator!=(const ON_3dVector& v) const { return !(*this == v); }

    double x = 0.0, y = 0.0, z = 0.0;
};

inline ON_3dPoint operator*(double s, const ON_3dPoint& p) { return p * s; }
inline ON_3dVector operator*(double s, const ON_3dVector& v) { return v * s; }

// Homogeneous point: (x, y, z) is the weighted point, w the weight.
class KAM_PLATFORM_API ON_4dPoint {
public:
    ON_4dPoint() = default;
    ON_4dPoint(double x_, double y_, double z_, double w_) : x(x_), y(y_), z(z_), w(w_) {}
    bool IsValid() const;
    double& operator[](int i) { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    double operator[](int i) const { return i == 0 ? x : (i == 1 ? y : (i == 2 ? z : w)); }
    bool operator==(const ON_4dPoint& p) const { return x == p.x && y == p.y && z == p.z && w == p.w; }

    double x = 0.0, y = 0.0, z = 0.0, w = 1.0;
};

class KAM_PLATFORM_API ON_3fPoint {
public:
    ON_3fPoint() = default;
    ON_3fPoint(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit ON_3fPoint(const ON_3dPoint& p)
        : x(static_cast<float>(p.x)), y(static_cast<float>(p.y)), z(static_cast<float>(p.z)) {}
    operator ON_3dPoint() const { return {x, y, z}; }
    bool operator==(const ON_3fPoint& p) const { return x == p.x && y == p.y && z == p.z; }
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class KAM_PLATFORM_API ON_3fVector {
public:
    ON_3fVector() = default;
    ON_3fVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}
    explicit ON_3fVector(const ON_3dVector& v)
        : x(static_cast<float>(v.x)), y(static_cast<float>(v.y)), z(static_cast<float>(v.z)) {}
    operator ON_3dVector() const { return {x, y, z}; }
    bool operator==(const ON_3fVector& v) const { return x == v.x && y == v.y && z == v.z; }
    float x = 0.0f, y = 0.0f, z = 0.0f;
};

class KAM_PLATFORM_API ON_2fPoint {
public:
    ON_2fPoint() = default;
    ON_2fPoint(float x_, float y_) : x(x_), y(y_) {}
    bool operator==(const ON_2fPoint& p) const { return x == p.x && y == p.y; }
    float x = 0.0f, y = 0.0f;
};

KAM_PLATFORM_API ON_3dVector ON_CrossProduct(const ON_3dVector& a, const ON_3dVector& b);
KAM_PLATFORM_API double ON_DotProduct(const ON_3dVector& a, const ON_3dVector& b);
KAM_PLATFORM_API double ON_CrossProduct(const ON_2dVector& a, const ON_2dVector& b);

// Row-major 4x4 transformation acting on column vectors.
class KAM_PLATFORM_API ON_Xform {
public:
    ON_Xform();  // identity
    static ON_Xform IdentityTransformation();
    static ON_Xform Translation(const ON_3dVector& delta);
    static ON_Xform Scale(const ON_3dPoint& fixed, double factor);
    // About the axis through center, by angle (radians), right-handed.
    void Rotation(double angle, const ON_3dVector& axis, const ON_3dPoint& center);
    void Rotation(double sin_angle, double cos_angle, const ON_3dVector& axis, const ON_3dPoint& center);
    // The rotation about center taking the direction of start_dir to that of end_dir; antiparallel
    // directions turn by pi about an axis normal to them. False, and the identity, when a direction
    // cannot be unitized.
    bool Rotation(const ON_3dVector& start_dir, const ON_3dVector& end_dir, const ON_3dPoint& center);
    bool IsIdentity(double zero_tolerance = 0.0) const;
    bool Invert();  // false, and unchanged, when singular
    ON_Xform operator*(const ON_Xform& rhs) const;
    ON_3dPoint operator*(const ON_3dPoint& p) const;
    double* operator[](int i) { return m_xform[i]; }
    const double* operator[](int i) const { return m_xform[i]; }

    double m_xform[4][4];
};
