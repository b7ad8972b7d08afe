// CRhinoDoc: the object table with runtime serial numbers, undo records with real undo and redo,
// the tables and properties, and redraw requests. The undo half is in rhino_doc_undo.cpp.
//
// Serial numbers grow by one for every new object and are never reused. A replacement keeps the
// UUID and gets a new serial; a deleted object keeps its serial, and undo or redo brings it back with
// it. Edits outside an undo record are not undoable. Records do not nest: BeginUndoRecord while one is
// open answers 0 and changes nothing; the caller ends the open one first. Undo and redo are refused
// while a record is open. Beginning a record drops the redo branch; objects only the dropped records
// could bring back are purged (OnPurgeObject), then freed.
//
// Undo and redo act on ids: taking an object away removes the live object that holds its id now,
// and bringing one back first removes that holder (as a replacement). An unrecorded edit made since
// to an object of the record is so undone with the record, and no id ever has two live objects.
//
// The table keeps insertion order in a list, indexed by serial and by id, so that adds, lookups and
// replacements cost the same whatever the table holds.
#pragma once

#include <atomic>
#include <cstddef>
#include <list>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/rhino/rhino_doc_properties.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_obj_ref.h"
#include "platform/rhino/rhino_tables.h"

class CRhinoView;
class CRhinoEventWatcher;
class CRhinoHistory;
class ON_Brep;
class ON_Extrusion;

class KAM_PLATFORM_API CRhinoDoc {
public:
    CRhinoDoc();
    CRhinoDoc(const CRhinoDoc&) = delete;
    CRhinoDoc& operator=(const CRhinoDoc&) = delete;
    ~CRhinoDoc();

    unsigned int RuntimeSerialNumber() const { return m_doc_serial; }
    // The document of a serial while it exists; null once it is freed. Safe from any thread.
    static CRhinoDoc* FromRuntimeSerialNumber(unsigned int serial);

    // The file the document was opened from (a scene or an archive, a native path); empty for a new one.
    const std::string& DocumentFileName() const { return m_file_name; }
    void SetDocumentFileName(const std::string& path) { m_file_name = path; }
    // The title as the host keeps it: the file name, with its extension, of the file the document
    // was opened from (its last path component); empty for a new document.
    ON_wString GetTitle() const;

    // Adding copies the geometry; null attributes give the defaults with a new UUID, a nil UUID in
    // the attributes gets a new one. Null when the geometry is invalid or its UUID is in use.
    CRhinoPointObject* AddPointObject(const ON_3dPoint& point, const ON_3dmObjectAttributes* attributes = nullptr,
                                      CRhinoHistory* history = nullptr, bool reference = false);
    CRhinoCurveObject* AddCurveObject(const ON_Curve& curve, const ON_3dmObjectAttributes* attributes = nullptr,
                                      CRhinoHistory* history = nullptr, bool reference = false);
    CRhinoSurfaceObject* AddSurfaceObject(const ON_Surface& surface, const ON_3dmObjectAttributes* attributes = nullptr,
                                          CRhinoHistory* history = nullptr, bool reference = false);
    CRhinoMeshObject* AddMeshObject(const ON_Mesh& mesh, const ON_3dmObjectAttributes* attributes = nullptr,
                                    CRhinoHistory* history = nullptr, bool reference = false);
    // Extrusions are refused by AddSurfaceObject: they make extrusion objects (type 0x40000000).
    CRhinoExtrusionObject* AddExtrusionObject(const ON_Extrusion& extrusion,
                                              const ON_3dmObjectAttributes* attributes = nullptr,
                                              CRhinoHistory* history = nullptr, bool reference = false);
    // Null also for a brep that fails IsValid.
    CRhinoBrepObject* AddBrepObject(const ON_Brep& brep, const ON_3dmObjectAttributes* attributes = nullptr,
                                    CRhinoHistory* history = nullptr, bool reference = false);
    // A text dot (type 0x2000); null also for an empty text.
    CRhinoTextDot* AddTextDot(const ON_TextDot& dot, const ON_3dmObjectAttributes* attributes = nullptr,
                              CRhinoHistory* history = nullptr, bool reference = false);
    // A block instance of copies of the parts, moved by the transform (unless they are placed already,
    // as a saved document holds them); null without parts or when a part is invalid.
    CRhinoInstanceObject* AddInstanceObject(const ON_SimpleArray<const ON_Geometry*>& parts, const ON_Xform& xform,
                                            const ON_3dmObjectAttributes* attributes = nullptr, bool placed = false);

    // Replacement: a new object of the geometry's kind with the old one's attributes; null, and
    // nothing changes, when the reference is not a live object of this document or the geometry is
    // invalid.
    CRhinoObject* ReplaceObject(const CRhinoObjRef& objref, const ON_3dPoint& point);
    CRhinoObject* ReplaceObject(const CRhinoObjRef& objref, const ON_Curve& curve);
    CRhinoObject* ReplaceObject(const CRhinoObjRef& objref, const ON_Surface& surface);
    CRhinoObject* ReplaceObject(const CRhinoObjRef& objref, const ON_Mesh& mesh);
    CRhinoObject* ReplaceObject(const CRhinoObjRef& objref, const ON_TextDot& dot);
    CRhinoObject* ReplaceObject(const CRhinoObjRef& objref, const ON_Brep& brep);
    // False for an object that is not live here, or locked unless modes are ignored.
    bool DeleteObject(const CRhinoObjRef& objref, bool quiet = false, bool ignore_modes = false);
    // Visibility edits are attribute edits; false when nothing would change.
    bool HideObject(const CRhinoObjRef& objref, bool ignore_layer_mode = false);
    bool ShowObject(const CRhinoObjRef& objref, bool ignore_layer_mode = false);
    // The UUID cannot change (a different one is refused); the layer must exist.
    bool ModifyObjectAttributes(const CRhinoObjRef& objref, const ON_3dmObjectAttributes& attributes,
                                bool quiet = false);
    // A live object with the id; null for unknown and deleted ones.
    CRhinoObject* LookupObject(const ON_UUID& id) const;
    // The object of a serial that the table holds, deleted ones included; null once it is purged
    // (and for block parts, which live outside the table).
    CRhinoObject* LookupObjectByRuntimeSerialNumber(unsigned int serial) const;
    int UnselectAll(bool ignore_persistent = false);  // the number deselected

    // Makes every live object's brep form and render meshes (at the present mesh parameters)
    // current, on the UI thread, so that workers may then read them; a worker that finds one missing
    // prints and aborts.
    void MakeObjectCachesCurrent();

    // Undo records (see the top of this file)
    unsigned int BeginUndoRecord(const wchar_t* description);
    // The same record under the name the later SDK calls give it; the description is its name.
    unsigned int BeginUndoRecordEx(const wchar_t* description) { return BeginUndoRecord(description); }
    // The description of the record Undo (Redo) would take back next; empty when there is none or a
    // record is open. The host's own, for its dumps and checks.
    std::wstring UndoRecordDescription() const;
    std::wstring RedoRecordDescription() const;
    bool EndUndoRecord(unsigned int record_serial = 0);  // 0 ends the open one
    bool IsUndoRecordOpen() const { return m_open_record != nullptr; }
    bool CanUndo() const { return !m_undo.empty() && !m_open_record; }
    bool CanRedo() const { return !m_redo.empty() && !m_open_record; }
    bool Undo();
    bool Redo();

    // Redraws: Redraw draws at once through the host's hook; DeferredRedraw may come from any thread
    // and is taken at the host's next idle step, as is Regen.
    void Redraw();
    void DeferredRedraw() { m_deferred_redraw.store(true); }
    void Regen() {
        m_regen = true;
        m_deferred_redraw.store(true);
    }
    // What "an operation of the active document with true" is here: a regenerate, then a deferred
    // redraw, both taken at the host's next idle step. The flag changes nothing.
    void Refresh(bool) { Regen(); }
    // Host side: true once per request.
    bool TakeDeferredRedraw() {
        m_regen = false;
        return m_deferred_redraw.exchange(false);
    }
    int RedrawCount() const { return m_redraw_count; }

    // Tables and properties
    CRhinoDocProperties& Properties() { return m_properties; }
    const CRhinoDocProperties& Properties() const { return m_properties; }
    CRhinoLayerTable m_layer_table;
    CRhinoMaterialTable m_material_table;
    CRhinoTextureMappingTable m_texture_mapping_table;
    // The application's views in their order; page views are not modelled. The count appended.
    int GetViewList(ON_SimpleArray<CRhinoView*>& views, bool standard_views = true, bool page_views = false) const;

    // Host side, UI thread: every object the document holds, live or not, in table order. The slots
    // are listed again after the table changes, at the first call.
    int ObjectSlotCount() const { return static_cast<int>(m_objects.size()); }
    CRhinoObject* ObjectSlot(int i) const;

    // Host side: the hash of the id table, for the host's own sets of ids (every byte counts, as ids
    // may be typed by hand).
    struct UuidHash {
        size_t operator()(const ON_UUID& id) const;
    };

private:
    friend class CRhinoLayerTable;
    friend class CRhinoObjectIterator;
    struct UndoStep;
    struct UndoRecord;
    // The objects that hold an id, deleted ones included, and the live one among them.
    struct IdHolders {
        int held = 0;
        CRhinoObject* live = nullptr;
    };
    using ObjectList = std::list<std::unique_ptr<CRhinoObject>>;
    template <class Kind>
    Kind* AddObject(std::unique_ptr<ON_Geometry> geometry, const ON_3dmObjectAttributes* attributes, bool reference);
    // The attributes a new object gets: false when the layer is missing, no id can be made, or the id
    // is held already.
    bool AdmitAttributes(const ON_3dmObjectAttributes* attributes, CRhinoObjectAttributes& admitted) const;
    // Takes a new object into the table as an undoable add and tells the watchers.
    CRhinoObject* InsertNew(std::unique_ptr<CRhinoObject> object);
    CRhinoObject* Replace(const CRhinoObjRef& objref, std::unique_ptr<CRhinoObject> fresh);
    bool SetAttributes(CRhinoObject& object, const CRhinoObjectAttributes& attributes);
    bool IsLive(const CRhinoObject* object) const;
    // The table's own bookkeeping: every change of an object's presence or deleted flag goes here.
    void Hold(ObjectList::iterator position, std::unique_ptr<CRhinoObject> object);
    void Release(CRhinoObject& object);
    void SetDeleted(CRhinoObject& object, bool deleted);
    CRhinoObject* LiveHolder(const ON_UUID& id) const;
    // Where a walk goes on after the object of a serial: the slot after it, or for a purged object
    // the first slot that followed it and is still held.
    ObjectList::const_iterator WalkAfter(unsigned int serial) const;
    void Record(const UndoStep& step);
    void RecordLayer(int index, const ON_Layer& before, const ON_Layer& after);
    void Revert(const UndoStep& step, bool undo);
    void PurgeRedoBranch();
    void CheckThread(const char* what) const;

    unsigned int m_doc_serial;
    unsigned int m_next_serial = 1;
    unsigned int m_next_record_serial = 1;
    ObjectList m_objects;  // table order
    std::unordered_map<unsigned int, ObjectList::iterator> m_by_serial;
    std::unordered_map<ON_UUID, IdHolders, UuidHash> m_by_id;
    std::unordered_map<unsigned int, unsigned int> m_purged_next;  // serial -> the serial after it, 0 the end
    mutable std::vector<CRhinoObject*> m_slots;
    mutable bool m_slots_stale = false;
    std::vector<std::unique_ptr<UndoRecord>> m_undo;
    std::vector<std::unique_ptr<UndoRecord>> m_redo;
    std::unique_ptr<UndoRecord> m_open_record;
    const class CRhinoCommand* m_open_record_command = nullptr;
    CRhinoDocProperties m_properties;
    std::atomic<bool> m_deferred_redraw{false};
    bool m_regen = false;
    int m_redraw_count = 0;
    std::string m_file_name;
};
