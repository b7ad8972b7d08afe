// KAM_RhEventWatcher: host document notifications as model events, with the feature-modification batches.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "core/event_classes.h"
#include "core/object_array.h"
#include "document/wrappers/rhino_object.h"
#include "platform/rhino/rhino_event_watcher.h"

class KAM_RhModelEventHandler;

// A replacement seen during the open batch: the host reports the deletion of the old object and the
// addition of the new one next, which complete it.
struct KAM_PendingReplacement {
    unsigned int m_oldSerialNumber = 0;
    unsigned int m_newSerialNumber = 0;
    KAM_Rhino_Object_ptr m_oldWrapper;
    KAM_Rhino_Object_ptr m_newWrapper;
};

// The program's one host event watcher. Everything one host command changes inside its undo record
// is collected, cleaned up and published as one KAM_FeatureModifyEvent when the record ends; closes,
// saves (not the automatic ones) and the host's undo and redo are published as they come. Deletions
// and undeletions outside any record (the host's undo and redo make them) are collected apart and
// published when the undo or redo ends, so that an object an undo brings back reaches whoever
// remembered it. It acts only while somebody listens to its source.
class KAM_RhEventWatcher : public CRhinoEventWatcher {
public:
    // The host command whose records are never collected.
    static constexpr const char* kIgnoredCommandId = "25d13182-c283-46cc-ab49-6ad1ab1aad9f";
    // Host objects of this type are never recorded.
    static constexpr unsigned int kIgnoredObjectType = 0x20000000u;

    explicit KAM_RhEventWatcher(KAM_RhModelEventHandler* source) : m_source(source) {}

    void OnCloseDocument(CRhinoDoc& doc) override;
    void OnBeginOpenDocument(CRhinoDoc& doc, const wchar_t* filename, bool merge, bool reference) override;
    void OnEndOpenDocument(CRhinoDoc& doc, const wchar_t* filename, bool merge, bool reference) override;
    void OnBeginSaveDocument(CRhinoDoc& doc, const wchar_t* filename, bool exportSelected) override;
    void OnAddObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnUnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnDeleteObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnReplaceObject(CRhinoDoc& doc, CRhinoObject& oldObject, CRhinoObject& newObject) override;
    void OnPurgeObject(CRhinoDoc& doc, CRhinoObject& object) override;
    void OnModifyObjectAttributes(CRhinoDoc& doc, CRhinoObject& object, const CRhinoObjectAttributes& old) override;
    void LayerTableEvent(layer_event event, const CRhinoLayerTable& table, int layerIndex,
                         const ON_Layer* old) override;
    void UndoEvent(undo_event code, unsigned int recordSerial, const CRhinoCommand* command) override;

    // Opens a batch (or empties the open one) and decides whether it is ignored.
    void initModificationEvent(const CRhinoCommand* command);
    // Compacts, expands block instances and publishes the open batch when it holds entries, then
    // closes it.
    void publishModificationEvent();
    void registerFeatureModification(const KAM_PendingReplacement& replacement, CRhinoObject& newObject);
    void AddPendingReplacement(CRhinoObject& oldObject, CRhinoObject& newObject);
    // Removes pairs that cancel (a deletion and a later addition of the same object, or the other
    // way round), each entry with the first later partner, from the first entry on. True when
    // anything went.
    static bool CompactModifications(KAM_ObjectArray<KAM_FeatureModificationInfo>& entries);

    // Whether a save of the file is the host's automatic save (same folder, saved base name holding
    // the automatic-save base name, case ignored). Empty base names never match.
    static bool IsAutomaticSave(const wchar_t* automaticSaveFile, const wchar_t* savedFile);

    // Queries, for tests
    bool HasBatch() const { return bool(m_batch); }
    bool HasOutsideBatch() const { return bool(m_outside); }
    int PendingReplacementCount() const { return m_pending.GetCount(); }

private:
    bool HasListeners() const;
    // The guards of additions, deletions and replacements.
    bool Records(const CRhinoObject& object) const;
    // Appends the entry unless one with the same type and the same objects is there.
    void Add(const KAM_BaseUnknown_ptr& oldObject, const KAM_BaseUnknown_ptr& newObject, int type);
    int PendingWithOld(unsigned int serial) const;
    int PendingWithNew(unsigned int serial) const;
    void OnAddOrUnDelete(CRhinoObject& object, int type);
    // A deletion or undeletion outside any record, into the outside batch.
    void AddOutside(const KAM_BaseUnknown_ptr& oldObject, const KAM_BaseUnknown_ptr& newObject, int type);
    // Whether a replacement published at once already told of this deletion (old) or undeletion (new).
    bool ToldByReplacement(unsigned int serial, bool old) const;
    // Publishes the outside batch when it holds entries; forgets the replacements told.
    void publishOutsideEvent();

    KAM_RhModelEventHandler* m_source = nullptr;
    KAM_FeatureModifyEvent_ptr m_batch;
    KAM_ObjectArray<KAM_PendingReplacement> m_pending{10};
    KAM_FeatureModifyEvent_ptr m_outside;
    std::vector<std::pair<unsigned int, unsigned int>> m_toldReplacements;  // old and new serial
    bool m_opening = false;
    bool m_ignore = false;
};
