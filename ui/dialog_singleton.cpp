// The list of dialog releases the plug-in's unload runs, newest first.
#include "ui/dialog_singleton.h"

#include <algorithm>
#include <vector>

namespace {

std::vector<void (*)()>& Releases() {
    static std::vector<void (*)()> releases;
    return releases;
}

}  // namespace

void KAM_RegisterDialogRelease(void (*release)()) {
    std::vector<void (*)()>& list = Releases();
    if (release && std::find(list.begin(), list.end(), release) == list.end()) list.push_back(release);
}

void KAM_ReleaseAllDialogs() {
    // A release may show or release another dialog: take the list first.
    std::vector<void (*)()> list;
    list.swap(Releases());
    for (auto it = list.rbegin(); it != list.rend(); ++it) (*it)();
}
