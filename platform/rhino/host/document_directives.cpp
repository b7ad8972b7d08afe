// Saving, opening and merging .k3dm documents with the plug-ins' chunks, and the dialog directive.
#include "platform/rhino/host/document_directives.h"

#include "platform/rhino/host/dialog_directives.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/rhino/host/document_objects.h"
#include "platform/rhino/host/input_text.h"
#include "platform/rhino/host/k3dm_archive.h"
#include "platform/rhino/host/line_failure.h"
#include "platform/rhino/host/run_files.h"
#include "platform/rhino/host/session.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_dialog_double.h"
#include "platform/rhino/rhino_doc.h"
#include "platform/rhino/rhino_event_dispatch.h"
#include "platform/rhino/rhino_event_watcher.h"
#include "platform/rhino/rhino_plugin.h"

namespace kamhost {
namespace {

namespace fs = std::filesystem;

[[noreturn]] void Error(const std::string& what) { throw LineFailure{kExitScriptError, what}; }

std::string Narrow(const ON_wString& w) { return Utf8FromWide(w.Std()); }

// The text of the error the last call set, or what failed when it set none.
std::string ErrnoOr(const char* otherwise) {
    return errno != 0 ? std::string(std::strerror(errno)) : std::string(otherwise);
}

bool IsArchivePath(const std::string& p) { return p.size() > 5 && p.compare(p.size() - 5, 5, ".k3dm") == 0; }

std::string FileToken(const std::vector<ScriptToken>& t, size_t i, const char* usage) {
    if (t.size() <= i || (t[i].kind != ScriptToken::Kind::word && t[i].kind != ScriptToken::Kind::text)) Error(usage);
    return t[i].text;
}

std::string InRunFolder(const std::string& typed, const std::string& run) {
    return ResolvePath(PathRole::run_file, typed, run, "");
}

CRhinoObject* AddObject(CRhinoDoc& doc, const K3dmObject& o, const ON_3dmObjectAttributes& a) {
    if (!o.geometry) {
        ON_SimpleArray<const ON_Geometry*> parts;
        for (const auto& p : o.parts) parts.Append(p.get());
        return doc.AddInstanceObject(parts, o.xform, &a, true);
    }
    return AddGeometryObject(doc, *o.geometry, a);
}

}  // namespace

bool DocumentDirectives::Run(const std::string& d, const std::vector<ScriptToken>& t, const std::string& run) {
    if (d == "save") {
        const std::string typed = FileToken(t, 0, "@save takes a file and selected, template or geometry");
        int mode = -1;
        if (t.size() == 2) {
            mode = t[1].text == "selected"   ? CRhinoFileWriteOptions::selected_mode
                   : t[1].text == "template" ? CRhinoFileWriteOptions::as_template_mode
                   : t[1].text == "geometry" ? CRhinoFileWriteOptions::geometry_only_mode
                                             : -2;
        }
        if (t.size() > 2 || mode == -2) Error("@save takes a file and selected, template or geometry");
        if (!IsArchivePath(typed)) Error("@save writes .k3dm documents: \"" + typed + "\" does not end in .k3dm");
        Save(InRunFolder(typed, run), typed, mode);
        return true;
    }
    if (d == "autosave") {
        if (!t.empty()) Error("@autosave takes nothing");
        const std::string path = Narrow(RhinoApp().AppSettings().FileSettings().m_autosave_file);
        if (path.empty()) Error("the application has no automatic-save file name");
        Save(path, path, -1);
        return true;
    }
    if (d == "open" || d == "merge") {
        if (t.size() == 1 && (t[0].kind == ScriptToken::Kind::word || t[0].kind == ScriptToken::Kind::text) &&
            IsArchivePath(t[0].text)) {
            Open(InRunFolder(t[0].text, run), t[0].text, d == "merge");
            return true;
        }
        if (d == "merge") Error("@merge takes one .k3dm file");
        return false;  // a scene
    }
    if (d == "dlg") {
        Dialog(t);
        return true;
    }
    return false;
}

void DocumentDirectives::Save(const std::string& path, const std::string& typed, int mode) {
    CRhinoDoc* doc = RhinoApp().ActiveDoc();
    if (!doc) Error("there is no document");
    if (const std::string why = WriteRefusal(path); !why.empty()) Error("cannot write " + typed + ": " + why);
    CRhinoFileWriteOptions options;
    options.m_file_name = ON_wString(WideFromUtf8(path).c_str());
    if (mode >= 0) options.SetMode(mode, true);
    const bool selected = options.ExportSelected();
    const ON_wString file = options.m_file_name;
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnBeginSaveDocument(*doc, file, selected); });
    std::string failure;
    K3dmFile k;
    if (!K3dmFromDocument(*doc, selected, k, failure)) failure = "cannot save " + typed + ": " + failure;
    for (int i = 0; failure.empty() && i < CRhinoPlugInTable::Count(); ++i) {
        CRhinoPlugIn& p = *CRhinoPlugInTable::At(i);
        if (!p.CallWriteDocument(options)) continue;
        ON_MemoryArchive chunk(ON::write3dm);
        if (!p.WriteDocument(*doc, chunk, options)) {
            failure = "cannot save " + typed + ": the plug-in " + Narrow(ON_wString(p.PlugInName())) +
                      " could not write its chunk";
            break;
        }
        k.chunks.push_back({p.PlugInID(), chunk.Bytes()});
    }
    if (failure.empty()) {
        errno = 0;
        ON_FileArchive out(path.c_str(), ON::write3dm);
        if (!out.IsOpen()) {
            failure = "cannot write " + typed + ": " + ErrnoOr("it cannot be written");
        } else {
            errno = 0;
            if (!WriteK3dm(k, out) || !out.Close())
                failure = "cannot write " + typed + ": " + ErrnoOr("the file could not be written in full");
        }
    }
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnEndSaveDocument(*doc, file, selected); });
    if (!failure.empty()) Error(failure);
}

void DocumentDirectives::Open(const std::string& path, const std::string& typed, bool merge) {
    K3dmFile k;
    {
        if (const std::string why = ReadRefusal(path); !why.empty()) Error("cannot read " + typed + ": " + why);
        errno = 0;
        ON_FileArchive in(path.c_str(), ON::read3dm);
        if (!in.IsOpen()) Error("cannot read " + typed + ": " + ErrnoOr("it cannot be opened"));
        std::string why;
        if (!ReadK3dm(in, k, why)) Error("cannot read " + typed + ": " + why);
    }
    CRhinoDoc* doc = merge ? RhinoApp().ActiveDoc() : nullptr;
    if (merge && !doc) Error("there is no document to merge into");
    if (!merge) {
        m_names.clear();
        doc = RhinoApp().NewDocument();
        doc->SetDocumentFileName(std::filesystem::absolute(path).lexically_normal().string());
        ON_3dmSettings settings = doc->Properties().GetCurrentSettings();
        settings.m_ModelAbsoluteTolerance = k.has_tolerance ? k.tolerance : ON_UNSET_VALUE;
        doc->Properties().SetCurrentSettings(settings);
    }
    const ON_wString file(WideFromUtf8(path).c_str());
    CRhinoFileReadOptions options;
    options.m_file_name = file;
    options.SetMode(merge ? CRhinoFileReadOptions::import_mode : CRhinoFileReadOptions::open_mode, true);
    m_opening = true;
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnBeginOpenDocument(*doc, file, merge, false); });
    std::vector<std::string> faults;
    // Layers: on open the file's layer 0 is the document's; a merge finds layers by name.
    std::vector<int> layer_of(k.layers.size(), 0);
    for (size_t i = 0; i < k.layers.size(); ++i) {
        ON_Layer layer;
        layer.SetLayerName(k.layers[i].name);
        layer.SetVisible(k.layers[i].visible);
        int index = merge ? doc->m_layer_table.FindLayer(k.layers[i].name) : (i == 0 ? 0 : -1);
        if (index == 0 && !merge) {
            if (!doc->m_layer_table.ModifyLayer(layer, 0)) faults.push_back(typed + ": layer 0 refused");
        } else if (index < 0) {
            index = doc->m_layer_table.AddLayer(layer);
            if (index < 0) faults.push_back(typed + ": layer " + std::to_string(i) + " refused");
        }
        layer_of[i] = index < 0 ? 0 : index;
    }
    for (size_t i = 0; i < k.objects.size(); ++i) {
        const K3dmObject& o = k.objects[i];
        ON_3dmObjectAttributes a = o.attributes;
        a.m_layer_index = layer_of[static_cast<size_t>(o.attributes.m_layer_index)];
        // A merged object whose id the document holds gets a new one.
        if (merge && doc->LookupObject(a.m_uuid)) a.m_uuid = ON_nil_uuid;
        CRhinoObject* added = AddObject(*doc, o, a);
        if (!added && merge && ON_UuidIsNotNil(a.m_uuid)) {  // held by a deleted object
            a.m_uuid = ON_nil_uuid;
            added = AddObject(*doc, o, a);
        }
        if (!added) {
            faults.push_back(typed + ": object " + std::to_string(i) + " refused by the document");
            continue;
        }
        const std::string name = Narrow(o.attributes.m_name);
        if (!name.empty() && (!merge || m_names.find(name) == m_names.end())) m_names[name] = added->ModelObjectId();
    }
    // The plug-ins' chunks, each to its own plug-in over exactly its bytes; a chunk of a plug-in that
    // is not loaded is passed over.
    for (int i = 0; i < CRhinoPlugInTable::Count(); ++i) {
        CRhinoPlugIn& p = *CRhinoPlugInTable::At(i);
        for (const K3dmChunk& c : k.chunks) {
            if (c.plugin != p.PlugInID()) continue;
            ON_MemoryArchive chunk(c.bytes.data(), c.bytes.size());
            if (!p.ReadDocument(*doc, chunk, options))
                faults.push_back(typed + ": the plug-in " + Narrow(ON_wString(p.PlugInName())) +
                                 " could not read its chunk");
        }
    }
    RhinoForEachWatcher([&](CRhinoEventWatcher& w) { w.OnEndOpenDocument(*doc, file, merge, false); });
    m_opening = false;
    // Scripts that RunScript queued during the open run now, in order.
    std::vector<std::wstring> queued;
    queued.swap(m_queued);
    for (const std::wstring& s : queued) m_run_script(s);
    if (!faults.empty()) {
        std::string all = faults[0];
        for (size_t i = 1; i < faults.size(); ++i) all += "; " + faults[i];
        throw LineFailure{kExitFault, all};
    }
}

void DocumentDirectives::Dialog(const std::vector<ScriptToken>& t) {
    const char* usage = "@dlg \"TITLE\" ACTION [TARGET [VALUE]]";
    // An options list's row takes one token more: row "Label" ACTION [VALUE]; so does a list row's
    // rename: rename TARGET ROW TEXT.
    const bool row = t.size() >= 2 && (t[1].text == "row" || t[1].text == "rename");
    if (t.size() < 2 || t.size() > (row ? 5u : 4u) || t[0].kind != ScriptToken::Kind::text) Error(usage);
    CRhinoDialogDouble* dialog = CRhinoDialogDouble::FindOpen(WideFromUtf8(t[0].text).c_str());
    if (!dialog) return ActOnDialogWindow(t);  // the class library's real windows
    if (t.size() > 4) Error(usage);
    std::wstring refusal;
    if (!dialog->OnScriptAction(WideFromUtf8(t[1].text), t.size() >= 3 ? WideFromUtf8(t[2].text) : L"",
                                t.size() == 4 ? WideFromUtf8(t[3].text) : L"", refusal))
        Error("dialog \"" + t[0].text + "\": " + Utf8FromWide(refusal));
}

}  // namespace kamhost
