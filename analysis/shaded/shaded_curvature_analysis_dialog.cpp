// The shaded curvature dialog: widgets, layout, the type list and the colour bar picture.
#include "analysis/shaded/shaded_curvature_analysis_dialog.h"

#include <cstdlib>
#include <memory>

#include "analysis/curvature/curvature_analysis_dialog.h"
#include "analysis/shaded/shaded_curvature_analysis_control.h"
#include "analysis/shaded/shaded_curvature_analysis_definition.h"
#include "framework/analysis/analysis_definition.h"
#include "platform/mfc/afx_gdi.h"
#include "platform/opennurbs/on_color.h"
#include "ui/dialog_layout.h"

namespace {

constexpr int kValueWidth = 80;
constexpr double kPi = 3.14159265358979323846;

}  // namespace

bool MakeShadedCurvatureColorBar(bool gradient, CRhinoDib& picture) {
    using D = KAM_ShadedCurvatureAnalysisDialogWnd;
    if (!picture.CreateDib(D::kBarWidth, D::kBarHeight, 24)) return false;
    for (int j = 0; j < D::kBarWidth; ++j) {
        ON_Color c;
        if (gradient)
            c.SetHSV((240.0 - j * 240.0 / D::kBarWidth) * kPi / 180.0, 1.0, 1.0);
        else if (j <= 64)
            c.SetRGB(0, 255, 0);
        else if (j <= 74)
            c.SetRGB(255, 255, 0);
        else
            c.SetRGB(255, 0, 0);
        for (int y = 0; y < D::kBarHeight; ++y)
            (void)picture.SetPixel(j, y, static_cast<unsigned char>(c.Red()), static_cast<unsigned char>(c.Green()),
                                   static_cast<unsigned char>(c.Blue()));
    }
    return true;
}

void DrawShadedCurvatureColorBar(KAM_ShadedCurvatureAnalysisDialogWnd& dialog, bool gradient) {
    dialog.m_gradientShown = gradient;
    CRhinoDib picture;
    if (!dialog.m_bar.GetSafeHwnd() || !MakeShadedCurvatureColorBar(gradient, picture)) return;
    const int w = picture.Width(), h = picture.Height();
    const HDC windowDc = GetDC(dialog.m_bar.GetSafeHwnd());
    const HBITMAP bitmap = CreateCompatibleBitmap(windowDc, w, h);
    const HDC memory = CreateCompatibleDC(windowDc);
    (void)ReleaseDC(dialog.m_bar.GetSafeHwnd(), windowDc);
    if (!bitmap || !memory) {
        if (bitmap) (void)DeleteObject(bitmap);
        if (memory) (void)DeleteDC(memory);
        return;
    }
    const HGDIOBJ old = SelectObject(memory, bitmap);
    CDC painter;
    (void)painter.Attach(memory);
    // Every row is the same: one column at a time.
    for (int j = 0; j < w; ++j) {
        unsigned char r = 0, g = 0, b = 0, a = 0;
        (void)picture.GetPixel(j, 0, r, g, b, a);
        painter.FillSolidRect(j, 0, 1, h, RGB(r, g, b));
    }
    (void)painter.Detach();
    (void)SelectObject(memory, old);
    (void)DeleteDC(memory);
    dialog.m_bar.SetPicture(bitmap);
}

KAM_ShadedCurvatureAnalysisDialogWnd::KAM_ShadedCurvatureAnalysisDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Shaded Curvature Analysis", kOk | kCancel) {}

void KAM_ShadedCurvatureAnalysisDialogWnd::CreateControls(ETSLayoutPane& pane) {
    (void)m_selectionBox.Create(this, L"Selection");
    m_objects.SetMode(KAM_Button::kCheck);
    (void)m_objects.Create(this, L"Objects");
    (void)m_modeBox.Create(this, L"Mode");
    (void)m_typeLabel.Create(this, L"Type");
    (void)m_type.Create(this, false);
    (void)m_gradientBox.Create(this, L"Color Gradient Options");
    (void)m_minLabel.Create(this, L"Min.");
    (void)m_bar.Create(this, kBarWidth, kBarHeight, nullptr);
    (void)m_maxLabel.Create(this, L"Max.");
    (void)m_rangeLabel.Create(this, L"Range");
    for (KAM_Static* value : {&m_minimum, &m_maximum}) {
        (void)value->Create(this, L"");
        value->SetPrecision(6);
        (void)value->ModifyStyle(0, SS_RIGHT);
        (void)value->ModifyStyleEx(0, WS_EX_STATICEDGE);
    }
    (void)m_lowerLabel.Create(this, L"Lower");
    (void)m_upperLabel.Create(this, L"Upper");
    for (KAM_SliderEdit* slider : {&m_lower, &m_upper}) {
        slider->SetEditWidth(kValueWidth);
        slider->SetPrecision(6);
    }
    AddComponent(&m_lower, kShadedCurvatureLowerRange);
    AddComponent(&m_upper, kShadedCurvatureUpperRange);
    (void)m_lower.Create(this);
    (void)m_upper.Create(this);
    (void)m_radiusBox.Create(this, L"Min. / Max. Options");
    (void)m_radiusMinLabel.Create(this, L"Minimal Radius");
    (void)m_radiusMin.Create(this);
    (void)m_radiusMaxLabel.Create(this, L"Maximal Radius");
    (void)m_radiusMax.Create(this);
    (void)m_meshBox.Create(this, L"Mesh Options");
    (void)m_qualityLabel.Create(this, L"Mesh Quality");
    AddComponent(&m_quality, kShadedCurvatureAngleSensitivity);
    (void)m_quality.Create(this);
    (void)m_nameBox.Create(this, L"Analysis Name");
    (void)m_name.Create(this);

    m_type.AddItem(L"Gaussian", 0);
    m_type.AddItem(L"Mean", 1);
    m_type.AddItem(L"Minimal Radius", 8);
    m_type.AddItem(L"Maximal Radius", 7);
    m_type.AddItem(L"Normal - X Direction", 4);
    m_type.AddItem(L"Normal - Y Direction", 5);
    m_type.AddItem(L"Normal - Z Direction", 6);
    const char* mr = std::getenv("KAM_MR");
    if (mr && *mr) {
        m_type.AddItem(L"Distortion", 9);
        m_type.AddItem(L"MeanDistortion", 10);
        m_type.AddItem(L"Mean Gradient", 11);
    }

    AddComponent(&m_objects, kShadedCurvatureSelectButton);
    AddComponent(&m_type, kShadedCurvatureType);
    AddComponent(&m_minimum, kShadedCurvatureMinimumCurvature);
    AddComponent(&m_maximum, kShadedCurvatureMaximumCurvature);
    AddComponent(&m_radiusMin, kShadedCurvatureRadiusMin);
    AddComponent(&m_radiusMax, kShadedCurvatureRadiusMax);
    AddComponent(&m_name, kAnalysisExternalName);

    ETSLayoutPane& selection = Framed(*this, pane, m_selectionBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(selection, &m_objects, ETS_GROW_HORZ);
    ETSLayoutPane& mode = Framed(*this, pane, m_modeBox, ETSLayoutOrientation::Horizontal);
    (void)AddItem(mode, &m_typeLabel, ETS_NORESIZE);
    (void)AddItem(mode, &m_type, ETS_GROW_HORZ);
    ETSLayoutPane& gradient = Framed(*this, pane, m_gradientBox, ETSLayoutOrientation::Vertical);
    ETSLayoutPane& bar = Row(gradient);
    (void)AddItem(bar, &m_minLabel, ETS_NORESIZE);
    Sized(*this, bar, m_bar, kBarWidth, kBarHeight);
    (void)AddItem(bar, &m_maxLabel, ETS_NORESIZE);
    ETSLayoutPane& range = Row(gradient);
    (void)AddItem(range, &m_rangeLabel, ETS_NORESIZE);
    Sized(*this, range, m_minimum, kValueWidth);
    Sized(*this, range, m_maximum, kValueWidth);
    ETSLayoutPane& lower = Row(gradient);
    (void)AddItem(lower, &m_lowerLabel, ETS_NORESIZE);
    (void)AddItem(lower, &m_lower, ETS_GROW_HORZ);
    ETSLayoutPane& upper = Row(gradient);
    (void)AddItem(upper, &m_upperLabel, ETS_NORESIZE);
    (void)AddItem(upper, &m_upper, ETS_GROW_HORZ);
    ETSLayoutPane& radii = Framed(*this, pane, m_radiusBox, ETSLayoutOrientation::Horizontal);
    ETSLayoutPane& radiusLabels = radii.AddPane(ETSLayoutOrientation::Vertical, ETS_NORESIZE);
    ETSLayoutPane& radiusFields = radii.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)AddItem(radiusLabels, &m_radiusMinLabel, ETS_NORESIZE);
    (void)AddItem(radiusLabels, &m_radiusMaxLabel, ETS_NORESIZE);
    (void)AddItem(radiusFields, &m_radiusMin, ETS_GROW_HORZ);
    (void)AddItem(radiusFields, &m_radiusMax, ETS_GROW_HORZ);
    ETSLayoutPane& mesh = Framed(*this, pane, m_meshBox, ETSLayoutOrientation::Horizontal);
    (void)AddItem(mesh, &m_qualityLabel, ETS_NORESIZE);
    (void)AddItem(mesh, &m_quality, ETS_GROW_HORZ);
    ETSLayoutPane& name = Framed(*this, pane, m_nameBox, ETSLayoutOrientation::Vertical);
    (void)AddItem(name, &m_name, ETS_GROW_HORZ);

    DrawShadedCurvatureColorBar(*this, true);
}

void KAM_ShadedCurvatureAnalysisDialogWnd::Refresh() {
    const int selected = m_type.GetSafeHwnd() ? m_type.GetCurSel() : -1;
    const int type = selected >= 0 ? static_cast<int>(m_type.GetItemData(selected)) : 0;
    const bool gradient = type != 7 && type != 8;
    if (gradient != m_gradientShown) DrawShadedCurvatureColorBar(*this, gradient);
}

void KAM_ShadedCurvatureAnalysisDialogWnd::AfterAttach(const KAM_ControlBase_ptr&) {
    // A stored type of the new run may want the other colour bar.
    Refresh();
}
