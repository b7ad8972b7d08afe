// Host services the commands share: projections into the active view, the line of sight and pixel
// sizes, command-line option pickers, an integer unique-and-sort, and (from chord_tolerance.h, where
// the conversions find it) the chord tolerance. User-interface thread only: they read the active
// document and view.
#pragma once

#include "document/conversions/chord_tolerance.h"
#include "platform/opennurbs/on_line.h"
#include "platform/opennurbs/on_point.h"

class CRhinoView;
class ON_Viewport;

// Screen coordinates of a world point in the view's active viewport; the unset point when the
// viewport is not valid.
ON_2dPoint WorldToScreen(const CRhinoView& view, const ON_3dPoint& point);
// The same for a given viewport, without a validity test.
ON_2dPoint WorldToScreenInViewport(const ON_Viewport& viewport, const ON_3dPoint& point);
// The active view's line of sight through the point's screen position, or through the middle of the
// view for a null or invalid point; the default line without an active view with a valid viewport.
ON_Line GetActiveViewFrustumLine(const ON_3dPoint* point);
// The world length that n pixels cover at the point (the viewport's target point when null); 0 for
// n < 1 or without a valid viewport.
double GetActiveViewPixelSize(int n, const ON_3dPoint* point);
double GetViewportPixelSize(const ON_Viewport& viewport, int n, const ON_3dPoint* point);

// Pickers on the command line. AskScaleMode offers Horizontal, Vertical, Equal (m >= 3) and Window
// (m >= 4) and answers 1 to 4 for a pick, 1 for anything else, 0 at once for m > 4.
int AskScaleMode(int largest_mode);
// The 1-based position of the picked entry; the default d for anything else, and without asking
// when the list has fewer than 2 entries. Null entries are not offered.
int AskCommandOption(const wchar_t* prompt, int count, const wchar_t* const* options, int default_index);
// The option texts follow as count wide texts; the null ones are dropped before AskCommandOption asks.
int AskAnalysisAdminAction(const wchar_t* prompt, int count, int default_index, ...);

// Drops every later repeat among the first n entries (n shrinks by one each), then sorts what is left
// ascending. Always true.
bool SortUniqueInts(int* values, int& n);
