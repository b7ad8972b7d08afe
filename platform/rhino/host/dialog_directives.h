// `@dlg "TITLE" click|check|type|set|select|hold|release TARGET [VALUE]` and `@dlg "TITLE" close` on
// real windows, and `@dump dialog`.
//
// TITLE names a top-level window by its text. TARGET is one of its descendants: `#ID` (control id),
// `"TEXT"` (window text, & marks aside) or `key:NAME` (the KAM_Key property, whose data is the key's
// wide text; `key:NAME#N` is the N-th window of the key, from 1, in creation order). A target that
// names no window, or more than one, is a script error; so is acting on a hidden or disabled window
// (the target or a parent), as a person could not.
//   click            a click at its middle
//   check [on|off]   a check box or radio button clicked unless it already is as asked (no value: one click)
//   type TEXT        focus, then the characters typed
//   set VALUE        an edit's text replaced as typed over a full selection; a trackbar dragged to
//                    VALUE; an up-down spun to VALUE; a combo box's item picked
//   select ITEM      a combo box's item picked, by text or `#INDEX`
//   hold VALUE       a trackbar's thumb dragged to VALUE and kept held (no TB_ENDTRACK)
//   release          a held trackbar's thumb let go (TB_ENDTRACK)
//   close            (no target) the dialog's close box, WM_SYSCOMMAND SC_CLOSE
// and `@dlg "TITLE" row "Label" check|press|type TEXT|choose TEXT` on the row of that label (an
// edit's or combo box's label, else its text) of an options list in the dialog: a greyed row, a row
// of another kind and a refused text or entry are script errors.
// Failures throw LineFailure.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/rhino/host/script_parser.h"

namespace kamhost {

void ActOnDialogWindow(const std::vector<ScriptToken>& t);
// The window and its descendants, in creation order, without handles: class, id, text, rectangle
// (a child's in its parent's client coordinates), visible, enabled, style, and per class the check
// state, combo items and selection, positions; the KAM_Key and the tooltip of those that have one;
// the close box's state of a top-level window with a system menu; an options list's rows.
nlohmann::json DialogJson(const std::string& title);

}  // namespace kamhost
