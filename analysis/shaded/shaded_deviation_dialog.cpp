// The shaded deviation dialog: widgets and layout.
#include "analysis/shaded/shaded_deviation_dialog.h"

#include <memory>

#include "analysis/curvature/curvature_analysis_dialog.h"
#include "analysis/shaded/shaded_deviation_control.h"
#include "framework/analysis/analysis_definition.h"
#include "ui/dialog_layout.h"

KAM_ShadedDistanceAnalysisDialogWnd::KAM_ShadedDistanceAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Shaded Deviation Analysis", kOk | kCancel) {}

void KAM_ShadedDistanceAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    struct Pick {
        KAM_Button* button;
        const wchar_t* text;
        const char* key;
    };
    for (const Pick& p : {Pick{&m_objects, L"Objects", kSdaSelectObjectsButton},
                          Pick{&m_reference, L"Reference", kSdaSelectReferenceButton}}) {
        p.button->SetMode(KAM_Button::kCheck);
        (void)p.button->Create(this, p.text);
        (void)p.button->ModifyStyle(0, BS_PUSHLIKE | BS_CHECKBOX);
        AddComponent(p.button, p.key);
    }
    (void)m_resultsBox.Create(this, L"Results");
    (void)m_minLabel.Create(this, L"Min.");
    (void)m_maxLabel.Create(this, L"Max.");
    for (KAM_Static* s : {&m_minValue, &m_maxValue}) {
        (void)s->Create(this, L"");
        s->SetPrecision(6);
        (void)s->ModifyStyle(0, SS_RIGHT);
        (void)s->ModifyStyleEx(0, WS_EX_STATICEDGE | WS_EX_RIGHT);
    }
    AddComponent(&m_minValue, kSdaMinDist);
    AddComponent(&m_maxValue, kSdaMaxDist);

    (void)m_displayBox.Create(this, L"Display Parameters");
    (void)m_showMin.Create(this, L"Show Min.");
    (void)m_showMax.Create(this, L"Show Max.");
    AddComponent(&m_showMin, kSdaShowMin);
    AddComponent(&m_showMax, kSdaShowMax);
    (void)m_bar.Create(this);
    m_bar.SetWidth(kBarWidth);
    m_bar.SetLabels(L"", L"");
    AddComponent(&m_bar, kSdaColorBar);
    for (KAM_SpinEdit* spin : {&m_lower, &m_upper}) {
        (void)spin->Create(this);
        double a = -1.0, b = 1.0, s = 0.01;
        spin->SetRealRange(a, b, s);
        spin->SetPrecision(6);
    }
    AddComponent(&m_lower, kSdaLowerRange);
    AddComponent(&m_upper, kSdaUpperRange);
    (void)m_reset.Create(this, L"Reset Scale");
    (void)m_symmetric.Create(this, L"Symmetric Scale");
    AddComponent(&m_reset, kSdaResetScaleButton);
    AddComponent(&m_symmetric, kSdaSymmetricScaleButton);
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);
    AddComponent(&m_name, kAnalysisExternalName);

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Horizontal);
    for (KAM_Button* b : {&m_objects, &m_reference}) (void)AddItem(selection, b, ETS_GROW_HORZ);
    ETSLayoutPane& results = Framed(*this, pane, m_resultsBox, ETSLayoutOrientation::Vertical);
    struct Line {
        KAM_Static* label;
        CWnd* field;
    };
    for (const Line& l : {Line{&m_minLabel, &m_minValue}, Line{&m_maxLabel, &m_maxValue}}) {
        ETSLayoutPane& row = Row(results);
        (void)AddItem(row, l.label, ETS_NORESIZE);
        (void)AddItem(row, l.field, ETS_GROW_HORZ);
    }
    ETSLayoutPane& display = Framed(*this, pane, m_displayBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(display, &m_showMin, ETS_GROW_HORZ);
    (void)AddItem(display, &m_showMax, ETS_GROW_HORZ);
    (void)AddItem(display, &m_bar, ETS_NORESIZE);
    ETSLayoutPane& range = Row(display);
    (void)AddItem(range, &m_lower, ETS_GROW_HORZ);
    (void)AddItem(range, &m_upper, ETS_GROW_HORZ);
    ETSLayoutPane& buttons = Row(display);
    (void)AddItem(buttons, &m_reset, ETS_GROW_HORZ);
    (void)AddItem(buttons, &m_symmetric, ETS_GROW_HORZ);
    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);
}
