// The ranges and resets a control takes from its command's parameter table.
#include "framework/parameters/parameter_table.h"

#include "framework/parameters/parameter_values.h"

namespace {

template <class Visit>
void ForEachKey(const KAM_ParameterRow& row, Visit visit) {
    for (int i = 0; i < RowKeyCount(row); ++i) visit(RowKey(row, i));
}

void WriteDefault(const KAM_ValueParameterUI_ptr& p, const KAM_ParameterRow& row) {
    if (!p) return;
    switch (row.type) {
        case ParTypeIntValue: p->SetIntValue(row.IntValue(), true); break;
        case ParTypeBoolValue: p->SetBoolValue(row.BoolValue(), true); break;
        case ParTypeDoubleValue:
        case ParTypeAngleValue: p->SetDoubleValue(row.value, true); break;
        default: break;
    }
}

}  // namespace

void NoRowOfThisKey() {}

int RowKeyCount(const KAM_ParameterRow& row) { return row.sided ? 2 : 1; }

KAM_String RowKey(const KAM_ParameterRow& row, int i) {
    if (row.sided) return SideKey(row.key, i);
    if (row.side >= 0) return SideKey(row.key, row.side);
    return KAM_String(row.key);
}

void ApplyRange(const KAM_ParameterListUI_ptr& list, const KAM_ParameterRow& row) {
    if (!row.range.IsSet()) return;
    ForEachKey(row, [&](const KAM_String& key) {
        SetRange(ValueUI(list, key), row.range.minimum, row.range.maximum, row.range.step);
    });
}

void ApplyRanges(const KAM_ParameterListUI_ptr& list, KAM_ParameterTable rows) {
    for (const KAM_ParameterRow& row : rows) ApplyRange(list, row);
}

void ResetToDefault(const KAM_ParameterListUI_ptr& list, const KAM_ParameterRow& row, const char* key) {
    if (key) {
        WriteDefault(ValueUI(list, key), row);
        return;
    }
    ForEachKey(row, [&](const KAM_String& k) { WriteDefault(ValueUI(list, k), row); });
}
