// A command's parameter table: one row per key with its type, default, UI range and persistence.
// The operator defines its list from the rows, the control applies the ranges from the same rows,
// and resets and fallbacks read the row's default, so that each is written once.
#pragma once

#include <limits>
#include <span>
#include <string_view>
#include <type_traits>

#include "framework/parameters/parameter_base.h"
#include "framework/parameters/parameter_ui.h"

// The UI range of a value: unset (the attributes' own defaults) unless given.
struct KAM_ParameterRange {
    double minimum = KAM_UIAttributes::kDefaultMinimum;
    double maximum = KAM_UIAttributes::kDefaultMaximum;
    double step = 0.0;

    constexpr bool IsSet() const {
        return step != 0.0 || minimum != KAM_UIAttributes::kDefaultMinimum ||
               maximum != KAM_UIAttributes::kDefaultMaximum;
    }
};

// Kinds of row beyond the value types of KAM_ParameterType: the compound tool lists.
enum KAM_ParameterRowKind : int {
    kRowPointTool = 100,
    kRowVectorTool = 101,
    kRowPointToolArray = 102,
    kRowVectorToolArray = 103,
    kRowPlaneTool = 104,
};

// One row. `type` is a KAM_ParameterType or a KAM_ParameterRowKind. `value` is the default of an int,
// bool, double or angle; a point or vector gets (value, y, z) only when `valued` is set, and is left
// empty otherwise. A sided row stands for the two keys key+"0" and key+"1", made in that order; a row
// of one side (side 0 or 1) for the one key key+"0" or key+"1", where the list interleaves the sides.
struct KAM_ParameterRow {
    const char* key = "";
    int type = ParTypeDoubleValue;
    double value = 0.0;
    int persist = 1;
    bool sided = false;
    KAM_ParameterRange range = {};
    int side = -1;
    bool valued = false;
    double y = 0.0;
    double z = 0.0;
    int capacity = 10;  // of a list value

    constexpr int IntValue() const { return static_cast<int>(value); }
    constexpr bool BoolValue() const { return value != 0.0; }
};

using KAM_ParameterTable = std::span<const KAM_ParameterRow>;

inline constexpr KAM_ParameterRow kNoRow = {.type = 0};
void NoRowOfThisKey();  // not a constant expression, on purpose

// The row of a key: the key of a plain row, the stem or stem+"0"/"1" of a sided row, stem+side of a
// one-side row. FindRow answers null when none.
// RowOf answers an empty row of type 0 when none; in a constant expression a missing key does not
// compile.
constexpr const KAM_ParameterRow* FindRow(KAM_ParameterTable rows, std::string_view key) {
    for (const KAM_ParameterRow& row : rows) {
        const std::string_view k(row.key);
        if (row.side < 0 && k == key) return &row;  // a sided row by its stem too
        if (key.size() != k.size() + 1 || key.substr(0, k.size()) != k) continue;
        if (row.sided && (key.back() == '0' || key.back() == '1')) return &row;
        if (row.side >= 0 && key.back() == (row.side == 0 ? '0' : '1')) return &row;
    }
    return nullptr;
}
constexpr const KAM_ParameterRow& RowOf(KAM_ParameterTable rows, std::string_view key) {
    const KAM_ParameterRow* row = FindRow(rows, key);
    if (row) return *row;
    if (std::is_constant_evaluated()) NoRowOfThisKey();
    return kNoRow;
}

// The shared tolerances of the chain selections: the gap between curves that still join, and the
// angle between their tangents.
inline constexpr double kDefaultGapTolerance = 0.01;
inline constexpr KAM_ParameterRange kGapToleranceRange = {0.001, std::numeric_limits<double>::max(), 0.01};
constexpr KAM_ParameterRow GapToleranceRow(const char* key) {
    return {.key = key, .type = ParTypeDoubleValue, .value = kDefaultGapTolerance, .range = kGapToleranceRange};
}

// The keys a row stands for: one, or two of a sided row.
int RowKeyCount(const KAM_ParameterRow& row);
KAM_String RowKey(const KAM_ParameterRow& row, int i);

// The UI ranges of every ranged row, applied to the UI parameters of its keys (each publishes its
// attributes); rows whose parameter is missing are passed over.
void ApplyRanges(const KAM_ParameterListUI_ptr& list, KAM_ParameterTable rows);
// The same for one row.
void ApplyRange(const KAM_ParameterListUI_ptr& list, const KAM_ParameterRow& row);
// Writes the row's default into the UI parameter of the key (or both of a sided row when key is
// empty), with notification: a reset. Types without a scalar default are passed over.
void ResetToDefault(const KAM_ParameterListUI_ptr& list, const KAM_ParameterRow& row, const char* key = nullptr);
