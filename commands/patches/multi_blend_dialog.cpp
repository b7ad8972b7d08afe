// KAM_MultiBlendDialogWnd: the "Multi Blend" dialog; see multi_blend_dialog.h.
#include "commands/patches/multi_blend_dialog.h"

#include "ui/tools/point_tool_array.h"

using namespace multi_blend;

namespace {
constexpr int kRadioHeight = 16;
const int kContinuityValues[3] = {0, 1, 2};
}  // namespace

KAM_MultiBlendDialogWnd::KAM_MultiBlendDialogWnd(CWnd* parent)
    : KAM_Dialog(parent, L"Multi Blend", kOk | kCancel | kApply | kUndoRedo) {}

void KAM_MultiBlendDialogWnd::CreateControls(ETSLayoutPane& root) {
    (void)m_selectionGroup.Create(this, L"Selection");
    m_edgesButton.SetMode(KAM_Button::kCheck);
    (void)m_edgesButton.Create(this, L"Curves / Edges");
    (void)m_optionsGroup.Create(this, L"Options");
    (void)m_degreeFlag.Create(this, L"Degree U/V");
    (void)m_degreeU.Create(this);
    (void)m_degreeV.Create(this);
    (void)m_single.Create(this, L"Single Surface");
    (void)m_crossVariation.Create(this, L"Cross Variation");
    (void)m_continuityGroup.Create(this, L"Edge Continuity");
    m_continuity.Place(this);
    for (int k = 0; k < 3; ++k) (void)m_continuity.AddButton(KAM_kContinuityNames[k], kContinuityValues[k]);
    m_continuity.SetHeight(kRadioHeight);
    (void)m_splitGroup.Create(this, L"Split Position");
    m_split.Place(this);
    (void)m_split.AddButton(L"Original", 0);
    (void)m_split.AddButton(L"Arc Length", 1);
    (void)m_split.AddButton(L"Free", 3);
    m_split.SetHeight(kRadioHeight);
    (void)m_shapeGroup.Create(this, L"Shape");
    (void)m_shapeFlag.Create(this, L"Factor");
    (void)m_shapeFactor.Create(this);
    m_shapeFactor.SetPrecision(2);

    AddComponent(&m_edgesButton, kSelectEdgesButton);
    AddComponent(&m_degreeFlag, kDegreeFlag);
    AddComponent(&m_degreeU, kDegreeU);
    AddComponent(&m_degreeV, kDegreeV);
    AddComponent(&m_single, kSingleFlag);
    AddComponent(&m_crossVariation, kCrossVariationFlag);
    AddComponent(&m_continuity, kGlobalEdgeContinuity);
    AddComponent(&m_split, kGlobalSplitPositionDefinition);
    AddComponent(&m_shapeFlag, kShapeFlag);
    AddComponent(&m_shapeFactor, kShapeFactor);

    ETSLayoutPane& all = root.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW, 3);
    ETSLayoutPane& selection = all.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(selection, &m_selectionGroup);
    (void)AddItem(selection, &m_edgesButton, ETS_GROW_HORZ);
    ETSLayoutPane& options = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)SetGroupFrame(options, &m_optionsGroup);
    ETSLayoutPane& checks = options.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ, 3);
    for (KAM_CheckBox* box : {&m_degreeFlag, &m_single, &m_crossVariation}) (void)AddItem(checks, box, ETS_GROW_HORZ);
    ETSLayoutPane& degrees = options.AddPane(ETSLayoutOrientation::Horizontal, ETS_NORESIZE, 3);
    (void)AddItem(degrees, &m_degreeU, ETS_NORESIZE, CSize(35, 0));
    (void)AddItem(degrees, &m_degreeV, ETS_NORESIZE, CSize(35, 0));
    ETSLayoutPane& radios = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ, 3);
    ETSLayoutPane& continuity = radios.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(continuity, &m_continuityGroup);
    for (int k = 0; k < m_continuity.GetButtonCount(); ++k)
        (void)AddItem(continuity, &m_continuity.Button(k), ETS_GROW_HORZ);
    ETSLayoutPane& split = radios.AddPane(ETSLayoutOrientation::Vertical, ETS_GROW_HORZ);
    (void)SetGroupFrame(split, &m_splitGroup);
    for (int k = 0; k < m_split.GetButtonCount(); ++k) (void)AddItem(split, &m_split.Button(k), ETS_GROW_HORZ);
    ETSLayoutPane& shape = all.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ);
    (void)SetGroupFrame(shape, &m_shapeGroup);
    (void)AddItem(shape, &m_shapeFlag, ETS_NORESIZE);
    (void)AddItem(shape, &m_shapeFactor, ETS_GROW_HORZ, CSize(120, 0));

    // The menu items the tool menus use.
    for (KAM_ContextMenuItem_ptr& group : m_radioGroups) {
        group = KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kRadioGroup, L""));
        group->Set(this, KAM_ContextMenuItem::kRadioGroup, L"", false, 0, -1, true, false);
    }
    m_invertItem = KAM_ContextMenuItem_ptr::Adopt(new KAM_ContextMenuItem(KAM_ContextMenuItem::kCheck, L"Invert"));
    m_invertItem->Set(this, KAM_ContextMenuItem::kCheck, L"Invert", false, 0, -1, true, false);
}

KAM_ContextMenuItem_ptr KAM_MultiBlendDialogWnd::AddTitle(KAM_ContextMenu& menu, const char* key) {
    KAM_ContextMenuItem title(KAM_ContextMenuItem::kTitle, L" ... ");
    title.Set(nullptr, KAM_ContextMenuItem::kTitle, L" ... ", false, 0, -1, false, false);
    const KAM_ContextMenuItem_ptr header = menu.AddItemCopy(title);
    if (header) {
        AddComponent(header.Get(), key);
        m_menuItems.push_back(KAM_UIComponent_ptr(header));
    }
    return header;
}

void KAM_MultiBlendDialogWnd::AddRadios(KAM_ContextMenu& menu, KAM_ContextMenuItem& group, const wchar_t* const* texts,
                                        const int* values, int count, const char* key) {
    for (int k = 0; k < count; ++k) {
        KAM_UIComponent_ptr item = menu.AddRadioItem(group, texts[k], values[k]);
        if (!item) continue;
        AddComponent(item.Get(), key);
        m_menuItems.push_back(item);
    }
}

void KAM_MultiBlendDialogWnd::Create3DTools() {
    m_edgeMenu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_edgeMenu->SetOwner(this);
    (void)AddTitle(*m_edgeMenu, kToolEdgeHeaderText);
    m_edgeMenu->AddSeparator();
    if (m_radioGroups[0])
        AddRadios(*m_edgeMenu, *m_radioGroups[0], KAM_kContinuityNames, kContinuityValues, 3, kToolEdgeContinuity);
    m_edgeMenu->AddSeparator();
    const wchar_t* const splitTexts[3] = {L"Auto Original", L"Auto Arc Length", L"Free"};
    const int splitValues[3] = {0, 1, 3};
    if (m_radioGroups[1])
        AddRadios(*m_edgeMenu, *m_radioGroups[1], splitTexts, splitValues, 3, kToolSplitPositionDefinition);
    m_edgeMenu->AddSeparator();
    if (m_invertItem) {
        const KAM_ContextMenuItem_ptr invert = m_edgeMenu->AddItemCopy(*m_invertItem);
        if (invert) {
            AddComponent(invert.Get(), kToolEdgeInvert);
            m_menuItems.push_back(KAM_UIComponent_ptr(invert));
        }
    }

    m_starMenu = KAM_ContextMenu_ptr::Adopt(new KAM_ContextMenu);
    m_starMenu->SetOwner(this);
    (void)AddTitle(*m_starMenu, kToolStarHeaderText);
    m_starMenu->AddSeparator();
    if (m_radioGroups[2])
        AddRadios(*m_starMenu, *m_radioGroups[2], KAM_kContinuityNames + 1, kContinuityValues + 1, 2,
                  kGlobalSeamContinuity);
    m_starMenu->AddSeparator();
    const wchar_t* const starTexts[4] = {L"Auto", L"Free", L"On Surface", L"Normal"};
    const int starValues[4] = {0, 1, 2, 3};
    if (m_radioGroups[3])
        AddRadios(*m_starMenu, *m_radioGroups[3], starTexts, starValues, 4, kGlobalStarPositionDefinition);

    m_edgeTools = AddPointToolArray(*this, m_edgeMenu, kToolEdgeArray);
    m_starTools = AddPointToolArray(*this, m_starMenu, kToolStarArray);
}

void KAM_MultiBlendDialogWnd::Release3DTools() {
    m_edgeTools.Reset();
    m_starTools.Reset();
    m_menuItems.clear();
    m_edgeMenu.Reset();
    m_starMenu.Reset();
    // The groups outlive the runs: the next run's menus count their radio items afresh.
    for (KAM_ContextMenuItem_ptr& group : m_radioGroups)
        if (group) group->SetRadioCount(0);
    KAM_Dialog::Release3DTools();
}

int ShowMultiBlendDialog(const KAM_ControlBase_ptr& control) { return KAM_MultiBlendDialogWnd::Show(control); }
