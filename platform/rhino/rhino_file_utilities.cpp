// The file finder: the name, then the document's folder, then the run folder.
#include "platform/rhino/rhino_file_utilities.h"

#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/windows/win_paths.h"

namespace {

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

}  // namespace

ON_wString CRhinoFileUtilities::FindFile(const wchar_t* name) {
    if (!name || !*name) return ON_wString();
    const std::string given = WinPathToNative(name);
    if (IsRegularFile(given)) return ON_wString(WinNativeToPath(given).c_str());
    const std::filesystem::path leaf = std::filesystem::path(given).filename();
    if (leaf.empty() || leaf == "." || leaf == "..") return ON_wString();
    std::vector<std::filesystem::path> folders;
    if (const CRhinoDoc* doc = RhinoApp().ActiveDoc(); doc && !doc->DocumentFileName().empty())
        folders.push_back(std::filesystem::path(doc->DocumentFileName()).parent_path());
    if (const std::string root = WinGetDriveRoot(); root != "/") folders.emplace_back(root);
    for (const std::filesystem::path& folder : folders) {
        if (folder.empty()) continue;
        const std::string candidate = (folder / leaf).string();
        if (IsRegularFile(candidate)) return ON_wString(WinNativeToPath(candidate).c_str());
    }
    return ON_wString();
}
