// KAM_ObjListParameter: listing features, following host edits (replace, delete, restore) and the record.
#include "framework/parameters/obj_list_parameter.h"

#include <climits>
#include <cstdint>
#include <cstring>

#include "core/trace.h"
#include "document/model/id_pair.h"
#include "framework/parameters/selection_parameter.h"

namespace {

int g_modificationStamp = 0;

bool IsNil(const UUID& uuid) { return uuid == UUID{}; }

KAM_FeatureObj_ptr AsFeature(const KAM_BaseUnknown_ptr& object) { return KAM_FeatureObj_ptr(object); }

bool SameInfo(const KAM_FeatureModificationInfo& a, const KAM_FeatureModificationInfo& b) {
    return a.m_type == b.m_type && a.oldObject == b.oldObject && a.newObject == b.newObject;
}

}  // namespace

bool KAM_RemovedReference::operator==(const KAM_RemovedReference& other) const {
    if (m_serialNumber == other.m_serialNumber) return m_componentIndex == other.m_componentIndex;
    return !IsNil(m_uuid) && m_uuid == other.m_uuid && m_componentIndex == other.m_componentIndex;
}

int KAM_ObjListParameter::NextModificationStamp() { return ++g_modificationStamp; }

KAM_ObjListParameter::KAM_ObjListParameter(const KAM_EventSubscriber_ptr& father, const KAM_String& key, int persist)
    : KAM_ParameterBase(ParTypeObjectList, father, key, persist) {}

KAM_ObjListParameter::~KAM_ObjListParameter() = default;

KAM_FeatureObj_ptr KAM_ObjListParameter::GetObject(int index) const {
    if (index < 0 || index >= m_features.GetCount()) return KAM_FeatureObj_ptr();
    return m_features[index];
}

int KAM_ObjListParameter::GetModificationStamp(int index) const {
    return index >= 0 && index < m_stamps.GetCount() ? m_stamps[index] : 0;
}

void KAM_ObjListParameter::Append(const KAM_FeatureObj_ptr& feature, int stamp) {
    m_features.Append(feature);
    m_stamps.Append(stamp);
}

void KAM_ObjListParameter::RemoveAt(int index) {
    m_features.RemoveAt(index);
    m_stamps.Remove(index);
}

bool KAM_ObjListParameter::SameContent(const KAM_ObjListParameter& other) const {
    return IsEqual(m_features, other.m_features) && m_stamps == other.m_stamps;
}

void KAM_ObjListParameter::TakeFeatures(const KAM_ObjListParameter& other) {
    if (&other == this) return;
    m_features = other.m_features;
    m_stamps = other.m_stamps;
}

// Node operations

void KAM_ObjListParameter::CopyData(KAM_ParameterBase& other, bool notify) {
    KAM_ObjListParameter* source = KAM_KindCast<KAM_ObjListParameter>(&other);
    if (!source || source->GetTypeCode() != m_storageType) return;
    m_modified = false;
    AssignFrom(*source, notify);
}

void KAM_ObjListParameter::SyncData(KAM_ParameterBase& other) {
    KAM_ObjListParameter* source = KAM_KindCast<KAM_ObjListParameter>(&other);
    if (!source || source->GetStorageType() != m_storageType || SameContent(*source)) return;
    TakeFeatures(*source);
    MarkFatherChainModified();
}

KAM_ParameterBase_ptr KAM_ObjListParameter::Clone() {
    KAM_ObjListParameter_ptr copy = KAM_ObjListParameter_ptr::Adopt(new KAM_ObjListParameter(m_father, GetKey(), 0));
    copy->CopyData(*this, false);
    return KAM_ParameterBase_ptr(copy);
}

KAM_ParameterBase_ptr KAM_ObjListParameter::CreateUIParameter(const KAM_EventSubscriber_ptr& father) {
    return KAM_ParameterBase_ptr(
        KAM_SelectionParameter_ptr::Adopt(new KAM_SelectionParameter(father, KAM_ObjListParameter_ptr(this))));
}

void KAM_ObjListParameter::CopyFrom(KAM_ParameterBase_ptr other) {
    if (other && KAM_KindCast<KAM_ObjListParameter>(other.Get())) CopyData(*other, false);
}

void KAM_ObjListParameter::Invalidate() {
    m_features.Clear();
    m_stamps.SetCount(0);
    m_removed.Clear();
    KAM_ParameterBase::Invalidate();
}

void KAM_ObjListParameter::Dump(int level, int bits) const {
    if (!TraceIsActive()) return;
    DumpOwnLines(level, bits);
    TraceText("", true);
}

void KAM_ObjListParameter::Clear(bool notify) {
    if (m_features.IsEmpty()) return;
    m_features.Clear();
    m_stamps.SetCount(0);
    SetModified(notify);
}

// Stream record

int KAM_ObjListParameter::Write(KAM_BinaryWriter& writer) const {
    const int header = KAM_ParameterBase::Write(writer);
    if (header <= 0) return kHeaderFailed;
    if (writer.WriteInt(m_features.GetCount()) <= 0) return kUuidFailed;
    int64_t total = int64_t{header} + 4;
    for (const KAM_FeatureObj_ptr& feature : m_features) {
        const KAM_IdPair ids = feature ? feature->GetIds() : KAM_IdPair{};
        if (WriteUuid(ids, writer) != kEntryBytes) return kUuidFailed;
        total += kEntryBytes;
    }
    return total > INT_MAX ? kUuidFailed : static_cast<int>(total);
}

int KAM_ObjListParameter::Read(KAM_BinaryReader& reader) {
    int count = 0;
    if (reader.ReadInt(count) < 4 || count < 0) return kCountFailed;
    const int64_t left = reader.RemainingBytes();
    if (left != KAM_BinaryReader::kRemainingUnknown && int64_t{count} * kEntryBytes > left) return kCountFailed;
    int64_t total = 4;
    for (int i = 0; i < count; ++i) {
        KAM_IdPair ids;
        if (ReadUuid(ids, reader) != kEntryBytes) return kUuidFailed;
        total += kEntryBytes;
        if (total > INT_MAX) return kUuidFailed;
        // The document model keeps no current document to look the pair up in yet (GetCurrentDocument
        // is always empty), so every pair is dropped.
    }
    return static_cast<int>(total);
}

// Edits

void KAM_ObjListParameter::SetObject(const KAM_FeatureObj_ptr& feature, bool notify) {
    KAM_FeatureList one(1);
    one.Append(feature);
    if (IsEqual(m_features, one) && m_stamps[0] == 0) return;
    m_features.Clear();
    m_stamps.SetCount(0);
    Append(feature, 0);
    SetModified(notify);
}

bool KAM_ObjListParameter::AddObject(const KAM_FeatureObj_ptr& feature, bool notify) {
    if (!feature || FindFeatureIndex(m_features, feature) >= 0) return false;
    Append(feature, 0);
    SetModified(notify);
    return true;
}

bool KAM_ObjListParameter::AddObjects(const KAM_FeatureList& features) {
    bool added = false;
    for (const KAM_FeatureObj_ptr& feature : features) {
        if (!feature || FindFeatureIndex(m_features, feature) >= 0) continue;
        Append(feature, 0);
        SetModified(false);
        added = true;
    }
    return added;
}

bool KAM_ObjListParameter::RemoveObject(int index) {
    if (index < 0 || index >= m_features.GetCount()) return false;
    const KAM_FeatureObj_ptr feature = m_features[index];
    Remember(feature, m_stamps[index]);
    RemoveAt(index);
    SetModified(false);
    return true;
}

void KAM_ObjListParameter::AssignFrom(const KAM_ObjListParameter& other, bool notify) {
    bool changed = false;
    if (!SameContent(other)) {
        TakeFeatures(other);
        changed = true;
    }
    bool sameRemoved = m_removed.GetCount() == other.m_removed.GetCount();
    for (int i = 0; sameRemoved && i < m_removed.GetCount(); ++i) sameRemoved = m_removed[i] == other.m_removed[i];
    if (!sameRemoved && &other != this) {
        m_removed = other.m_removed;
        changed = true;
    }
    if (changed) SetModified(notify);
}

// Following host edits

bool KAM_ObjListParameter::ApplyModificationInfos(int runId, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                                                  KAM_ObjectArray<KAM_FeatureModificationInfo>& applied,
                                                  bool applyVisibility) {
    bool result = false;
    for (const KAM_FeatureModificationInfo& info : infos) {
        const KAM_FeatureObj_ptr oldFeature = AsFeature(info.oldObject);
        const KAM_FeatureObj_ptr newFeature = AsFeature(info.newObject);
        bool changed = false;
        switch (info.m_type) {
            case kModificationReplaced: changed = ReplaceModified(oldFeature, newFeature); break;
            case kModificationDeleted: changed = RemoveDeleted(oldFeature); break;
            case kModificationHidden:
                if (applyVisibility) changed = RemoveDeleted(oldFeature);
                break;
            case kModificationShown:
                if (!applyVisibility) break;
                [[fallthrough]];
            case kModificationAdded:
            case kModificationUndeleted:
                if (IsRemembered(newFeature, false)) changed = Restore(newFeature);
                break;
            default: break;
        }
        if (!changed) continue;
        bool known = false;
        for (const KAM_FeatureModificationInfo& a : applied) known = known || SameInfo(a, info);
        if (!known) applied.Append(info);
        // The run id travels in the info's first int (-1 from outside any run).
        if (runId == -1 || runId != info.m_reservedInt) result = true;
    }
    return result;
}

bool KAM_ObjListParameter::ReplaceModified(const KAM_FeatureObj_ptr& oldFeature, const KAM_FeatureObj_ptr& newFeature) {
    if (!oldFeature || !newFeature) return false;
    const unsigned int a = oldFeature->GetSerialNumber();
    const unsigned int b = newFeature->GetSerialNumber();
    bool any = false;
    for (int i = 0; i < m_features.GetCount();) {
        const KAM_FeatureObj_ptr f = m_features[i];
        if (!f || f->GetSerialNumber() != a) {
            ++i;
            continue;
        }
        any = true;
        bool removed = false;
        // The document model's re-target makes no new feature: on success the new feature takes the
        // place when it is of the listed one's class, else the listed feature leaves the list.
        if (newFeature->UpdateReferenceFrom(*f)) {
            if (std::strcmp(f->GetClassName(), newFeature->GetClassName()) == 0) {
                m_features[i] = newFeature;
            } else {
                RemoveAt(i);
                removed = true;
            }
        }
        if (!removed && a == b && m_features[i] && m_features[i]->IsSameFeature(*f))
            m_stamps[i] = NextModificationStamp();
        SetModified(false);
        if (!removed) ++i;
    }
    return any;
}

bool KAM_ObjListParameter::RemoveDeleted(const KAM_FeatureObj_ptr& oldFeature) {
    if (!oldFeature) return false;
    bool removed = false;
    for (int i = m_features.GetCount() - 1; i >= 0; --i) {
        const KAM_FeatureObj_ptr f = m_features[i];
        if (!f || f->GetSerialNumber() != oldFeature->GetSerialNumber()) continue;
        if (f->IsInstancePart() && !f->IsSameHostObject(*oldFeature)) continue;
        if (IsNil(f->GetIds().m_uuid)) f->SetIds(oldFeature->GetIds());
        Remember(f, m_stamps[i]);
        RemoveAt(i);
        removed = true;
    }
    if (removed) SetModified(false);
    return removed;
}

bool KAM_ObjListParameter::Remember(const KAM_FeatureObj_ptr& feature, int stamp) {
    if (!feature || IsRemembered(feature, true)) return false;
    KAM_RemovedReference entry;
    entry.m_feature = feature;
    entry.m_serialNumber = feature->GetSerialNumber();
    entry.m_componentIndex = feature->GetComponentIndexValue();
    entry.m_uuid = feature->GetIds().m_uuid;
    entry.m_secondUuid = feature->GetIds().m_secondUuid;
    entry.m_stamp = stamp;
    m_removed.Append(entry);
    SetModified(false);
    return true;
}

bool KAM_ObjListParameter::IsRemembered(const KAM_FeatureObj_ptr& feature, bool exact) const {
    if (!feature) return false;
    const unsigned int serial = feature->GetSerialNumber();
    const UUID& uuid = feature->GetIds().m_uuid;
    for (const KAM_RemovedReference& entry : m_removed) {
        const bool match = entry.m_serialNumber == serial || (!IsNil(uuid) && uuid == entry.m_uuid);
        if (!match) continue;
        if (!exact) return true;
        if (entry.m_feature && entry.m_feature->IsSameHostObject(*feature)) return true;
    }
    return false;
}

bool KAM_ObjListParameter::Restore(const KAM_FeatureObj_ptr& newFeature) {
    if (!newFeature) return false;
    const unsigned int a = newFeature->GetSerialNumber();
    const int c = newFeature->GetComponentIndexValue();
    const UUID u = newFeature->GetIds().m_uuid;
    bool restored = false;
    for (int i = m_removed.GetCount() - 1; i >= 0; --i) {
        if (i >= m_removed.GetCount()) continue;
        const KAM_RemovedReference entry = m_removed[i];
        if (c != -1 && entry.m_componentIndex != c) continue;
        KAM_FeatureObj_ptr back;
        if (entry.m_serialNumber == a && entry.m_stamp == 0 && entry.m_feature) {
            back = entry.m_feature;
            back->ResolveInstancePart();
        } else if (entry.m_serialNumber == a || (!IsNil(u) && u == entry.m_uuid)) {
            // A component needs a feature re-targeted onto the new object, which the document model's
            // re-target cannot make: the entry is dropped without one.
            if (entry.m_componentIndex < 0) back = newFeature;
        } else {
            continue;
        }
        if (back && FindFeatureIndex(m_features, back) < 0) {
            Append(back, 0);
            SetModified(false);
        }
        m_removed.RemoveAt(i);
        restored = true;
    }
    if (restored) SetModified(false);
    return restored;
}
