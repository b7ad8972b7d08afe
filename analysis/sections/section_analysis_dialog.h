// KAM_SectionAnalysisClassicDialogWnd and KAM_SectionAnalysisNDialogWnd: the one "Section Analysis
// Classic" and the one "Section Analysis" window of the process, made at their command's first run and
// attached to each run's control. They share their widgets and differ in their titles.
#pragma once

#include "ui/button.h"
#include "ui/choice_box.h"
#include "ui/combo_box.h"
#include "ui/dialog.h"
#include "ui/dialog_singleton.h"
#include "ui/edit.h"
#include "ui/group_box.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

class KAM_SectionAnalysisClassicDialogWnd : public KAM_Dialog,
                                            public KAM_DialogSingleton<KAM_SectionAnalysisClassicDialogWnd> {
public:
    KAM_SectionAnalysisClassicDialogWnd(CWnd* parent, const wchar_t* title = L"Section Analysis Classic");
    void CreateControls(ETSLayoutPane& pane) override;
    // A click on "Select CPlane" opens the construction-plane list.
    void OnCommandHook(int code, int id, NMHDR* record) override;
    // The modal list with the remembered entry pre-selected; OK applies the chosen plane and remembers
    // it, Cancel changes nothing.
    void SelectConstructionPlane();
    int GetRememberedPlaneIndex() const { return m_planeIndex; }

protected:
    // The construction-plane list's modal run; the chosen key, or -1 after Cancel or with none chosen.
    virtual bool RunPlaneList(int preselect, int& chosen);

private:
    KAM_GroupBox m_selectionBox, m_optionsBox, m_curvatureBox, m_nameBox;
    KAM_Button m_objects, m_selectCPlane, m_radialCurve, m_adjustScale, m_createCurves;
    KAM_CheckBox m_all, m_show, m_invert;
    KAM_Static m_planeLabel, m_colorLabel, m_scalingLabel;
    KAM_ComboBox m_planeMode;
    KAM_RadioBox m_offsetMode, m_displayMode;
    KAM_SpinEdit m_count, m_offset, m_discrete, m_scaling;
    KAM_Rhino_Button m_color;
    KAM_Edit m_name;
    int m_planeIndex = 0;
};

class KAM_SectionAnalysisNDialogWnd : public KAM_SectionAnalysisClassicDialogWnd,
                                      public KAM_DialogSingleton<KAM_SectionAnalysisNDialogWnd> {
public:
    explicit KAM_SectionAnalysisNDialogWnd(CWnd* parent)
        : KAM_SectionAnalysisClassicDialogWnd(parent, L"Section Analysis") {}
    // The window of its own, not the classic one's.
    using KAM_DialogSingleton<KAM_SectionAnalysisNDialogWnd>::Instance;
    using KAM_DialogSingleton<KAM_SectionAnalysisNDialogWnd>::Show;
    using KAM_DialogSingleton<KAM_SectionAnalysisNDialogWnd>::Close;
    using KAM_DialogSingleton<KAM_SectionAnalysisNDialogWnd>::ReleaseInstance;
};
