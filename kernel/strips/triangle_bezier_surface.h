// KAM_TriangleSurface and KAM_TriangleBezierSurface: triangular Bezier patches, optionally rational.
#pragma once

#include <vector>

#include "kernel/base/geometry.h"
#include "kernel/nurbs/nurbs_surface.h"

class KAM_TriangularPointNet;

// Abstract base of the triangular patches.
class KAM_TriangleSurface : public KAM_Geometry3d {
    KAM_DECLARE_KIND(KAM_TriangleSurface, "KAM_Geometry3d", "KAM_Geometry", "KAM_Serializable")
};
KAM_DECLARE_PTR(KAM_TriangleSurface);

// A triangular Bezier patch of degree n over barycentric parameters (a, b, c), a + b + c = 1,
// optionally rational (points stored homogeneous: x w, y w, z w, w). The point with indices
// (i, j, k), i + j + k = n, i the power of a, j of b and k of c, sits at position m (m + 1) / 2 + j
// with m = i + j. The patch is not evaluated itself: it is split into tensor-product quads.
class KAM_TriangleBezierSurface : public KAM_TriangleSurface {
    KAM_DECLARE_KIND(KAM_TriangleBezierSurface, "KAM_TriangleSurface", "KAM_Geometry3d", "KAM_Geometry",
                     "KAM_Serializable")
public:
    // The memoised blossom values of one split: (n + 1)^3 patches indexed by (alpha, beta, gamma),
    // each made on first use with degree min(alpha, beta, gamma).
    class SubdivisionTable {
    public:
        SubdivisionTable(int degree, bool rational);
        int Degree() const { return m_degree; }

    private:
        friend class KAM_TriangleBezierSurface;
        int m_degree;
        bool m_rational;
        std::vector<KAM_TriangleBezierSurface> m_entries;
    };

    // Construction: the empty patch (degree -1); a patch of degree n >= 0 with (n + 1)(n + 2) / 2
    // points, coordinates unset and weights 1.
    KAM_TriangleBezierSurface();
    KAM_TriangleBezierSurface(int degree, bool rational);
    KAM_TriangleBezierSurface(const KAM_TriangleBezierSurface& other);
    KAM_TriangleBezierSurface& operator=(const KAM_TriangleBezierSurface& other);
    ~KAM_TriangleBezierSurface() override;

    // Fields
    int Degree() const { return m_degree; }
    bool IsRational() const { return m_rational; }
    int Stride() const { return m_stride; }
    int Capacity() const { return m_capacity; }
    int PointCount() const { return m_degree < 0 ? 0 : (m_degree + 1) * (m_degree + 2) / 2; }
    static int PointIndex(int i, int j) { return (i + j) * (i + j + 1) / 2 + j; }
    // Stored (homogeneous) values of point (i, j, k); null unless i + j + k is the degree, none is
    // negative and the array holds the point.
    const double* CV(int i, int j, int k) const;
    double* CV(int i, int j, int k);

    // Storage: keeps the array when it holds count doubles, else reallocates to exactly count with
    // new coordinates unset and new weights 1. A failed allocation empties the array (capacity 0).
    [[nodiscard]] bool ReserveCVs(int count);
    // The net needs degree + 1 rows; row m, column j is point (m - j, j, n - m). A rational patch
    // keeps its weights, the points being multiplied by them. False, nothing changed, for another
    // row count, a patch without its array or a coordinate that is not finite.
    [[nodiscard]] bool SetControlPoints(const KAM_TriangularPointNet& net);

    // Geometry
    bool IsValid() const override;  // degree >= 1 and the array holds every point
    KAM_Geometry_ptr Duplicate() const override;
    // The box of the Euclidean control points; false when invalid or at a zero weight.
    [[nodiscard]] bool GetBoundingBox(KAM_BoundingBox& box) const override;
    // Every point as a homogeneous point of stride values; false when invalid.
    [[nodiscard]] bool Transform(const KAM_Xform& xform) override;

    // Splitting
    // Point (i, j, k) of table patch (alpha, beta, gamma) for the split point (a, b, c): a blossom
    // of this patch whose arguments are the split point, the corners and the edge points where the
    // lines from the corners through the split point meet the opposite edges. Null for indices
    // outside the table or the patch, or a table of another degree.
    const double* Subdivide(SubdivisionTable& table, double a, double b, double c, int alpha, int beta, int gamma,
                            int i, int j, int k) const;
    // Cuts the triangle at the interior point p = (a, b, c) into three quads of bidegree (n, n) on
    // [0, 1] x [0, 1] with the patch's rational flag. With q1 = (0, b, c) / (b + c),
    // q2 = (a, 0, c) / (a + c), q3 = (a, b, 0) / (a + b) on the edges opposite the corners e1, e2,
    // e3, each quad is the patch over the bilinear map of its parameter corners (0, 0), (1, 0),
    // (0, 1), (1, 1): first p, q1, q2, e3; second p, q2, q3, e1; third p, q3, q1, e2. Neighbours
    // share their boundary control rows exactly. False, outputs untouched, unless a, b and c lie
    // strictly inside (0, 1) and sum to 1 within 2^-23, the patch is valid with degree at most 32
    // and every stored value is set and finite.
    [[nodiscard]] bool SplitIntoQuads(double a, double b, double c, KAM_NurbsSurface_ptr& first,
                                      KAM_NurbsSurface_ptr& second, KAM_NurbsSurface_ptr& third) const;

private:
    void FreeCVs();
    bool HoldsPoints() const;
    bool ValuesAreUsable() const;

    int m_degree = -1;
    bool m_rational = false;
    int m_stride = 0;
    int m_capacity = 0;
    double* m_cv = nullptr;  // malloc-managed
};
KAM_DECLARE_PTR(KAM_TriangleBezierSurface);
