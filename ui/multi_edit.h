// KAM_MultiEdit, three spin edits in a row for a point, a vector or a short int or real list, one
// widget to the dialog; each spin edit writes its own component. Labels and spin edits are children
// of the dialog, laid out over the container's place.
#pragma once

#include <memory>
#include <vector>

#include "ui/container.h"
#include "ui/spin_edit.h"
#include "ui/static.h"

class KAM_MultiEdit : public KAM_Container {
    DECLARE_DYNAMIC(KAM_MultiEdit)
    KAM_DECLARE_KIND(KAM_MultiEdit, "KAM_Container", "KAM_2DUIComponent", "KAM_UIComponent")

public:
    using CObject::IsKindOf;
    static constexpr int kParts = 3;
    // What each spin edit binds: its own entry of the list, point, vector or plane.
    static constexpr unsigned kCovers = kCoversEntry;

    KAM_MultiEdit() = default;

    // The container (55 pixels wide, on the dialog), three labels and three spin edits showing 0;
    // false when a window could not be made.
    BOOL Create(CWnd* dialog, int columnGap);
    // Labels and spin edits over the container's place, row by row; nothing without spin edits.
    void LayoutParts();
    void OnPaint();
    // A move or resize places the parts at once, not only at the next paint.
    void OnSize(UINT type, int cx, int cy);
    void OnMove(int x, int y);

    void SetIntRange(int& minimum, int& maximum, int& step) override;
    void SetRealRange(double& minimum, double& maximum, double& step) override;
    void SetPrecision(int precision) override;
    int GetPrecision() const override;
    void SetEnabled(bool enabled) override;

    // Part i's edit under ".i", its spinner under ".i.spinner".
    void KeyedParts(std::vector<std::pair<CWnd*, std::wstring>>& parts) override;

    // Shows the parameter without notification, so that showing never writes.
    void UpdateFromParameter() override;
    // Only an EN_CHANGE whose record's code is the index of the spin edit that changed.
    void WriteToParameter(int code, NMHDR* record) override;

    // The last index of the spin edit among the parts; -1 when it is none of them.
    int IndexOf(const KAM_UIComponent* spinEdit) const;
    int GetSpinEditCount() const { return static_cast<int>(m_spinEdits.size()); }
    KAM_SpinEdit* GetSpinEdit(int i) const;  // null outside the parts
    KAM_Static* GetLabel(int i) const;
    bool IsCreated() const { return m_created; }
    void SetColumns(int columns) { m_columns = columns > 0 ? columns : 1; }
    void SetLabelWidth(int width) { m_labelWidth = width; }
    void SetRowGap(int gap) { m_rowGap = gap; }
    int GetColumns() const { return m_columns; }
    int GetColumnGap() const { return m_columnGap; }

protected:
    bool m_created = false;
    std::vector<std::unique_ptr<KAM_SpinEdit>> m_spinEdits;
    std::vector<std::unique_ptr<KAM_Static>> m_labels;
    int m_columns = 3;
    int m_labelWidth = 0;
    int m_columnGap = 0;
    int m_rowGap = 0;

    DECLARE_MESSAGE_MAP()
};
