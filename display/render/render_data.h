// KAM_ObjectRenderData and its kinds: the polyline of a curve and the meshes and edges of a surface.
#pragma once

#include "core/object_array.h"
#include "core/serializable.h"
#include "display/render/render_mesh.h"
#include "platform/windows/win_uuid.h"

// The retained shading and outline record of one host object.
class KAM_ObjectRenderData : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_ObjectRenderData, "KAM_Serializable")
public:
    virtual void Clear() = 0;
};
KAM_DECLARE_PTR(KAM_ObjectRenderData);

using KAM_ObjectRenderDataList = KAM_ObjectArray<KAM_ObjectRenderData_ptr>;

// One polyline: n points of 3 floats, owned.
KAM_DECLARE_BUILDER(KAM_CurveRenderData);
class KAM_CurveRenderData : public KAM_ObjectRenderData {
    KAM_DECLARE_KIND(KAM_CurveRenderData, "KAM_ObjectRenderData", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_CurveRenderData, 1013, 1)
public:
    KAM_CurveRenderData() = default;
    ~KAM_CurveRenderData() override;
    KAM_CurveRenderData(const KAM_CurveRenderData&) = delete;
    KAM_CurveRenderData& operator=(const KAM_CurveRenderData&) = delete;

    // Count 0, points freed.
    void Clear() override;
    // Takes over points (3 count floats, from new[]) after releasing the present ones.
    void SetPoints(unsigned int count, float* points);
    // Copies 3 count floats; false when memory runs out (the data is then empty).
    [[nodiscard]] bool CopyPoints(unsigned int count, const float* points);

    unsigned int GetPointCount() const { return m_count; }
    const float* GetPoints() const { return m_points; }

    // Binary form: 4 + 12n, or one of these. A count of 0 reads back as empty data.
    static constexpr int kCountFailed = -2;
    static constexpr int kPointsFailed = -3;  // also points the bytes cannot hold, or not finite
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

private:
    unsigned int m_count = 0;
    float* m_points = nullptr;
};
KAM_DECLARE_PTR(KAM_CurveRenderData);

// The render meshes of a surface or polysurface, one polyline per edge, a second list of render
// data that nothing fills, and a UUID.
KAM_DECLARE_BUILDER(KAM_SurfaceRenderData);
class KAM_SurfaceRenderData : public KAM_ObjectRenderData {
    KAM_DECLARE_KIND(KAM_SurfaceRenderData, "KAM_ObjectRenderData", "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_SurfaceRenderData, 1012, 1)
public:
    KAM_SurfaceRenderData();

    // Queries: empty outside the lists (and for render data of another kind)
    KAM_RenderMesh_ptr GetRenderMesh(int index) const;
    KAM_CurveRenderData_ptr GetCurveRenderData(int index) const;
    KAM_RenderMeshList& GetRenderMeshes() { return m_renderMeshes; }
    const KAM_RenderMeshList& GetRenderMeshes() const { return m_renderMeshes; }
    KAM_ObjectRenderDataList& GetObjectRenderData() { return m_objectRenderData; }
    const KAM_ObjectRenderDataList& GetObjectRenderData() const { return m_objectRenderData; }
    KAM_ObjectRenderDataList& GetSecondRenderData() { return m_secondRenderData; }
    const KAM_ObjectRenderDataList& GetSecondRenderData() const { return m_secondRenderData; }
    const UUID& GetUuid() const { return m_uuid; }
    void SetUuid(const UUID& uuid) { m_uuid = uuid; }

    // Edits
    // Appends the data, or an empty entry when it is no KAM_ObjectRenderData.
    void AddObjectRenderData(const KAM_SmartPointerBase& data);
    // Empties all three lists.
    void Clear() override;

    // Binary form: the UUID text, then each list as an int count and its elements.
    static constexpr int kUuidFailed = -2;
    static constexpr int kElementNotWritten = -2;
    static constexpr int kRenderMeshesFailed = -3;
    static constexpr int kObjectRenderDataFailed = -4;
    static constexpr int kSecondListFailed = -5;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

private:
    KAM_RenderMeshList m_renderMeshes;
    KAM_ObjectRenderDataList m_objectRenderData;
    KAM_ObjectRenderDataList m_secondRenderData;
    UUID m_uuid{};
};
KAM_DECLARE_PTR(KAM_SurfaceRenderData);
