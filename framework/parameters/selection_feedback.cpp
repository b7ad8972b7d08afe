// KAM_SelectionFeedback: display objects for the selected and the temporary objects of a selection
// parameter, or the selected host objects hidden (mode 1), and the look of each feature kind.
#include <vector>

#include "display/displayables/feature_display.h"
#include "framework/parameters/selection_parameter.h"

namespace {

// The selection's own look of the kind, in the class the kind's displayable takes.
KAM_DisplayParameter_ptr DefaultFor(int kind, bool temporary, bool highlight) {
    const int color = (!temporary || highlight) ? kColorWhite : kColorYellow;
    switch (KAM_FeatureDisplayOf(kind).parameter) {
        case KAM_DisplayParameterClass::kPoint: {
            KAM_DisplayParameterPoint* point = new KAM_DisplayParameterPoint();
            point->m_color = kColorRed;
            point->m_size = 5;
            point->m_style = 3;
            return KAM_DisplayParameter_ptr::Adopt(point);
        }
        case KAM_DisplayParameterClass::kCurve: {
            KAM_DisplayParameterCurve* curve = new KAM_DisplayParameterCurve();
            curve->m_color = color;
            curve->m_width = 2;
            curve->m_showControlPoints = false;
            curve->m_showEndPoints = false;
            return KAM_DisplayParameter_ptr::Adopt(curve);
        }
        case KAM_DisplayParameterClass::kMesh: {
            KAM_DisplayParameterMesh* mesh = new KAM_DisplayParameterMesh();
            mesh->m_color = kColorWhite;
            mesh->m_shaded = false;
            mesh->m_wires = true;
            return KAM_DisplayParameter_ptr::Adopt(mesh);
        }
        case KAM_DisplayParameterClass::kSurface: {
            KAM_DisplayParameterSurface* surface = new KAM_DisplayParameterSurface();
            surface->m_borderColor = color;
            if (temporary) {
                surface->m_borderWidth = 5;
                surface->m_isoColor = color;
                surface->m_isoWidth = 2;
                surface->m_showSegments = true;
            } else {
                surface->m_borderWidth = 2;
            }
            surface->m_showControlPoints = false;
            surface->m_shaded = false;
            return KAM_DisplayParameter_ptr::Adopt(surface);
        }
        case KAM_DisplayParameterClass::kBrep: {
            KAM_DisplayParameterBrep* brep = new KAM_DisplayParameterBrep();
            brep->m_color = color;
            brep->m_width = 2;
            brep->m_shaded = false;
            return KAM_DisplayParameter_ptr::Adopt(brep);
        }
        case KAM_DisplayParameterClass::kPolyline: {
            KAM_DisplayParameterPolyline* polyline = new KAM_DisplayParameterPolyline();
            polyline->m_color = color;
            polyline->m_width = temporary ? 5 : 2;
            return KAM_DisplayParameter_ptr::Adopt(polyline);
        }
        default: return KAM_DisplayParameter_ptr();
    }
}

}  // namespace

KAM_SelectionFeedback::KAM_SelectionFeedback(KAM_SelectionParameter* owner)
    : m_owner(owner), m_ownerKey(owner ? owner->GetKey() : KAM_String("")) {}

KAM_SelectionFeedback::~KAM_SelectionFeedback() { ReleaseAll(); }

KAM_String KAM_SelectionFeedback::SelectionName(const KAM_String& key) { return KAM_String("SelectionFeedback") + key; }

KAM_String KAM_SelectionFeedback::TemporaryName(const KAM_String& key) {
    return KAM_String("TmpObjSelectionFeedback") + key;
}

KAM_SelectionParameter_ptr KAM_SelectionFeedback::GetOwner() const { return KAM_SelectionParameter_ptr(m_owner); }

KAM_String KAM_SelectionFeedback::OwnerKey() const { return m_owner ? m_owner->GetKey() : m_ownerKey; }

void KAM_SelectionFeedback::PublishName(const KAM_String& name, bool redraw) const {
    if (m_container) m_container->PublishChange(name.c_str(), redraw);
}

void KAM_SelectionFeedback::ShowHiddenFeatures() {
    for (const KAM_FeatureObj_ptr& feature : m_hiddenFeatures)
        if (feature) feature->Show();
    m_hiddenFeatures.Clear();
}

KAM_DisplayParameter_ptr KAM_SelectionFeedback::MakeDisplayParameter(int featureKind, bool temporary,
                                                                     bool highlight) const {
    KAM_DisplayParameter_ptr parameter = m_displayParameter
                                             ? KAM_DisplayParameterForKind(featureKind, m_displayParameter)
                                             : DefaultFor(featureKind, temporary, highlight);
    if (parameter && featureKind != KAM_FeatureObj::kFeaturePoint) parameter->m_geometryMask = kForegroundChannel;
    return parameter;
}

bool KAM_SelectionFeedback::Show(bool redraw) {
    if (m_temporaryShown) ClearTemporary();
    if (!m_shown || !m_container) return false;
    const KAM_String name = SelectionName(OwnerKey());
    bool changed = m_container->RemoveByName(name.c_str(), false);
    const KAM_SelectionParameter_ptr owner = GetOwner();
    const int count = owner ? owner->GetCount() : 0;
    if (m_mode == kHideHostObjects) {
        ShowHiddenFeatures();
        for (int i = 0; i < count; ++i) {
            const KAM_FeatureObj_ptr feature = owner->GetObject(i);
            if (!feature) continue;
            feature->Hide();
            m_hiddenFeatures.Append(feature);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const KAM_FeatureObj_ptr feature = owner->GetObject(i);
            if (!feature) continue;
            const int kind = feature->GetFeatureKind();
            if (m_skipMeshes && kind == KAM_FeatureObj::kFeatureMesh) continue;
            const KAM_DisplayObject_ptr object = KAM_DisplayObject_ptr::Adopt(new KAM_DisplayObject(
                name.c_str(), KAM_BaseUnknown_ptr(feature), MakeDisplayParameter(kind, false, false), true));
            if (m_container->Add(object)) changed = true;
        }
    }
    if (changed) PublishName(name, redraw);
    return count > 0;
}

bool KAM_SelectionFeedback::Hide(bool force) {
    if (m_temporaryShown) ClearTemporary();
    if (!force && !m_shown) return false;
    if (m_mode == kHideHostObjects) {
        const bool any = !m_hiddenFeatures.IsEmpty();
        ShowHiddenFeatures();
        return any;
    }
    if (!m_container) return false;
    const KAM_String name = SelectionName(OwnerKey());
    const bool removed = m_container->RemoveByName(name.c_str(), true);
    if (removed) PublishName(name, true);
    return removed;
}

void KAM_SelectionFeedback::SetMode(int mode) {
    if (!m_shown || mode == m_mode) return;
    if (m_mode == kHideHostObjects) ShowHiddenFeatures();
    m_mode = mode;
    Show(true);
}

void KAM_SelectionFeedback::ShowTemporary(const KAM_FeatureList& features, bool highlight) {
    if (features.IsEmpty() || !m_container) return;
    const KAM_String name = TemporaryName(OwnerKey());
    for (const KAM_FeatureObj_ptr& feature : features) {
        const int kind = feature ? feature->GetFeatureKind() : 0;
        m_container->Add(KAM_DisplayObject_ptr::Adopt(new KAM_DisplayObject(
            name.c_str(), KAM_BaseUnknown_ptr(feature), MakeDisplayParameter(kind, true, highlight), true)));
    }
    PublishName(name, true);
    m_temporaryShown = true;
}

void KAM_SelectionFeedback::RemoveTemporary(const KAM_BaseUnknown_ptr& object) {
    if (!m_container) return;
    const KAM_String name = TemporaryName(OwnerKey());
    // The container announces the removal without redraw; the feedback asks for the redraw.
    if (m_container->RemoveBySource(name.c_str(), object)) PublishName(name, true);
}

void KAM_SelectionFeedback::ClearTemporary() {
    if (!m_temporaryShown || !m_container) return;
    const KAM_String name = TemporaryName(OwnerKey());
    if (m_container->RemoveByName(name.c_str(), true)) PublishName(name, true);
    m_temporaryShown = false;
}

void KAM_SelectionFeedback::ReleaseAll() {
    m_owner = nullptr;
    m_hiddenFeatures.Clear();
    m_displayParameter = KAM_DisplayParameter_ptr();
    if (!m_container) return;
    const KAM_DisplayObjectContainer_ptr container = m_container;
    m_container = KAM_DisplayObjectContainer_ptr();
    container->RemoveAll(false);
    container->PublishInvalidate();
}
