// The host event watcher: undo records become feature-modification batches.
#include "document/events/rh_event_watcher.h"

#include <cctype>
#include <cwchar>

#include "document/events/model_event_watcher.h"
#include "document/wrappers/rhino_doc_iterator.h"
#include "document/wrappers/wrapper_factories.h"
#include "platform/opennurbs/on_layer.h"
#include "platform/opennurbs/on_uuid.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_object.h"
#include "platform/rhino/rhino_tables.h"

namespace {

constexpr int kModified = 1;
constexpr int kDeleted = 2;
constexpr int kAdded = 3;
constexpr int kUndeleted = 4;
constexpr int kShown = 5;
constexpr int kHidden = 6;

// Kinds of the host's own undo and redo as the model events number them.
constexpr int kGlobalUndo = 1;
constexpr int kGlobalRedo = 3;

KAM_Rhino_Object_ptr WrapperOf(CRhinoObject& object) {
    return CreateRhinoObjectWrapper(&object, nullptr, nullptr, 0, nullptr, false);
}

KAM_BaseUnknown_ptr AsUnknown(const KAM_SmartPointerBase& p) {
    KAM_BaseUnknown_ptr u;
    u = p;
    return u;
}

// The host serial of an entry's object when it is a host wrapper.
bool HostSerial(const KAM_BaseUnknown_ptr& object, unsigned int& serial) {
    const auto* w = KAM_KindCast<KAM_Rhino_Object>(object);
    if (!w) return false;
    serial = w->GetSerialNumber();
    return true;
}

bool MentionsSerial(const KAM_BaseUnknown_ptr& object, unsigned int serial) {
    unsigned int s = 0;
    return HostSerial(object, s) && s == serial;
}

// The parts of a block instance held by a host wrapper; empty for anything else.
KAM_FeatureList PartsOf(const KAM_BaseUnknown_ptr& object) {
    KAM_FeatureList parts(10);
    if (const auto* w = KAM_KindCast<KAM_Rhino_Object>(object))
        if (CRhinoObject* host = w->GetHostObject()) ExpandInstanceObject(host, parts, nullptr);
    return parts;
}

// Upper-cased as the C library does it, byte by byte; wider characters stay.
std::wstring Upper(const wchar_t* text) {
    std::wstring out(text ? text : L"");
    for (wchar_t& c : out)
        if (c >= 0 && c <= 0xFF) c = static_cast<wchar_t>(std::toupper(static_cast<int>(c)));
    return out;
}

// Folder and base name (the text after the last slash, else the last backslash, without its
// extension); both empty without a separator.
void SplitPath(const std::wstring& path, std::wstring& folder, std::wstring& base) {
    size_t cut = path.rfind(L'/');
    if (cut == std::wstring::npos) cut = path.rfind(L'\\');
    if (cut == std::wstring::npos) {
        folder.clear();
        base.clear();
        return;
    }
    folder = path.substr(0, cut);
    base = path.substr(cut + 1);
    const size_t dot = base.rfind(L'.');
    if (dot != std::wstring::npos) base.erase(dot);
}

}  // namespace

bool KAM_RhEventWatcher::HasListeners() const { return m_source && m_source->HasSubscribers(); }

bool KAM_RhEventWatcher::Records(const CRhinoObject& object) const {
    return !m_ignore && !m_opening && HasListeners() &&
           static_cast<unsigned int>(object.ObjectType()) != kIgnoredObjectType;
}

void KAM_RhEventWatcher::Add(const KAM_BaseUnknown_ptr& oldObject, const KAM_BaseUnknown_ptr& newObject, int type) {
    if (!m_batch) return;
    KAM_ObjectArray<KAM_FeatureModificationInfo>& entries = m_batch->GetModifications();
    for (int i = 0; i < entries.GetCount(); ++i)
        if (entries[i].m_type == type && entries[i].oldObject == oldObject && entries[i].newObject == newObject) return;
    KAM_FeatureModificationInfo entry;
    entry.oldObject = oldObject;
    entry.newObject = newObject;
    entry.m_type = type;
    entries.Append(entry);
}

int KAM_RhEventWatcher::PendingWithOld(unsigned int serial) const {
    for (int i = 0; i < m_pending.GetCount(); ++i)
        if (m_pending[i].m_oldSerialNumber == serial) return i;
    return -1;
}

int KAM_RhEventWatcher::PendingWithNew(unsigned int serial) const {
    for (int i = 0; i < m_pending.GetCount(); ++i)
        if (m_pending[i].m_newSerialNumber == serial) return i;
    return -1;
}

void KAM_RhEventWatcher::OnCloseDocument(CRhinoDoc&) {
    // The objects of the outside batch go with the document.
    m_outside.Reset();
    m_toldReplacements.clear();
    if (!HasListeners()) return;
    KAM_CloseDocumentEvent event;
    m_source->PublishCloseDocument(event);
}

void KAM_RhEventWatcher::OnBeginOpenDocument(CRhinoDoc& doc, const wchar_t*, bool merge, bool) {
    if (merge) return;
    m_opening = true;
    OnCloseDocument(doc);
}

void KAM_RhEventWatcher::OnEndOpenDocument(CRhinoDoc&, const wchar_t*, bool, bool) { m_opening = false; }

bool KAM_RhEventWatcher::IsAutomaticSave(const wchar_t* automaticSaveFile, const wchar_t* savedFile) {
    std::wstring autoFolder, autoBase, savedFolder, savedBase;
    SplitPath(Upper(automaticSaveFile), autoFolder, autoBase);
    SplitPath(Upper(savedFile), savedFolder, savedBase);
    // An empty base name is held by every text: it would make every save automatic.
    if (autoBase.empty() || savedBase.empty()) return false;
    return autoFolder == savedFolder && savedBase.find(autoBase) != std::wstring::npos;
}

void KAM_RhEventWatcher::OnBeginSaveDocument(CRhinoDoc&, const wchar_t* filename, bool) {
    if (!HasListeners()) return;
    if (IsAutomaticSave(RhinoApp().AppSettings().FileSettings().m_autosave_file, filename)) return;
    KAM_SaveDocumentEvent event;
    m_source->PublishSaveDocument(event);
}

void KAM_RhEventWatcher::OnAddOrUnDelete(CRhinoObject& object, int type) {
    if (!Records(object)) return;
    const int p = PendingWithNew(object.RuntimeSerialNumber());
    if (p >= 0) {
        const KAM_PendingReplacement replacement = m_pending[p];
        registerFeatureModification(replacement, object);
        return;
    }
    if (!m_batch) {
        if (type != kUndeleted || ToldByReplacement(object.RuntimeSerialNumber(), false)) return;
        const KAM_Rhino_Object_ptr w = WrapperOf(object);
        if (w) AddOutside(KAM_BaseUnknown_ptr(), AsUnknown(w), type);
        return;
    }
    const KAM_Rhino_Object_ptr w = WrapperOf(object);
    if (w) Add(KAM_BaseUnknown_ptr(), AsUnknown(w), type);
}

void KAM_RhEventWatcher::OnAddObject(CRhinoDoc&, CRhinoObject& object) { OnAddOrUnDelete(object, kAdded); }
void KAM_RhEventWatcher::OnUnDeleteObject(CRhinoDoc&, CRhinoObject& object) { OnAddOrUnDelete(object, kUndeleted); }

void KAM_RhEventWatcher::OnDeleteObject(CRhinoDoc&, CRhinoObject& object) {
    if (!Records(object)) return;
    if (PendingWithOld(object.RuntimeSerialNumber()) >= 0) return;  // the replacement reports it
    if (!m_batch) {
        if (ToldByReplacement(object.RuntimeSerialNumber(), true)) return;
        const KAM_Rhino_Object_ptr w = WrapperOf(object);
        if (w) AddOutside(AsUnknown(w), KAM_BaseUnknown_ptr(), kDeleted);
        return;
    }
    const KAM_Rhino_Object_ptr w = WrapperOf(object);
    if (w) Add(AsUnknown(w), KAM_BaseUnknown_ptr(), kDeleted);
}

void KAM_RhEventWatcher::AddOutside(const KAM_BaseUnknown_ptr& oldObject, const KAM_BaseUnknown_ptr& newObject,
                                    int type) {
    if (!m_outside) m_outside = KAM_FeatureModifyEvent_ptr::Adopt(new KAM_FeatureModifyEvent);
    // Add writes the open batch, and none is open here.
    m_batch = m_outside;
    Add(oldObject, newObject, type);
    m_batch.Reset();
}

bool KAM_RhEventWatcher::ToldByReplacement(unsigned int serial, bool old) const {
    for (const auto& told : m_toldReplacements)
        if ((old ? told.first : told.second) == serial) return true;
    return false;
}

void KAM_RhEventWatcher::publishOutsideEvent() {
    m_toldReplacements.clear();
    if (!m_outside || m_batch) return;
    m_batch = m_outside;
    m_outside.Reset();
    publishModificationEvent();
}

void KAM_RhEventWatcher::OnReplaceObject(CRhinoDoc&, CRhinoObject& oldObject, CRhinoObject& newObject) {
    if (!Records(oldObject) || !Records(newObject)) return;
    if (PendingWithOld(oldObject.RuntimeSerialNumber()) >= 0) return;
    if (m_batch) {
        AddPendingReplacement(oldObject, newObject);
        return;
    }
    // A replacement outside any undo record is published at once; the host's deletion of the old
    // object and undeletion of the new one that follow are then told.
    m_toldReplacements.emplace_back(oldObject.RuntimeSerialNumber(), newObject.RuntimeSerialNumber());
    m_batch = KAM_FeatureModifyEvent_ptr::Adopt(new KAM_FeatureModifyEvent);
    const KAM_Rhino_Object_ptr oldWrapper = WrapperOf(oldObject);
    if (!oldWrapper) return;  // the batch stays open until the next record
    const KAM_Rhino_Object_ptr newWrapper = WrapperOf(newObject);
    Add(AsUnknown(oldWrapper), AsUnknown(newWrapper), newWrapper ? kModified : kDeleted);
    publishModificationEvent();
}

void KAM_RhEventWatcher::AddPendingReplacement(CRhinoObject& oldObject, CRhinoObject& newObject) {
    KAM_PendingReplacement entry;
    entry.m_oldSerialNumber = oldObject.RuntimeSerialNumber();
    entry.m_newSerialNumber = newObject.RuntimeSerialNumber();
    entry.m_oldWrapper = WrapperOf(oldObject);
    entry.m_newWrapper = WrapperOf(newObject);
    m_pending.Append(entry);
}

void KAM_RhEventWatcher::registerFeatureModification(const KAM_PendingReplacement& replacement,
                                                     CRhinoObject& newObject) {
    if (!m_batch || !replacement.m_oldWrapper) return;
    const KAM_Rhino_Object_ptr w = WrapperOf(newObject);
    if (w) Add(AsUnknown(replacement.m_oldWrapper), AsUnknown(w), kModified);
}

void KAM_RhEventWatcher::OnPurgeObject(CRhinoDoc&, CRhinoObject& object) {
    if (!m_batch) return;
    const unsigned int n = object.RuntimeSerialNumber();
    KAM_ObjectArray<KAM_FeatureModificationInfo>& entries = m_batch->GetModifications();
    const KAM_ObjectArray<KAM_FeatureModificationInfo> copy = entries;
    for (int i = copy.GetCount() - 1; i >= 0; --i) {
        const KAM_FeatureModificationInfo& e = copy[i];
        const bool oldMatches = MentionsSerial(e.oldObject, n), newMatches = MentionsSerial(e.newObject, n);
        if (!oldMatches && !newMatches) continue;
        if (e.m_type != kModified || (oldMatches && newMatches)) {
            entries.RemoveAt(i);
            continue;
        }
        KAM_FeatureModificationInfo rewritten = e;
        if (oldMatches) {
            rewritten.oldObject.Reset();
            rewritten.m_type = kAdded;
        } else {
            rewritten.newObject.Reset();
            rewritten.m_type = kDeleted;
        }
        entries[i] = rewritten;
    }
}

void KAM_RhEventWatcher::OnModifyObjectAttributes(CRhinoDoc&, CRhinoObject& object, const CRhinoObjectAttributes& old) {
    if (!m_batch) return;
    const bool visible = object.Attributes().IsVisible();
    if (visible == old.IsVisible()) return;
    const KAM_Rhino_Object_ptr w = WrapperOf(object);
    if (!w) return;
    KAM_ObjectArray<KAM_FeatureModificationInfo>& entries = m_batch->GetModifications();
    // Showing and hiding inside one batch cancel out.
    for (int i = 0; i < entries.GetCount(); ++i) {
        const KAM_FeatureModificationInfo& e = entries[i];
        const KAM_BaseUnknown_ptr& side = visible ? e.oldObject : e.newObject;
        const auto* other = KAM_KindCast<KAM_FeatureObj>(side);
        if (e.m_type == (visible ? kHidden : kShown) && other && w->IsSameHostObject(*other)) {
            entries.RemoveAt(i);
            return;
        }
    }
    Add(AsUnknown(w), AsUnknown(w), visible ? kShown : kHidden);
}

void KAM_RhEventWatcher::LayerTableEvent(layer_event, const CRhinoLayerTable& table, int layerIndex,
                                         const ON_Layer* old) {
    if (!m_batch || !old || layerIndex < 0 || layerIndex >= table.LayerCount()) return;
    const bool visible = table[layerIndex].IsVisible();
    if (visible == old->IsVisible()) return;
    KAM_RhinoDocIterator it;
    it.SetLayerFilter(layerIndex);
    it.SetVisibleFilter(visible);
    for (KAM_FeatureObj_ptr f = it.First(); f; f = it.Next()) {
        const KAM_BaseUnknown_ptr w = AsUnknown(f);
        Add(w, w, visible ? kShown : kHidden);
    }
}

void KAM_RhEventWatcher::UndoEvent(undo_event code, unsigned int, const CRhinoCommand* command) {
    if (!HasListeners()) return;
    switch (code) {
        case begin_recording:
            publishOutsideEvent();
            initModificationEvent(command);
            break;
        case end_recording: publishModificationEvent(); break;
        case end_undo: {
            publishOutsideEvent();
            KAM_GlobalUndoRedoEvent event(kGlobalUndo);
            m_source->PublishGlobalUndoRedo(event);
            break;
        }
        case end_redo: {
            publishOutsideEvent();
            KAM_GlobalUndoRedoEvent event(kGlobalRedo);
            m_source->PublishGlobalUndoRedo(event);
            break;
        }
        default: break;
    }
}

void KAM_RhEventWatcher::initModificationEvent(const CRhinoCommand* command) {
    ON_UUID ignored;
    m_ignore = command && ON_UuidFromString(kIgnoredCommandId, ignored) && command->CommandUUID() == ignored;
    if (m_batch)
        m_batch->GetModifications().Empty();
    else
        m_batch = KAM_FeatureModifyEvent_ptr::Adopt(new KAM_FeatureModifyEvent);
}

void KAM_RhEventWatcher::publishModificationEvent() {
    if (!m_batch) return;
    KAM_ObjectArray<KAM_FeatureModificationInfo>& entries = m_batch->GetModifications();
    if (entries.GetCount() > 0) {
        KAM_ObjectArray<KAM_FeatureModificationInfo> copy = entries;
        if (CompactModifications(copy)) entries = copy;
        // Block instances stand for their parts.
        for (int i = entries.GetCount() - 1; i >= 0; --i) {
            const KAM_FeatureModificationInfo e = entries[i];
            if (e.m_type == kModified) {
                const KAM_FeatureList oldParts = PartsOf(e.oldObject);
                const KAM_FeatureList newParts = PartsOf(e.newObject);
                if (oldParts.GetCount() == 0 || newParts.GetCount() != oldParts.GetCount()) continue;
                entries.RemoveAt(i);
                for (int k = 0; k < oldParts.GetCount(); ++k)
                    Add(AsUnknown(oldParts[k]), AsUnknown(newParts[k]), kModified);
            } else if (e.m_type == kDeleted) {
                const KAM_FeatureList oldParts = PartsOf(e.oldObject);
                if (oldParts.GetCount() == 0) continue;
                entries.RemoveAt(i);
                for (int k = 0; k < oldParts.GetCount(); ++k)
                    Add(AsUnknown(oldParts[k]), KAM_BaseUnknown_ptr(), kDeleted);
            } else if (e.m_type == kAdded || e.m_type == kUndeleted) {
                const KAM_FeatureList newParts = PartsOf(e.newObject);
                if (newParts.GetCount() == 0) continue;
                entries.RemoveAt(i);
                for (int k = 0; k < newParts.GetCount(); ++k)
                    Add(KAM_BaseUnknown_ptr(), AsUnknown(newParts[k]), kAdded);
            }
        }
        // The source may be listened to by a handler that opens the next record: the batch is
        // closed before it is heard.
        const KAM_FeatureModifyEvent_ptr batch = m_batch;
        m_batch.Reset();
        m_pending.Empty();
        if (m_source) m_source->PublishFeatureModify(*batch);
        return;
    }
    m_batch.Reset();
    m_pending.Empty();
}

bool KAM_RhEventWatcher::CompactModifications(KAM_ObjectArray<KAM_FeatureModificationInfo>& entries) {
    bool removed = false;
    for (int i = 0; i < entries.GetCount();) {
        const KAM_FeatureModificationInfo& e = entries[i];
        unsigned int serial = 0;
        int partner = -1;
        if (e.m_type == kDeleted && HostSerial(e.oldObject, serial)) {
            for (int j = i + 1; j < entries.GetCount() && partner < 0; ++j) {
                const int t = entries[j].m_type;
                if ((t == kModified || t == kAdded || t == kUndeleted) && MentionsSerial(entries[j].newObject, serial))
                    partner = j;
            }
        } else if ((e.m_type == kAdded || e.m_type == kUndeleted) && HostSerial(e.newObject, serial)) {
            for (int j = i + 1; j < entries.GetCount() && partner < 0; ++j)
                if (entries[j].m_type == kDeleted && MentionsSerial(entries[j].oldObject, serial)) partner = j;
        }
        if (partner < 0) {
            ++i;
            continue;
        }
        entries.RemoveAt(partner);
        entries.RemoveAt(i);
        removed = true;
        // Starting again from the first entry would find nothing before i: a removal only takes
        // partners away. The scan goes on at i, with the same result.
    }
    return removed;
}
