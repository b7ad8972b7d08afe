// CRhinoView: construction.
#include "platform/rhino/rhino_view.h"

CRhinoView::CRhinoView(const wchar_t* name) { m_viewport.SetName(name); }
