// Small layout helpers the analysis dialogs share: a window added at a fixed size, and a row that
// grows with the pane.
#pragma once

#include "ui/dialog.h"

// The window added to pane at width and its own height (or height when above 0), never resized.
inline void Sized(KAM_Dialog& dialog, ETSLayoutPane& pane, CWnd& window, int width, int height = 0) {
    CRect r;
    window.GetWindowRect(&r);
    const CSize size(width, height > 0 ? height : r.Height());
    (void)dialog.AddItem(pane, &window, ETS_NORESIZE, size, size);
}

// A horizontal pane added to pane, growing horizontally.
inline ETSLayoutPane& Row(ETSLayoutPane& pane) { return pane.AddPane(ETSLayoutOrientation::Horizontal, ETS_GROW_HORZ); }
