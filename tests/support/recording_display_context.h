// A display context that draws nothing and records which operation each displayable reached.
#pragma once

#include <string>
#include <vector>

#include "display/displayables/display_context.h"
#include "display/displayables/displayable_curves.h"
#include "display/displayables/displayable_primitives.h"
#include "display/displayables/displayable_shaded.h"

class RecordingDisplayContext final : public KAM_DisplayContext {
public:
    struct Call {
        std::string operation;
        const KAM_Displayable* displayable;
        bool operator==(const Call&) const = default;
    };
    std::vector<Call> calls;

    bool IsValid() override { return true; }
    void DrawPoint(const KAM_DisplayablePoint& d) override { calls.push_back({"DrawPoint", &d}); }
    void DrawLine(const KAM_DisplayableLine& d) override { calls.push_back({"DrawLine", &d}); }
    void DrawPolyline(const KAM_DisplayablePolyline& d) override { calls.push_back({"DrawPolyline", &d}); }
    void DrawPolygonArray(const KAM_DisplayablePolygonArray& d) override { calls.push_back({"DrawPolygonArray", &d}); }
    void DrawCurve(const KAM_DisplayableCurve& d) override { calls.push_back({"DrawCurve", &d}); }
    void DrawBrepEdge(const KAM_DisplayableBrepEdge& d) override { calls.push_back({"DrawBrepEdge", &d}); }
    void DrawSurface(const KAM_DisplayableSurface& d) override { calls.push_back({"DrawSurface", &d}); }
    void DrawBrep(const KAM_DisplayableBrep& d) override { calls.push_back({"DrawBrep", &d}); }
    void DrawMesh(const KAM_DisplayableMesh& d) override { calls.push_back({"DrawMesh", &d}); }
};
