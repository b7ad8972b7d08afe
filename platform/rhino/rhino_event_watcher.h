// CRhinoEventWatcher: the document callbacks, fired synchronously on the UI thread to every
// registered and enabled watcher in registration order. The orders the host keeps:
//   add               OnAddObject(new)
//   delete            OnDeleteObject(old); the object keeps its serial
//   replace           OnReplaceObject(old, new), OnDeleteObject(old), OnAddObject(new)
//   attribute edits   OnModifyObjectAttributes(object, old attributes); hide and show included
//   layer edits       LayerTableEvent(layer_modified, table, index, old layer)
//   undo records      UndoEvent(begin_recording, serial, running command or null) at begin,
//                     UndoEvent(end_recording, serial, same) at end
//   commands          OnBeginCommand(command), RunCommand, OnEndCommand(command, result)
//   save              OnBeginSaveDocument(file, export), the writes, OnEndSaveDocument(file, export)
//   open              OnCloseDocument(old), OnBeginOpenDocument(new, file, merge false), the adds,
//                     every plug-in's ReadDocument, OnEndOpenDocument; a merge fires no close
//   undo / redo       the inverse events of the record's steps (objects brought back fire
//                     OnUnDeleteObject and keep their serial), then UndoEvent(end_undo / end_redo)
#pragma once

#include "platform/opennurbs/opennurbs_api.h"
#include "platform/rhino/rhino_command.h"

class CRhinoDoc;
class CRhinoObject;
class CRhinoObjectAttributes;
class CRhinoLayerTable;
class CRhinoMaterialTable;
class ON_Material;
class CRhinoView;
class ON_Layer;

class KAM_PLATFORM_API CRhinoEventWatcher {
public:
    enum layer_event : int {
        layer_added = 0,
        layer_modified = 1,
        layer_deleted = 2,
        layer_undeleted = 3,
        current_layer_change = 4
    };
    enum material_event : int {
        material_added = 0,
        material_modified = 1,
        material_deleted = 2,
        material_undeleted = 3
    };
    // Undo codes the program acts on; the host sends no others.
    enum undo_event : int { begin_recording = 1, end_recording = 2, end_undo = 4, end_redo = 6 };

    CRhinoEventWatcher() = default;
    CRhinoEventWatcher(const CRhinoEventWatcher&) = delete;
    CRhinoEventWatcher& operator=(const CRhinoEventWatcher&) = delete;
    virtual ~CRhinoEventWatcher();  // unregisters

    // Registration: a watcher hears events once registered and enabled (new watchers are enabled).
    void Register();
    void UnRegister();
    bool IsRegistered() const;
    void Enable(bool enable) { m_enabled = enable; }
    bool IsEnabled() const { return m_enabled; }
    static int RegisteredCount();  // for the host's shutdown check

    // Documents
    virtual void OnCloseDocument(CRhinoDoc&) {}
    virtual void OnBeginOpenDocument(CRhinoDoc&, const wchar_t* /*filename*/, bool /*merge*/, bool /*reference*/) {}
    virtual void OnEndOpenDocument(CRhinoDoc&, const wchar_t* /*filename*/, bool /*merge*/, bool /*reference*/) {}
    virtual void OnBeginSaveDocument(CRhinoDoc&, const wchar_t* /*filename*/, bool /*export_selected*/) {}
    virtual void OnEndSaveDocument(CRhinoDoc&, const wchar_t* /*filename*/, bool /*export_selected*/) {}
    virtual void OnDocumentPropertiesChanged(CRhinoDoc&) {}
    // Objects
    virtual void OnAddObject(CRhinoDoc&, CRhinoObject&) {}
    virtual void OnDeleteObject(CRhinoDoc&, CRhinoObject&) {}
    virtual void OnReplaceObject(CRhinoDoc&, CRhinoObject& /*old*/, CRhinoObject& /*new*/) {}
    virtual void OnUnDeleteObject(CRhinoDoc&, CRhinoObject&) {}
    virtual void OnPurgeObject(CRhinoDoc&, CRhinoObject&) {}
    virtual void OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject&, const CRhinoObjectAttributes& /*old*/) {}
    virtual void OnSelectObject(CRhinoDoc&, const CRhinoObject&) {}
    virtual void OnDeselectObject(CRhinoDoc&, const CRhinoObject&) {}
    virtual void OnDeselectAllObjects(CRhinoDoc&, int /*count*/) {}
    // Tables and records
    virtual void LayerTableEvent(layer_event, const CRhinoLayerTable&, int /*layer_index*/, const ON_Layer* /*old*/) {}
    virtual void UndoEvent(undo_event, unsigned int /*record_serial*/, const CRhinoCommand*) {}
    // A material added to a document's table (the host adds, and sends, nothing else).
    virtual void MaterialTableEvent(material_event, const CRhinoMaterialTable&, int /*material_index*/,
                                    const ON_Material* /*old*/) {}
    // Commands: before RunCommand, and after it with its result
    virtual void OnBeginCommand(const CRhinoCommand&, const CRhinoCommandContext&) {}
    virtual void OnEndCommand(const CRhinoCommand&, const CRhinoCommandContext&, CRhinoCommand::result) {}
    // Views
    virtual void OnSetActiveView(CRhinoView*) {}
    // A view made: the host's four views exist before any plug-in loads, so it is never sent.
    virtual void OnCreateView(CRhinoView*) {}

private:
    bool m_enabled = true;
};
