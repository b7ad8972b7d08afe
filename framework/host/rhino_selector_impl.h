// KAM_RhinoSelectorImpl: the host side of the selector. It runs the host object getter until the
// current selection parameter is filled, turning every accepted pick into a host-object feature.
#pragma once

#include <memory>

#include "framework/commands/selector.h"
#include "framework/host/get_object.h"

class CRhinoObjRef;
class KAM_GetPosition;
class ON_3dPoint;
class ON_Mesh;
class CRhinoView;
struct KAM_Line;

class KAM_RhinoSelectorImpl : public KAM_SelectorImpl {
    KAM_DECLARE_KIND(KAM_RhinoSelectorImpl, "KAM_SelectorImpl", "KAM_EventSubscriber")

public:
    KAM_RhinoSelectorImpl() = default;
    ~KAM_RhinoSelectorImpl() override;
    KAM_RhinoSelectorImpl(const KAM_RhinoSelectorImpl&) = delete;
    KAM_RhinoSelectorImpl& operator=(const KAM_RhinoSelectorImpl&) = delete;

    void RunSelection() override;
    // Without a cursor position nothing is picked; clicks come through PickUnderCursorAt.
    void PickUnderCursor() override {}
    // Picks the curve and surface results of other runs (or the surfaces' edges) under the screen
    // position into the current parameter; true when it changed.
    bool PickUnderCursorAt(int runId, int x, int y);
    // The results of every run but runId that the pick line passes within two pixels (curves, edges)
    // or meets (surfaces), in table order, with the points where.
    void PickCandidates(int runId, const KAM_Line& line, KAM_FeatureList& hits, KAM_ObjectArray<KAM_Point3d>& points);
    // The pick direction through the getter's last 2D point in the view and, when the parameter has
    // no pick point yet, where that line meets the first picked object.
    void RecordPickRay(const CRhinoGetObject& getter, const CRhinoView& view);
    // Whether clicks may pick temporary results for a get of at most max objects.
    bool CanPickTemporaryResults(int max) const;
    // Clicks on other runs' results reach the selector only while it follows the view input.
    void SubscribeUIEvents();
    void UnsubscribeUIEvents();
    bool IsFollowingUIEvents() const { return m_uiSubscribed; }
    void StopSelection(const KAM_SelectionParameter_ptr& parameter) override;
    bool CancelSelection() override;
    KAM_AutoSelector_ptr CreateAutoSelector() override;
    bool CanAutoComplete() override;

    // Features of a picked object: a block instance's parts when expanding, else one wrapper.
    void AddPickedObject(CRhinoObject* object, const CRhinoObjRef& reference, KAM_FeatureList& out, bool expandBlocks);
    // Empty for an extrusion the current info does not accept.
    KAM_FeatureObj_ptr CreateFeature(CRhinoObject* object, const CRhinoObjRef& reference);

    // The getter's filters and prompt from the current parameter's info; false without one.
    bool SetUpGetObject(KAM_GetObject& getter);

    bool m_cancelled = false;
    bool m_restart = false;
    bool m_replace = false;
    bool m_getReady = false;
    bool m_uiSubscribed = false;

    // Point and stroke picking (rhino_selector_impl_points.cpp).
    // A new point getter with its preview, for one point or stroke loop.
    virtual std::unique_ptr<KAM_GetPosition> CreateGetPosition();
    // Binds the getter to the current parameter with its prompt, colour and constraint objects (a
    // constraint mesh becomes the target mesh); false, get-ready cleared, without a parameter.
    bool SetUpGetPosition(KAM_GetPosition& getter);
    // The feature of a picked point: on the object the getter put it on, else a free point at p,
    // which the target mesh may move first.
    KAM_FeatureObj_ptr CreatePointFeature(const KAM_GetPosition& getter, ON_3dPoint& p);
    // Points one click each until the maximum is reached or the user ends the get.
    void GetPoints();
    // Strokes, each a press, a drag and a release, until the user ends the get; the last one stays.
    void GetStroke();
    const ON_Mesh* m_targetMesh = nullptr;  // picked points are projected onto it; not owned

private:
    static void OnUISelEventCB(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int);
    void Dispatch();
    void GetObjects();
    // One object per get while other runs' results may be clicked and the count is limited; a second
    // pick of a held object drops it.
    void GetObjectsOneByOne();
    void SetStart(bool on);
};
KAM_DECLARE_PTR(KAM_RhinoSelectorImpl);
