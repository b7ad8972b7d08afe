// The light-lines operator and conduit.
#include "analysis/sections/light_lines_operator.h"

#include <memory>

#include "display/displayables/light_line_state.h"
#include "display/host/host_drawing.h"
#include "framework/parameters/par_factory.h"
#include "kernel/base/point3d.h"
#include "platform/gl/gl_api.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_display_pipeline.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_object_iterator.h"

namespace {

std::unique_ptr<KAMLightLinesDisplay> g_conduit;

void RedrawActiveDocument() {
    if (CRhinoDoc* doc = RhinoApp().ActiveDoc()) doc->DeferredRedraw();
}

template <class T>
KAM_Ptr<T> Take(const KAM_ParameterList_ptr& list, const char* key) {
    KAM_ParameterBase_ptr p;
    if (!list || !list->FindParameter(key, p, true)) return {};
    return KAM_Ptr<T>(p);
}

}  // namespace

KAMLightLinesDisplay* GetLightLinesConduit() { return g_conduit.get(); }

void ReleaseLightLinesConduit() {
    if (!g_conduit) return;
    (void)g_conduit->Disable();
    g_conduit.reset();
}

bool KAMLightLinesDisplay::ExecConduit(CRhinoDisplayPipeline& dp, unsigned int drawChannel, bool&) {
    if (drawChannel != CRhinoDisplayConduit::channel_pre_draw_objects || !DrawsWithGl(dp)) return true;
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) return true;
    KAM_LightLineState& state = KAM_LightLineState::Get();
    dp.EnableClippingPlanes();
    glBindTexture(GL_TEXTURE_1D, 0);
    state.BuildStripeTexture();
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gluBuild1DMipmaps(GL_TEXTURE_1D, GL_RGB, KAM_LightLineState::kTexelCount, GL_RGB, GL_UNSIGNED_BYTE,
                      state.m_texture);
    // Every visible object that meshes for rendering; GetMeshes makes render meshes that are missing
    // or were made with other parameters.
    CRhinoObjectIterator it(*doc, CRhinoObjectIterator::undeleted_objects);
    it.EnableVisibleFilter(true);
    for (CRhinoObject* object = it.First(); object; object = it.Next()) {
        ON_SimpleArray<const ON_Mesh*> meshes;
        if (object->GetMeshes(1, meshes) <= 0) continue;
        for (int i = 0; i < meshes.Count(); ++i) DrawLightLineMesh(state, meshes[i], dp);
    }
    return true;
}

KAM_LightLinesOperator::~KAM_LightLinesOperator() {
    if (g_conduit) {
        ReleaseLightLinesConduit();
        RedrawActiveDocument();
    }
}

int KAM_LightLinesOperator::ClampCycles(int cycles) {
    return cycles < kMinCycles ? kMinCycles : (cycles > kMaxCycles ? kMaxCycles : cycles);
}

void KAM_LightLinesOperator::DefineParameters() {
    m_parameterList = KAM_ParFactory::CreateRootParameterList("KAM_LightLines", 1);
    const KAM_ParameterList_ptr& list = m_parameterList;
    (void)KAM_ParFactory::CreateBoolParameter(list, kSelectButton, false, 1);
    (void)KAM_ParFactory::CreateObjListParameter(list, kSelection, 1);
    (void)KAM_ParFactory::CreateVectorParameter(list, kDirection, 1);
    (void)KAM_ParFactory::CreateBoolParameter(list, kEnable, false, 1);
    (void)KAM_ParFactory::CreateBoolParameter(list, kTransparent, false, 1);
    (void)KAM_ParFactory::CreateIntParameter(list, kCycles, 0, 1);
    (void)KAM_ParFactory::CreateIntParameter(list, kMode, 0, 1);
    (void)KAM_ParFactory::CreateIntParameter(list, kProjection, 0, 1);
    FetchParameters();
}

void KAM_LightLinesOperator::FetchParameters() {
    const KAM_ParameterList_ptr& list = m_parameterList;
    m_selection = Take<KAM_ObjListParameter>(list, kSelection);
    m_direction = Take<KAM_ValueParameter>(list, kDirection);
    m_enable = Take<KAM_ValueParameter>(list, kEnable);
    m_transparent = Take<KAM_ValueParameter>(list, kTransparent);
    m_cycles = Take<KAM_ValueParameter>(list, kCycles);
    m_mode = Take<KAM_ValueParameter>(list, kMode);
    m_projection = Take<KAM_ValueParameter>(list, kProjection);
    if (m_direction) m_direction->SetVectorValue(KAM_Point3d(1, 0, 0), true);
}

int KAM_LightLinesOperator::Execute(int mode) {
    KAM_LightLineState& state = KAM_LightLineState::Get();
    if (mode == KAM_TransactionOk) {
        state.m_active = false;
        if (g_conduit) {
            ReleaseLightLinesConduit();
            RedrawActiveDocument();
        }
        return kStepDone;
    }
    const bool enabled = m_enable && m_enable->GetBoolValue();
    if (!g_conduit) g_conduit = std::make_unique<KAMLightLinesDisplay>();
    if (enabled)
        (void)g_conduit->Enable();
    else
        (void)g_conduit->Disable();
    KAM_Point3d d(0, 0, 0);
    if (m_direction) m_direction->GetPointValue(d);
    d.Normalize();
    const KAM_Point3d a = PerpendicularVector3d(d);
    state.m_active = enabled;
    state.m_lightDirection[0] = d.x;
    state.m_lightDirection[1] = d.y;
    state.m_lightDirection[2] = d.z;
    state.m_firstAxis[0] = a.x;
    state.m_firstAxis[1] = a.y;
    state.m_firstAxis[2] = a.z;
    state.m_secondAxis[0] = d.y * a.z - d.z * a.y;
    state.m_secondAxis[1] = d.z * a.x - d.x * a.z;
    state.m_secondAxis[2] = d.x * a.y - d.y * a.x;
    state.m_additive = m_transparent && m_transparent->GetBoolValue();
    state.m_scale = static_cast<double>(ClampCycles(m_cycles ? m_cycles->GetIntValue() : kMinCycles));
    state.m_stripeKind = m_mode ? m_mode->GetIntValue() : 0;
    state.m_reflection = m_projection ? m_projection->GetIntValue() : 0;
    if (CanExecute("LightLines", mode)) RedrawActiveDocument();
    return kStepDone;
}
