// KAM_SurfaceDeviation: deviation graphs of a surface along its iso-lines, or of a mesh at its
// vertices, against a reference surface, mesh or polysurface.
#pragma once

#include <functional>

#include "analysis/geometry/on_deviation.h"
#include "platform/opennurbs/on_array.h"

class ON_Brep;
class ON_Mesh;
class ON_Polyline;
class ON_PolylineCurve;
class ON_Surface;

// Each stored graph line is a polyline of samples in SampleLines and the polyline of their feet at
// the same index of GraphLines. The settings, filters and unset value are KAM_ON_Deviation's.
class KAM_SurfaceDeviation final : public KAM_ON_Deviation {
public:
    // Construction
    KAM_SurfaceDeviation() = default;
    KAM_SurfaceDeviation(const KAM_SurfaceDeviation&) = delete;
    KAM_SurfaceDeviation& operator=(const KAM_SurfaceDeviation&) = delete;
    ~KAM_SurfaceDeviation();
    // Deletes every polyline of both arrays and empties them.
    void ClearLines();

    // `lines` iso-lines of `points` surface points each, ends included: at fixed u running in v
    // (InvertUV 0) or at fixed v running in u (InvertUV 1); on a trimmed face over its outer-loop box,
    // each line cut to its pieces on the face. Sets MinPoint and MaxPoint to the surface point at the
    // lower ends of both ranges. Empty for fewer than 2 lines or points, or above kMaxDeviationSamples
    // points in all. The caller owns the lines.
    ON_SimpleArray<ON_PolylineCurve*> BuildIsoLineGraphs(const ON_Surface* surface, int lines, int points);

    // Iso-line graphs against a surface, a mesh and a polysurface (10 x 10). False for a missing
    // measured surface or reference and for fewer than 2 lines or points; true otherwise, Valid
    // telling whether anything was kept.
    bool ComputeSurfaceToSurfaceAlongVector(const ON_Surface* measured, int lines, int points,
                                            const ON_Surface* reference);
    bool ComputeSurfaceToGeometry(const ON_Surface* measured, int lines, int points, const ON_Mesh* reference);
    bool ComputeSurfaceToBrep(const ON_Surface* measured, const ON_Brep* reference);

    // The cores: every line point is a sample. They replace the stored lines; true when the
    // measured surface (not for the polysurface) and a reference are there and there is a line.
    bool MeasureLinesToSurfaceAlongVector(const ON_SimpleArray<ON_PolylineCurve*>& lines, const ON_Surface* measured,
                                          const ON_Surface* reference);
    bool MeasureLinesToGeometry(const ON_SimpleArray<ON_PolylineCurve*>& lines, const ON_Surface* measured,
                                const ON_Mesh* reference);
    bool MeasureLinesToBrep(const ON_SimpleArray<ON_PolylineCurve*>& lines, const ON_Brep* reference);
    // The measured mesh's vertices against the reference mesh as one more stored line (appended when
    // anything was kept); Valid afterwards. False for a missing mesh.
    bool MeasurePolylineToMesh(const ON_Mesh* measured, const ON_Mesh* reference);

    // BoundingBox emptied, then the boxes of the samples and of the scaled tips of every line.
    void UpdateBoundingBox() override;

    int InvertUV = 0;
    int LineCount = 0;
    int MinLine = -1;
    int MinIndex = -1;
    int MaxLine = -1;
    int MaxIndex = -1;
    ON_SimpleArray<ON_Polyline*> SampleLines;
    ON_SimpleArray<ON_Polyline*> GraphLines;

private:
    // The result protocol of the graph lines: Begin resets the result (and, with replace, the lines),
    // Keep takes a sample p that passed the filters at (line, position), and p as the point of a new
    // extreme (the labels go there), End closes the result.
    void BeginGraphs(bool replace);
    void KeepSample(double d, int line, int position, const ON_3dPoint& p);
    // The filters, then KeepSample at the end of the line being built.
    void AddSample(const ON_3dPoint& p, const ON_3dPoint& q, int line, ON_Polyline& samples, ON_Polyline& feet);
    void EndGraphs();
    // One stored line per input line, of the points whose foot `foot` finds (false: none), filtered;
    // then the result is closed. True.
    bool MeasureLinesOneByOne(const ON_SimpleArray<ON_PolylineCurve*>& lines,
                              const std::function<bool(const ON_3dPoint&, ON_3dPoint&)>& foot);
    // Stores a line of samples and feet when it holds any; the polylines are taken over.
    void StoreLine(ON_Polyline* samples, ON_Polyline* feet);
    // The direction of the overlap mode: the measured surface's normal at its closest point to p.
    bool MeasuredNormal(const ON_Surface& measured, const ON_3dPoint& p, ON_3dVector& normal) const;
};
