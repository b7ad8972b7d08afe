// The global matching dialog: widgets, keys and layout.
#include "analysis/matching/global_matching_analysis_dialog.h"

#include <memory>

#include "analysis/curvature/curvature_analysis_dialog.h"
#include "ui/dialog_layout.h"

namespace {

constexpr int kRightAligned = 1;
constexpr int kValueWidth = 80;

constexpr const wchar_t* kCheckTexts[4] = {L"Position (G\u00b0)", L"Tangency (G\u00b9)", L"Curvature (G\u00b2)",
                                           L"Flow (G\u00b3)"};
constexpr const char* kCheckKeys[4] = {"GMD_CheckPosition", "GMD_CheckTangent", "GMD_CheckCurvature",
                                       "GMD_CheckTorsion"};
constexpr const char* kColorKeys[4] = {"GMD_ColorPosition", "GMD_ColorTangential", "GMD_ColorCurvature",
                                       "GMD_ColorTorsion"};
constexpr const char* kMinKeys[4] = {"GMD_PositionMin", "GMD_TangentialMin", "GMD_CurvatureMin", "GMD_TorsionG3Min"};
constexpr const char* kMaxKeys[4] = {"GMD_PositionMax", "GMD_TangentialMax", "GMD_CurvatureMax", "GMD_TorsionG3Max"};

}  // namespace

KAM_GlobalMatchingAnalysisDialogWnd::KAM_GlobalMatchingAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Global Matching Analysis", kFlags) {}

void KAM_GlobalMatchingAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    m_objects.SetMode(KAM_Button::kCheck);
    (void)m_objects.Create(this, L"Objects");
    (void)m_all.Create(this, L"All");
    (void)m_parametersBox.Create(this, L"Parameters");
    (void)m_toleranceLabel.Create(this, L"Matching Tolerance");
    (void)m_tolerance.Create(this);
    (void)m_pointsLabel.Create(this, L"No. of Points");
    (void)m_points.Create(this);
    (void)m_filterBox.Create(this, L"Defective Filter");
    (void)m_colorHeader.Create(this, L"Color");
    (void)m_minHeader.Create(this, L"Range Min.");
    (void)m_maxHeader.Create(this, L"Range Max.");
    for (int i = 0; i < 4; ++i) {
        (void)m_checks[i].Create(this, kCheckTexts[i]);
        m_colors[i].SetMode(KAM_Button::kColour);
        (void)m_colors[i].Create(this, L"");
        (void)m_minimums[i].Create(this);
        (void)m_maximums[i].Create(this);
    }
    m_minimums[0].SetPrecision(4);
    m_maximums[0].SetPrecision(4);
    (void)m_resultsBox.Create(this, L"Results");
    (void)m_showLabel.Create(this, L"Show");
    (void)m_defectivesOnly.Create(this, L"Defectives Only");
    (void)m_pairs.Create(this, L"Matched Edge Pairs");
    (void)m_labels.Create(this, L"Labels");
    (void)m_table.Create(this);
    struct Column {
        const wchar_t* title;
        int width;
        int format;
        const wchar_t* text;
    };
    const Column columns[] = {{L"", 0, 0, L""},
                              {L"Label", 40, kRightAligned, L""},
                              {L"G0 Max.", 60, kRightAligned, L"%.04f"},
                              {L"G1 Max.", 60, kRightAligned, L"%.04f"},
                              {L"G2 Max.", 60, kRightAligned, L"%.04f"},
                              {L"G3 Max.", 60, kRightAligned, L"%.04f"}};
    for (const Column& c : columns) {
        CustomListColumn& column = m_table.AppendColumn();
        column.m_format = c.text;
        const int at = m_table.GetHeaderCtrl() ? m_table.GetHeaderCtrl()->GetItemCount() : 0;
        (void)m_table.InsertColumn(at, c.title, c.format, c.width);
    }
    (void)m_separator.Create(this, L"");
    (void)m_separator.ModifyStyle(0, SS_ETCHEDHORZ);
    (void)m_progress.Create(this);

    AddComponent(&m_objects, "GMD_SelectObjectsButton");
    AddComponent(&m_all, "GMD_SelectAllOption");
    AddComponent(&m_tolerance, "GMD_MatchingTol");
    AddComponent(&m_points, "GMD_NumberOfPoints");
    for (int i = 0; i < 4; ++i) {
        AddComponent(&m_checks[i], kCheckKeys[i]);
        AddComponent(&m_colors[i], kColorKeys[i]);
        AddComponent(&m_minimums[i], kMinKeys[i]);
        AddComponent(&m_maximums[i], kMaxKeys[i]);
    }
    AddComponent(&m_defectivesOnly, "GMD_ShowDefectivesOnly");
    AddComponent(&m_pairs, "GMD_ShowMatchedEdgePairs");
    AddComponent(&m_labels, "GMD_ShowMatchedLabels");
    AddComponent(&m_table, "GMD_ResultArray");
    AddProgress(&m_progress, "GMD_ProgressComputation");

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Horizontal);
    (void)AddItem(selection, &m_objects, ETS_GROW_HORZ);
    (void)AddItem(selection, &m_all, ETS_NORESIZE);
    ETSLayoutPane& parameters = Framed(*this, pane, m_parametersBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& tolerance = Row(parameters);
    (void)AddItem(tolerance, &m_toleranceLabel, ETS_NORESIZE);
    (void)AddItem(tolerance, &m_tolerance, ETS_GROW_HORZ);
    ETSLayoutPane& points = Row(parameters);
    (void)AddItem(points, &m_pointsLabel, ETS_NORESIZE);
    (void)AddItem(points, &m_points, ETS_GROW_HORZ);
    ETSLayoutPane& filter = Framed(*this, pane, m_filterBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& header = Row(filter);
    (void)AddItem(header, &m_colorHeader, ETS_NORESIZE);
    Sized(*this, header, m_minHeader, kValueWidth);
    Sized(*this, header, m_maxHeader, kValueWidth);
    for (int i = 0; i < 4; ++i) {
        ETSLayoutPane& row = Row(filter);
        (void)AddItem(row, &m_checks[i], ETS_GROW_HORZ);
        (void)AddItem(row, &m_colors[i], ETS_NORESIZE, CSize(30, 20), CSize(30, 20));
        Sized(*this, row, m_minimums[i], kValueWidth);
        Sized(*this, row, m_maximums[i], kValueWidth);
    }
    ETSLayoutPane& results = Framed(*this, pane, m_resultsBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& show = Row(results);
    (void)AddItem(show, &m_showLabel, ETS_NORESIZE);
    (void)AddItem(show, &m_defectivesOnly, ETS_NORESIZE);
    (void)AddItem(show, &m_pairs, ETS_NORESIZE);
    (void)AddItem(show, &m_labels, ETS_NORESIZE);
    (void)AddItem(results, &m_table, ETS_GROW_HORZ, CSize(0, kTableHeight));
    (void)AddItem(pane, &m_separator, ETS_GROW_HORZ, CSize(0, 2));
    m_progress.SetHeight(kProgressHeight);
    (void)AddItem(pane, &m_progress, ETS_GROW_HORZ, CSize(200, kProgressHeight));
}
