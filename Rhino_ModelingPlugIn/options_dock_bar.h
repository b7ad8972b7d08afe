// The "TQ Plyra Options" dock bar: an options list of the display switches, the two selection
// switches and the global projection base's controls. Each switch is stored in KAMPlyraOptions at
// once and pushed into the singleton the program reads; the stored switches reach the singletons when
// the bar is shown and when a document has been opened while the page exists.
#pragma once

#include "core/event_subscriber.h"
#include "platform/mfc/afx_module_state.h"
#include "platform/rhino/rhino_command.h"
#include "ui/dock_bar_dialog.h"
#include "ui/options_list.h"
#include "ui/shell/rhino_command.h"

class KAM_Plyra_DialogOptions;
class KAM_GlobalProjectionBaseEvent;
class KAM_SelectionEvent;

// The page's template (3010): 181 x 199 units, "MS Shell Dlg" 8, one black frame 3114.
void KAM_RegisterOptionsBarResources(AFX_MODULE_STATE& state);

// The bar's fixed id, shared by the bar and TQPlyraOptions.
ON_UUID KAM_PlyraOptionsBarId();
inline constexpr const wchar_t* KAM_kPlyraOptionsBarName = L"TQ Plyra Options";
// The style the shell registers the bar with: left-aligned, right border, fly-by, tooltips, dynamic size.
inline constexpr DWORD KAM_kPlyraOptionsBarStyle = 0x1434;

class KAM_Plyra_DockBarOptions : public CRhinoUiDockBar {
    DECLARE_DYNCREATE(KAM_Plyra_DockBarOptions)

public:
    ON_UUID BarId() const override;
    const wchar_t* BarName() const override { return KAM_kPlyraOptionsBarName; }
    bool CreateClient() override;
    // Shown: the page reloads the stored switches.
    void Refresh(bool shown) override;
};

// Carries the page's subscriptions to the projection base and the model events; the page owns it and
// clears the back pointer before letting it go, after which its callbacks do nothing.
class KAM_Plyra_DialogOptionsMsHandler : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KAM_Plyra_DialogOptionsMsHandler, "KAM_EventSubscriber")

public:
    explicit KAM_Plyra_DialogOptionsMsHandler(KAM_Plyra_DialogOptions* dialog);
    ~KAM_Plyra_DialogOptionsMsHandler() override;
    // Ends both subscriptions and forgets the page.
    void Detach();

    static void OnOptionsProjectionBaseEvent(KAM_EventSubscriber* self, KAM_Event* event,
                                             KAM_EventSubscriber_ptr& publisher, int reserved);
    static void OnOptionsSelectionEvent(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr& publisher,
                                        int reserved);

    KAM_Plyra_DialogOptions* m_dialog;  // not counted: the page owns the handler
};
KAM_DECLARE_PTR(KAM_Plyra_DialogOptionsMsHandler);

class KAM_Plyra_DialogOptions : public KAM_DockBarDialog {
    DECLARE_DYNCREATE(KAM_Plyra_DialogOptions)

public:
    KAM_Plyra_DialogOptions();
    ~KAM_Plyra_DialogOptions() override;

    BOOL OnInitDialog() override;
    // Reads every stored switch into the rows and the singletons.
    void LoadOptions();
    void OnDocumentOpened(CRhinoDoc&, const wchar_t*, bool, bool) override { LoadOptions(); }
    // The list's notification (wParam the list's id, lParam the record); always 0.
    LRESULT OnOptionChanged(WPARAM wParam, LPARAM lParam);
    void OnActiveChanged();
    void OnDisplayChanged();
    // Enable states of "Select", "Active" and "Display"; redraw: the whole page too when one changed.
    void UpdateProjectionBaseItems(bool redraw);
    void OnProjectionBaseChanged(const KAM_GlobalProjectionBaseEvent& event);
    void OnSelectionChanged(const KAM_SelectionEvent& event);

    // Rows, for the host's dump and the tests.
    KAM_OptionsListCtrl& List() { return m_list; }
    KAM_OptionsListCtrlEditBox& ScaleRow() { return m_scale; }

    static constexpr UINT kListId = 3115;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    enum Check : int {
        kShading,
        kTransparent,
        kSurfaceControlPoints,
        kShineThrough,
        kSurfaceSpans,
        kSurfaceUV,
        kCurveControlPoints,
        kCurveSpans,
        kChainSelection,
        kSelectResults,
        kActive,
        kDisplay,
        kCheckCount
    };
    enum Header : int { kSurfacesHeader, kCurvesHeader, kSelectionHeader, kBaseHeader, kScaleHeader, kHeaderCount };
    // The display option of a check row, -1 for the others.
    static int DisplayIndex(int check);
    int CheckOf(const CRhinoUiOptionsListCtrlItem* item) const;
    void SetItemEnabled(CRhinoUiOptionsListCtrlItem& item, bool enabled, bool& changed);

    KAM_OptionsListCtrl m_list;
    KAM_OptionsListCtrlCheckBox m_checks[kCheckCount];
    KAM_OptionsListCtrlStatic m_headers[kHeaderCount];
    KAM_OptionsListCtrlButton m_select;
    KAM_OptionsListCtrlEditBox m_scale;
    KAM_Plyra_DialogOptionsMsHandler_ptr m_handler;
};

// Writes the switch; when the display option of the index differs, stores it and announces it.
void SetDisplayOption(int index, const wchar_t* key, bool value);
// Writes the switch; when the feature option of the index (0 select results, 2 chain selection)
// differs, stores it. Announces nothing.
void SetFeatureOption(int index, const wchar_t* key, bool value);
// One KAM_DisplayEvent from the display options: all objects, the change kind, no name.
void PublishDisplayChange(int changeKind);

// TQPlyraOptions: shows the bar when it is hidden; success either way.
class CCommandKAMPlyraOptions : public KAM_CRhinoCommand {
public:
    CCommandKAMPlyraOptions() : KAM_CRhinoCommand(false, false) {}
    ON_UUID CommandUUID() const override;
    const wchar_t* EnglishCommandName() override { return L"TQPlyraOptions"; }
    result RunCommand(const CRhinoCommandContext& context) override;
    // Built at every request, so that a language chosen since reaches it.
    bool ContextHelpURL(ON_wString& url) const override;
    void PrepareHelpUrl() override { (void)BuildHelpUrl(KAM_WString(L"KAM_PlyraOptions.htm")); }
};
