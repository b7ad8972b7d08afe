// The list of open dialog doubles.
#include "platform/rhino/rhino_dialog_double.h"

#include <algorithm>
#include <vector>

namespace {
std::vector<CRhinoDialogDouble*>& OpenDialogs() {
    static std::vector<CRhinoDialogDouble*> open;  // UI thread only
    return open;
}
}  // namespace

CRhinoDialogDouble::~CRhinoDialogDouble() { Close(); }

void CRhinoDialogDouble::Show() {
    if (!IsOpen()) OpenDialogs().push_back(this);
}

void CRhinoDialogDouble::Close() {
    auto& open = OpenDialogs();
    open.erase(std::remove(open.begin(), open.end(), this), open.end());
}

bool CRhinoDialogDouble::IsOpen() const {
    const auto& open = OpenDialogs();
    return std::find(open.begin(), open.end(), this) != open.end();
}

CRhinoDialogDouble* CRhinoDialogDouble::FindOpen(const wchar_t* title) {
    const auto& open = OpenDialogs();
    for (auto it = open.rbegin(); it != open.rend(); ++it)
        if (title && (*it)->m_title.Std() == title) return *it;
    return nullptr;
}

int CRhinoDialogDouble::OpenCount() { return static_cast<int>(OpenDialogs().size()); }

CRhinoDialogDouble* CRhinoDialogDouble::OpenAt(int i) {
    const auto& open = OpenDialogs();
    return i >= 0 && i < OpenCount() ? open[static_cast<size_t>(i)] : nullptr;
}
