// The shaded normal curvature dialog: widgets and layout.
#include "analysis/shaded/shaded_normal_curvature_dialog.h"

#include <memory>

#include "analysis/curvature/curvature_analysis_dialog.h"
#include "analysis/shaded/shaded_normal_curvature_control.h"
#include "framework/analysis/analysis_definition.h"
#include "ui/dialog_layout.h"

KAM_ShadedNormalCurvatureAnalysisDialogWnd::KAM_ShadedNormalCurvatureAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Shaded Normal Curvature Analysis", kOk | kCancel) {}

void KAM_ShadedNormalCurvatureAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    struct Pick {
        KAM_Button* button;
        const wchar_t* text;
        const char* key;
    };
    for (const Pick& p :
         {Pick{&m_surface, L"Surface", kSncSelectSurfaceButton}, Pick{&m_curve, L"Curve", kSncSelectCurveButton},
          Pick{&m_polylines, L"Curves To Connect", kSncSelectPolylinesButton}}) {
        p.button->SetMode(KAM_Button::kCheck);
        (void)p.button->Create(this, p.text);
        (void)p.button->ModifyStyle(0, BS_PUSHLIKE | BS_CHECKBOX);
        AddComponent(p.button, p.key);
    }
    (void)m_modeBox.Create(this, L"Mode");
    m_mode.Place(this);
    (void)m_mode.AddButton(L"Radial To Curve", kNormalCurvatureRadialMode);
    (void)m_mode.AddButton(L"Connect 2 Curves", kNormalCurvatureConnectingMode);
    AddComponent(&m_mode, kSncMode);

    (void)m_parametersBox.Create(this, L"Parameters");
    (void)m_countLabel.Create(this, L"No. of Curves");
    (void)m_count.Create(this);
    (void)m_indentLabel.Create(this, L"Curve Indent (perc.)");
    (void)m_indent.Create(this);
    (void)m_evalLabel.Create(this, L"No. of Eval. / Curve");
    (void)m_eval.Create(this);
    {
        int lo = 2, hi = 40, step = 1;
        m_count.SetIntRange(lo, hi, step);
        lo = 10, hi = 50, step = 1;
        m_eval.SetIntRange(lo, hi, step);
        double a = 0, b = 1, s = 0.05;
        m_indent.SetRealRange(a, b, s);
        m_indent.SetPrecision(2);
    }
    AddComponent(&m_count, kSncCurveCount);
    AddComponent(&m_indent, kSncCurveIndent);
    AddComponent(&m_eval, kSncEvalCount);

    (void)m_gradientBox.Create(this, L"Color Gradient Options");
    (void)m_bar.Create(this);
    m_bar.SetWidth(kBarWidth);
    m_bar.SetLabels(L"", L"");
    AddComponent(&m_bar, kSncColorBar);
    (void)m_curvatureLabel.Create(this, L"Curvature");
    (void)m_radiusLabel.Create(this, L"Radius");
    const char* valueKeys[5] = {kSncMaxValueRange, kSncMidValue3, kSncMidValue2, kSncMidValue1, kSncMinValueRange};
    for (int i = 0; i < 5; ++i) {
        for (KAM_Static* s : {&m_values[i], &m_radii[i]}) {
            (void)s->Create(this, L"");
            s->SetPrecision(6);
            (void)s->ModifyStyle(0, SS_RIGHT);
            (void)s->ModifyStyleEx(0, WS_EX_STATICEDGE | WS_EX_RIGHT);
        }
        AddComponent(&m_values[i], valueKeys[i]);
        AddComponent(&m_radii[i], kSncRadiusValue[4 - i]);
    }
    (void)m_scaleMinLabel.Create(this, L"Color Scale Min.");
    (void)m_scaleMin.Create(this);
    m_scaleMin.SetPrecision(6);
    (void)m_scaleMaxLabel.Create(this, L"Max.");
    (void)m_scaleMax.Create(this);
    m_scaleMax.SetPrecision(6);
    (void)m_reset.Create(this, L"Reset Scale");
    AddComponent(&m_scaleMin, kSncScaleMin);
    AddComponent(&m_scaleMax, kSncScaleMax);
    AddComponent(&m_reset, kSncResetScaleButton);
    (void)m_lowerLabel.Create(this, L"Lower");
    (void)m_upperLabel.Create(this, L"Upper");
    for (KAM_SliderEdit* slider : {&m_lower, &m_upper}) {
        slider->SetEditWidth(kValueWidth);
        slider->SetPrecision(6);
    }
    AddComponent(&m_lower, kSncLowerRange);
    AddComponent(&m_upper, kSncUpperRange);
    (void)m_lower.Create(this);
    (void)m_upper.Create(this);
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);
    AddComponent(&m_name, kAnalysisExternalName);

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Horizontal);
    for (KAM_Button* b : {&m_surface, &m_curve, &m_polylines}) (void)AddItem(selection, b, ETS_GROW_HORZ);
    ETSLayoutPane& mode = Framed(*this, pane, m_modeBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(mode, &m_mode, ETS_GROW_HORZ);
    ETSLayoutPane& parameters = Framed(*this, pane, m_parametersBox, ETSLayoutOrientation::Vertical);
    struct Line {
        KAM_Static* label;
        CWnd* field;
    };
    for (const Line& l :
         {Line{&m_countLabel, &m_count}, Line{&m_indentLabel, &m_indent}, Line{&m_evalLabel, &m_eval}}) {
        ETSLayoutPane& row = Row(parameters);
        (void)AddItem(row, l.label, ETS_NORESIZE);
        (void)AddItem(row, l.field, ETS_GROW_HORZ);
    }
    ETSLayoutPane& gradient = Framed(*this, pane, m_gradientBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& columns = Row(gradient);
    (void)AddItem(columns, &m_bar, ETS_NORESIZE);
    ETSLayoutPane& curvature = columns.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    ETSLayoutPane& radius = columns.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(curvature, &m_curvatureLabel, ETS_NORESIZE);
    (void)AddItem(radius, &m_radiusLabel, ETS_NORESIZE);
    for (int i = 0; i < 5; ++i) {
        (void)AddItem(curvature, &m_values[i], ETS_GROW_HORZ);
        (void)AddItem(radius, &m_radii[i], ETS_GROW_HORZ);
    }
    ETSLayoutPane& scale = Row(gradient);
    (void)AddItem(scale, &m_scaleMinLabel, ETS_NORESIZE);
    (void)AddItem(scale, &m_scaleMin, ETS_GROW_HORZ);
    (void)AddItem(scale, &m_scaleMaxLabel, ETS_NORESIZE);
    (void)AddItem(scale, &m_scaleMax, ETS_GROW_HORZ);
    (void)AddItem(scale, &m_reset, ETS_NORESIZE);
    for (const Line& l : {Line{&m_lowerLabel, &m_lower}, Line{&m_upperLabel, &m_upper}}) {
        ETSLayoutPane& row = Row(gradient);
        (void)AddItem(row, l.label, ETS_NORESIZE);
        (void)AddItem(row, l.field, ETS_GROW_HORZ);
    }
    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);
}
