// A control's reactions to the user's edits as a table, one row per key: what the control does,
// whether the command's step follows and whether the enable states do, so that a control refreshes
// them once per edit and reads as the table it implements.
#pragma once

#include <span>

#include "core/string.h"

// Whether an edit's step follows its reaction: never, when the operator can run, when it can and
// the command applies automatically, or always.
enum class KAM_StepRule { kNone, kWhenRunnable, kWhenRunnableAndAuto, kAlways };

constexpr bool StepFollows(KAM_StepRule rule, bool runnable, bool autoApply) {
    return rule == KAM_StepRule::kAlways || (rule == KAM_StepRule::kWhenRunnable && runnable) ||
           (rule == KAM_StepRule::kWhenRunnableAndAuto && runnable && autoApply);
}

// One row of control C: its reaction (none when null) is given the key and whether the operator can
// run.
template <class C>
struct KAM_KeyReaction {
    const char* key;
    void (C::*react)(const KAM_String& key, bool runnable);
    KAM_StepRule step;
    bool enables;
};

// The row of key, null when none.
template <class C>
const KAM_KeyReaction<C>* FindReaction(std::span<const KAM_KeyReaction<C>> rows, const KAM_String& key) {
    for (const KAM_KeyReaction<C>& row : rows)
        if (key == row.key) return &row;
    return nullptr;
}
