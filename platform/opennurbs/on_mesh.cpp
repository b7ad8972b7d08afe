// Meshes.
#include "platform/opennurbs/on_mesh.h"

#include <cmath>
#include <utility>

#include "platform/opennurbs/on_binary_archive.h"
#include "platform/opennurbs/on_mesh_topology.h"
#include "platform/opennurbs/on_mesh_tree.h"

ON_OBJECT_IMPLEMENT(ON_Mesh, ON_Geometry, "3c0e6a55-8d4b-4f2a-9b61-5e7d2a9c1f08")

bool ON_MeshFace::IsValid(int vertex_count) const {
    for (int k = 0; k < 4; ++k)
        if (vi[k] < 0 || vi[k] >= vertex_count) return false;
    if (vi[0] == vi[1] || vi[1] == vi[2] || vi[0] == vi[2]) return false;
    return IsTriangle() || (vi[3] != vi[0] && vi[3] != vi[1]);
}

ON_Mesh::ON_Mesh() = default;

ON_Mesh::ON_Mesh(int initial_face_capacity, int initial_vertex_capacity, bool has_vertex_normals,
                 bool has_texture_coordinates) {
    m_F.Reserve(initial_face_capacity);
    m_V.Reserve(initial_vertex_capacity);
    if (has_vertex_normals) m_N.Reserve(initial_vertex_capacity);
    if (has_texture_coordinates) m_T.Reserve(initial_vertex_capacity);
}

ON_Mesh::ON_Mesh(const ON_Mesh& o)
    : ON_Geometry(o),
      m_V(o.m_V),
      m_F(o.m_F),
      m_N(o.m_N),
      m_FN(o.m_FN),
      m_S(o.m_S),
      m_T(o.m_T),
      m_C(o.m_C),
      m_Ttag_mapping_id(o.m_Ttag_mapping_id) {}

ON_Mesh& ON_Mesh::operator=(const ON_Mesh& o) {
    if (this == &o) return *this;
    ON_Geometry::operator=(o);
    DestroyRuntimeCache();
    m_V = o.m_V;
    m_F = o.m_F;
    m_N = o.m_N;
    m_FN = o.m_FN;
    m_S = o.m_S;
    m_T = o.m_T;
    m_C = o.m_C;
    m_Ttag_mapping_id = o.m_Ttag_mapping_id;
    return *this;
}

ON_Mesh::ON_Mesh(ON_Mesh&& o) noexcept
    : ON_Geometry(o),
      m_V(std::move(o.m_V)),
      m_F(std::move(o.m_F)),
      m_N(std::move(o.m_N)),
      m_FN(std::move(o.m_FN)),
      m_S(std::move(o.m_S)),
      m_T(std::move(o.m_T)),
      m_C(std::move(o.m_C)),
      m_Ttag_mapping_id(o.m_Ttag_mapping_id) {
    o.DestroyRuntimeCache();
}

ON_Mesh& ON_Mesh::operator=(ON_Mesh&& o) noexcept {
    if (this == &o) return *this;
    ON_Geometry::operator=(o);
    DestroyRuntimeCache();
    o.DestroyRuntimeCache();
    m_V = std::move(o.m_V);
    m_F = std::move(o.m_F);
    m_N = std::move(o.m_N);
    m_FN = std::move(o.m_FN);
    m_S = std::move(o.m_S);
    m_T = std::move(o.m_T);
    m_C = std::move(o.m_C);
    m_Ttag_mapping_id = o.m_Ttag_mapping_id;
    return *this;
}

ON_Mesh::~ON_Mesh() = default;

namespace {
bool Finite(float x) { return std::isfinite(x); }
bool Finite(const ON_3fPoint& p) { return Finite(p.x) && Finite(p.y) && Finite(p.z); }
bool Finite(const ON_3fVector& v) { return Finite(v.x) && Finite(v.y) && Finite(v.z); }
bool Finite(const ON_2fPoint& p) { return Finite(p.x) && Finite(p.y); }
bool Finite(const ON_2dPoint& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

template <class T>
bool OptionalArrayValid(const ON_SimpleArray<T>& a, int full_count) {
    if (a.Count() == 0) return true;
    if (a.Count() != full_count) return false;
    for (int i = 0; i < a.Count(); ++i)
        if (!Finite(a[i])) return false;
    return true;
}

template <class T>
bool SetOrAppend(ON_SimpleArray<T>& a, int i, const T& value) {
    if (i < 0 || i > a.Count()) return false;
    if (i == a.Count())
        a.Append(value);
    else
        a[i] = value;
    return true;
}

ON_3dVector Cross(const ON_3fPoint& a0, const ON_3fPoint& a1, const ON_3fPoint& b0, const ON_3fPoint& b1) {
    const double ax = static_cast<double>(a1.x) - a0.x, ay = static_cast<double>(a1.y) - a0.y,
                 az = static_cast<double>(a1.z) - a0.z;
    const double bx = static_cast<double>(b1.x) - b0.x, by = static_cast<double>(b1.y) - b0.y,
                 bz = static_cast<double>(b1.z) - b0.z;
    return ON_3dVector(ay * bz - az * by, az * bx - ax * bz, ax * by - ay * bx);
}

ON_3fVector UnitOrZero(double x, double y, double z) {
    const double len = std::sqrt(x * x + y * y + z * z);
    if (!(len > 0.0) || !std::isfinite(len)) return ON_3fVector();
    return ON_3fVector(static_cast<float>(x / len), static_cast<float>(y / len), static_cast<float>(z / len));
}
}  // namespace

bool ON_Mesh::IsValid() const {
    const int nv = m_V.Count();
    if (nv < 3 || m_F.Count() < 1) return false;
    for (int i = 0; i < nv; ++i)
        if (!Finite(m_V[i])) return false;
    for (int i = 0; i < m_F.Count(); ++i)
        if (!m_F[i].IsValid(nv)) return false;
    if (m_C.Count() != 0 && m_C.Count() != nv) return false;
    return OptionalArrayValid(m_N, nv) && OptionalArrayValid(m_FN, m_F.Count()) && OptionalArrayValid(m_S, nv) &&
           OptionalArrayValid(m_T, nv);
}

bool ON_Mesh::GetBBox(double* box_min, double* box_max, bool grow) const {
    if (!box_min || !box_max) return false;
    if (grow && !(box_min[0] <= box_max[0] && box_min[1] <= box_max[1] && box_min[2] <= box_max[2])) grow = false;
    if (m_V.Count() == 0) return grow;
    for (int i = 0; i < m_V.Count(); ++i) {
        const double p[3] = {m_V[i].x, m_V[i].y, m_V[i].z};
        for (int k = 0; k < 3; ++k) {
            if (!grow) {
                box_min[k] = box_max[k] = p[k];
                continue;
            }
            if (p[k] < box_min[k]) box_min[k] = p[k];
            if (p[k] > box_max[k]) box_max[k] = p[k];
        }
        grow = true;
    }
    return true;
}

bool ON_Mesh::Transform(const ON_Xform& xform) {
    DestroyRuntimeCache();
    for (int i = 0; i < m_V.Count(); ++i) {
        const ON_3dPoint p = xform * ON_3dPoint(m_V[i].x, m_V[i].y, m_V[i].z);
        m_V[i] = ON_3fPoint(p);
    }
    // Normals map by the inverse transpose of the linear part; without an inverse they are dropped.
    ON_Xform inv = xform;
    if (!inv.Invert()) {
        m_N.Empty();
        m_FN.Empty();
        return true;
    }
    auto map = [&inv](ON_3fVector& n) {
        const double x = n.x, y = n.y, z = n.z;
        n = UnitOrZero(inv[0][0] * x + inv[1][0] * y + inv[2][0] * z, inv[0][1] * x + inv[1][1] * y + inv[2][1] * z,
                       inv[0][2] * x + inv[1][2] * y + inv[2][2] * z);
    };
    for (int i = 0; i < m_N.Count(); ++i) map(m_N[i]);
    for (int i = 0; i < m_FN.Count(); ++i) map(m_FN[i]);
    return true;
}

int ON_Mesh::TriangleCount() const {
    int n = 0;
    for (int i = 0; i < m_F.Count(); ++i) n += m_F[i].IsTriangle() ? 1 : 0;
    return n;
}
int ON_Mesh::QuadCount() const { return m_F.Count() - TriangleCount(); }

bool ON_Mesh::SetVertex(int vertex_index, const ON_3dPoint& point) {
    DestroyRuntimeCache();
    return SetOrAppend(m_V, vertex_index, ON_3fPoint(point));
}
bool ON_Mesh::SetVertexNormal(int vertex_index, const ON_3dVector& normal) {
    return SetOrAppend(m_N, vertex_index, ON_3fVector(normal));
}
bool ON_Mesh::SetTriangle(int face_index, int a, int b, int c) {
    ON_MeshFace f;
    f.vi[0] = a;
    f.vi[1] = b;
    f.vi[2] = f.vi[3] = c;
    DestroyRuntimeCache();
    return SetOrAppend(m_F, face_index, f);
}
bool ON_Mesh::SetQuad(int face_index, int a, int b, int c, int d) {
    ON_MeshFace f;
    f.vi[0] = a;
    f.vi[1] = b;
    f.vi[2] = c;
    f.vi[3] = d;
    DestroyRuntimeCache();
    return SetOrAppend(m_F, face_index, f);
}

bool ON_Mesh::ComputeFaceNormals() {
    const int nv = m_V.Count();
    const int nf = m_F.Count();
    if (nf == 0) return false;
    for (int i = 0; i < nf; ++i)
        for (int k = 0; k < 4; ++k)
            if (m_F[i].vi[k] < 0 || m_F[i].vi[k] >= nv) return false;
    ON_SimpleArray<ON_3fVector> fn;
    fn.SetCount(nf);
    for (int i = 0; i < nf; ++i) {
        const int* vi = m_F[i].vi;
        // A triangle's diagonals are its edges from the first corner; a quad's cross at its middle.
        const ON_3dVector n = m_F[i].IsTriangle() ? Cross(m_V[vi[0]], m_V[vi[1]], m_V[vi[0]], m_V[vi[2]])
                                                  : Cross(m_V[vi[0]], m_V[vi[2]], m_V[vi[1]], m_V[vi[3]]);
        fn[i] = UnitOrZero(n.x, n.y, n.z);
    }
    m_FN = fn;
    return true;
}

double ON_Mesh::Area() const {
    const int nv = m_V.Count();
    auto triangle = [this](int a, int b, int c) {
        const ON_3dPoint A(m_V[a].x, m_V[a].y, m_V[a].z), B(m_V[b].x, m_V[b].y, m_V[b].z),
            C(m_V[c].x, m_V[c].y, m_V[c].z);
        return 0.5 * ON_CrossProduct(B - A, C - A).Length();
    };
    double area = 0.0;
    for (int i = 0; i < m_F.Count(); ++i) {
        const int* vi = m_F[i].vi;
        bool in_range = true;
        for (int k = 0; k < 4; ++k) in_range = in_range && vi[k] >= 0 && vi[k] < nv;
        if (!in_range) continue;
        area += triangle(vi[0], vi[1], vi[2]);
        if (m_F[i].IsQuad()) area += triangle(vi[0], vi[2], vi[3]);
    }
    return area;
}

bool ON_Mesh::ComputeVertexNormals() {
    const int nv = m_V.Count();
    if (nv == 0) return false;
    if (!HasFaceNormals() && !ComputeFaceNormals()) return false;
    ON_SimpleArray<double> sum;
    sum.SetCount(3 * nv);
    for (int i = 0; i < 3 * nv; ++i) sum[i] = 0.0;
    for (int i = 0; i < m_F.Count(); ++i) {
        const int* vi = m_F[i].vi;
        const int corners = m_F[i].IsTriangle() ? 3 : 4;
        for (int k = 0; k < corners; ++k) {
            if (vi[k] < 0 || vi[k] >= nv) return false;
            sum[3 * vi[k]] += m_FN[i].x;
            sum[3 * vi[k] + 1] += m_FN[i].y;
            sum[3 * vi[k] + 2] += m_FN[i].z;
        }
    }
    m_N.SetCount(nv);
    for (int i = 0; i < nv; ++i) m_N[i] = UnitOrZero(sum[3 * i], sum[3 * i + 1], sum[3 * i + 2]);
    return true;
}

namespace {
bool WriteF(ON_BinaryArchive& ar, const ON_3fPoint& p) {
    return ar.WriteFloat(p.x) && ar.WriteFloat(p.y) && ar.WriteFloat(p.z);
}
bool WriteF(ON_BinaryArchive& ar, const ON_3fVector& v) {
    return ar.WriteFloat(v.x) && ar.WriteFloat(v.y) && ar.WriteFloat(v.z);
}
bool WriteF(ON_BinaryArchive& ar, const ON_2fPoint& p) { return ar.WriteFloat(p.x) && ar.WriteFloat(p.y); }
bool WriteF(ON_BinaryArchive& ar, const ON_2dPoint& p) { return ar.WriteDouble(p.x) && ar.WriteDouble(p.y); }
bool WriteF(ON_BinaryArchive& ar, const ON_Color& c) { return ar.WriteColor(c); }
bool WriteF(ON_BinaryArchive& ar, const ON_MeshFace& f) {
    return ar.WriteInt(f.vi[0]) && ar.WriteInt(f.vi[1]) && ar.WriteInt(f.vi[2]) && ar.WriteInt(f.vi[3]);
}
bool ReadF(ON_BinaryArchive& ar, ON_3fPoint& p) {
    return ar.ReadFloat(&p.x) && ar.ReadFloat(&p.y) && ar.ReadFloat(&p.z);
}
bool ReadF(ON_BinaryArchive& ar, ON_3fVector& v) {
    return ar.ReadFloat(&v.x) && ar.ReadFloat(&v.y) && ar.ReadFloat(&v.z);
}
bool ReadF(ON_BinaryArchive& ar, ON_2fPoint& p) { return ar.ReadFloat(&p.x) && ar.ReadFloat(&p.y); }
bool ReadF(ON_BinaryArchive& ar, ON_2dPoint& p) { return ar.ReadDouble(&p.x) && ar.ReadDouble(&p.y); }
bool ReadF(ON_BinaryArchive& ar, ON_Color& c) { return ar.ReadColor(c); }
bool ReadF(ON_BinaryArchive& ar, ON_MeshFace& f) {
    return ar.ReadInt(&f.vi[0]) && ar.ReadInt(&f.vi[1]) && ar.ReadInt(&f.vi[2]) && ar.ReadInt(&f.vi[3]);
}

template <class T>
bool WriteValues(ON_BinaryArchive& ar, const ON_SimpleArray<T>& a) {
    for (int i = 0; i < a.Count(); ++i)
        if (!WriteF(ar, a[i])) return false;
    return true;
}
template <class T>
bool WriteCounted(ON_BinaryArchive& ar, const ON_SimpleArray<T>& a) {
    return ar.WriteInt(a.Count()) && WriteValues(ar, a);
}
// The count is checked against the bytes left before anything is sized for it.
template <class T>
bool ReadValues(ON_BinaryArchive& ar, ON_SimpleArray<T>& a, int n, size_t bytes_each) {
    if (n < 0 || n > (1 << 28) || !ar.CanRead(static_cast<size_t>(n) * bytes_each)) return false;
    a.SetCount(n);
    for (int i = 0; i < n; ++i)
        if (!ReadF(ar, a[i])) return false;
    return true;
}
template <class T>
bool ReadCounted(ON_BinaryArchive& ar, ON_SimpleArray<T>& a, size_t bytes_each) {
    int n = 0;
    return ar.ReadInt(&n) && ReadValues(ar, a, n, bytes_each);
}
}  // namespace

bool ON_Mesh::Write(ON_BinaryArchive& ar) const {
    return ar.WriteInt(m_V.Count()) && ar.WriteInt(m_F.Count()) && WriteValues(ar, m_V) && WriteValues(ar, m_F) &&
           WriteCounted(ar, m_N) && WriteCounted(ar, m_FN) && WriteCounted(ar, m_S) && WriteCounted(ar, m_T) &&
           WriteCounted(ar, m_C);
}
bool ON_Mesh::Read(ON_BinaryArchive& ar) {
    ON_Mesh m;
    int nv = 0, nf = 0;
    if (!ar.ReadInt(&nv) || !ar.ReadInt(&nf) || !ReadValues(ar, m.m_V, nv, 12) || !ReadValues(ar, m.m_F, nf, 16) ||
        !ReadCounted(ar, m.m_N, 12) || !ReadCounted(ar, m.m_FN, 12) || !ReadCounted(ar, m.m_S, 16) ||
        !ReadCounted(ar, m.m_T, 8) || !ReadCounted(ar, m.m_C, 4))
        return false;
    *this = std::move(m);
    return true;
}
