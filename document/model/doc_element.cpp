// KAM_DocElement (body, properties, marks), KAM_FeatureObj and the feature-list functions.
#include "document/model/doc_element.h"

#include <climits>
#include <cstring>

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/trace.h"
#include "core/uuid_text.h"

namespace {

void TraceElement(const char* heading, const KAM_DocElement& element) {
    if (!TraceIsActive()) return;
    TraceText(heading, false);
    TraceText(element.GetClassName(), false);
    char text[37];
    (void)UuidToText(element.GetIds().m_uuid, text);  // an unprintable id traces as an empty text
    TraceText("UUID = ", false);
    TraceText(text, true);
}

// Exact byte comparison; an empty name equals only an empty name.
bool SameName(const KAM_String& a, const KAM_String& b) {
    return a.GetLength() == b.GetLength() && std::memcmp(a.c_str(), b.c_str(), a.GetLength()) == 0;
}

}  // namespace

int KAM_DocElement::Write(KAM_BinaryWriter& writer) const {
    int64_t total = 0;
    int n = WriteUuid(m_ids, writer);
    if (n < 0) return kIdsOrPropertiesFailed;
    total += n;
    if (m_trace) TraceElement("\nWrite ", *this);
    if (m_properties) {
        if (writer.WriteBool(true) < 0) return kIdsOrPropertiesFailed;
        if ((n = m_properties->WriteElement(writer)) <= 0) return kIdsOrPropertiesFailed;
        total += 1 + int64_t{n};
    } else {
        if (writer.WriteBool(false) < 0) return kIdsOrPropertiesFailed;
        total += 1;
    }
    return total <= INT_MAX ? static_cast<int>(total) : kIdsOrPropertiesFailed;
}

int KAM_DocElement::Read(KAM_BinaryReader& reader) {
    int64_t total = 0;
    int n = ReadUuid(m_ids, reader);
    if (n < 0) return kIdsOrPropertiesFailed;
    total += n;
    bool present = false;
    if (reader.ReadBool(present) < 0) return kIdsOrPropertiesFailed;
    total += 1;
    if (m_trace) TraceElement("\nRead ", *this);
    if (present) {
        KAM_Serializable_ptr read;
        n = reader.ReadElement(read);
        if (n <= 0) return kPropertiesUnreadable;
        KAM_DocElemProperties_ptr properties(read);
        m_properties = properties;
        if (!properties) return kPropertiesOfWrongClass;
        total += n;
    }
    if (m_trace && TraceIsActive()) TraceText(m_properties ? " has Properties " : " no Properties ", true);
    m_state = kStateToAdd;
    return total <= INT_MAX ? static_cast<int>(total) : kPropertiesUnreadable;
}

void KAM_DocElement::Clear() {
    m_owner.Reset();
    m_properties.Reset();
}

bool KAM_DocElement::HasSameId(const KAM_DocElement& other) const { return m_ids.HasSameFirst(other.m_ids); }

bool KAM_DocElement::HasDifferentId(const KAM_DocElement& other) const { return !HasSameId(other); }

KAM_DocElement_ptr KAM_DocElement::GetLinkedElement() const { return KAM_DocElement_ptr(); }

KAM_ObjectRenderData_ptr KAM_DocElement::GetRenderData(int kind, int index) const {
    const auto* geometric = KAM_KindCast<KAM_DocGeoElemProperties>(m_properties);
    if (!geometric) return KAM_ObjectRenderData_ptr();
    const KAM_ObjectRenderData_ptr data = geometric->GetRenderData();
    if (!data || kind != kMaskEdge) return KAM_ObjectRenderData_ptr();
    if (data->IsKindOf(KAM_CurveRenderData::KindName())) return data;
    if (const auto* surface = KAM_KindCast<KAM_SurfaceRenderData>(data))
        return KAM_ObjectRenderData_ptr(surface->GetCurveRenderData(index));
    return KAM_ObjectRenderData_ptr();
}

int KAM_DocElement::GetLinkedElementCount(int) const { return 0; }

bool KAM_DocElement::GetRenderDataKind(int& kind, int& index) const {
    kind = 0;
    index = -1;
    return false;
}

bool KAM_DocElement::HasRenderDataKind() const { return false; }

bool KAM_DocElement::IsContainerElement() const {
    // No container kind exists: an owner never passes the container test.
    return m_owner && m_owner->IsKindOf("KAM_DocContainer") && m_owner->GetIds().m_uuid == m_ids.m_uuid;
}

void KAM_DocElement::SetName(const KAM_WString& name) {
    EnsureProperties();
    if (!m_properties) return;
    if (m_properties->m_name == name && m_properties->m_name.GetLength() == name.GetLength()) return;
    m_properties->m_name = name;
    m_properties->m_modifiedFlags |= KAM_DocElemProperties::kNameModified;
}

bool KAM_DocElement::IsVisible(bool combine) const {
    if (!m_properties) return false;
    const bool visible = m_properties->m_visible;
    if (combine && visible && m_owner) return m_owner->IsVisible(true);
    return visible;
}

void KAM_DocElement::SetVisible(bool visible) {
    EnsureProperties();
    if (!m_properties || m_properties->m_visible == visible) return;
    m_properties->m_visible = visible;
    m_properties->m_modifiedFlags |= KAM_DocElemProperties::kVisibilityModified;
}

void KAM_DocElement::ResetPropertiesStatus() {
    EnsureProperties();
    if (m_properties) m_properties->m_status = 0;
}

bool KAM_DocElement::SetPropertiesFrom(const KAM_IdPair& key) {
    if (!m_properties) return false;
    const int index = m_properties->FindPropertySet(key);
    if (index < 0) return false;
    const KAM_DocElemPropertySet& set = m_properties->m_propertySets[index];
    bool changed = false;
    if (set.m_visible != m_properties->m_visible) {
        m_properties->m_visible = set.m_visible;
        m_properties->m_modifiedFlags |= KAM_DocElemProperties::kVisibilityModified;
        changed = true;
    }
    if (!set.m_materialId.HasSameFirst(m_properties->m_materialId)) {
        m_properties->m_materialId = set.m_materialId;
        m_properties->m_modifiedFlags |= KAM_DocElemProperties::kMaterialModified;
        changed = true;
    }
    return changed;
}

void KAM_DocElement::GetPropertiesTo(const KAM_IdPair& key) {
    if (!m_properties) return;
    int index = m_properties->FindPropertySet(key);
    if (index < 0) {
        KAM_DocElemPropertySet set;
        set.m_key = key;
        m_properties->m_propertySets.Append(set);
        index = m_properties->m_propertySets.GetCount() - 1;
    }
    KAM_DocElemPropertySet& set = m_properties->m_propertySets[index];
    set.m_visible = m_properties->m_visible;
    set.m_materialId = m_properties->m_materialId;
}

void KAM_DocElement::GetSelfPointer(KAM_Serializable_ptr& out) { out = KAM_Serializable_ptr(this); }

bool KAM_DocElement::ArePropertiesModified() const { return m_properties && m_properties->m_modifiedFlags != 0; }

void KAM_DocElement::SetProperties(const KAM_DocElemProperties_ptr& properties) { m_properties = properties; }

void KAM_DocElement::EnsureProperties() {
    if (!m_properties) m_properties = KAM_DocElemProperties_ptr::Adopt(new KAM_DocElemProperties);
}

void KAM_DocElement::SetIds(const KAM_IdPair& ids) { m_ids = ids; }

void KAM_DocElement::MarkCommitted(bool clearModified) {
    m_state = kStateCommitted;
    if (clearModified && m_properties) m_properties->m_modifiedFlags = 0;
}

void KAM_DocElement::UpdateVisibility() {}

bool KAM_DocElement::CopyGeometryFrom(KAM_DocElement&) { return true; }

bool KAM_DocElement::UpdateFrom(KAM_DocElement* other, bool force, bool withProperties) {
    if (!other) return false;
    bool result = true;
    if (withProperties && (force || other->ArePropertiesModified())) result = CopyPropertiesFrom(other, force);
    if (!result) return false;
    if (force || other->m_state == kStateContentChanged) result = CopyContentFrom(*other);
    if (result) m_state = other->m_state;
    return result;
}

bool KAM_DocElement::CopyContentFrom(KAM_DocElement&) { return true; }

bool KAM_DocElement::CopyPropertiesFrom(KAM_DocElement* other, bool force) {
    if (!other || other->m_kindMask != m_kindMask) return false;
    if (force || other->ArePropertiesModified()) {
        if (!m_properties) {
            EnsureProperties();
            if (!m_properties) return true;
        }
        if (other->m_properties) (void)m_properties->CopyFrom(*other->m_properties, force);  // always true
    }
    return true;
}

bool KAM_DocElement::AddMark(int flags, int key, const KAM_String& name, int group, int step) {
    bool exists = false;
    for (const KAM_DocElementMark& mark : m_marks) {
        if (mark.m_key != key || !SameName(mark.m_name, name)) continue;
        if (!mark.IsPersistent() || ((group == 0 || mark.m_group == group) && (step <= 0 || mark.m_step == step))) {
            exists = true;
            break;
        }
    }
    if (exists) {
        for (KAM_DocElementMark& mark : m_marks)
            if (mark.m_key == key && SameName(mark.m_name, name) && mark.m_group == group && mark.m_step == step) {
                mark.m_flags = flags;
                break;
            }
        return false;
    }
    KAM_DocElementMark mark;
    mark.m_flags = flags;
    mark.m_key = key;
    mark.m_name = name;
    mark.m_group = group;
    mark.m_step = step;
    m_marks.Append(mark);
    return true;
}

template <class Match>
bool KAM_DocElement::RemoveMarksWhere(Match match) {
    bool removed = false;
    for (int i = m_marks.GetCount() - 1; i >= 0; --i)
        if (match(m_marks[i])) {
            m_marks.RemoveAt(i);
            removed = true;
        }
    return removed;
}

bool KAM_DocElement::RemoveMarkByName(int key, const KAM_String& name, bool all) {
    return RemoveMarksWhere([&](const KAM_DocElementMark& m) {
        return m.m_key == key && SameName(m.m_name, name) && (all || !m.IsPersistent());
    });
}

bool KAM_DocElement::RemoveMark(int key, bool all) {
    return RemoveMarksWhere([&](const KAM_DocElementMark& m) { return m.m_key == key && (all || !m.IsPersistent()); });
}

void KAM_DocElement::ClearMarks(bool all) {
    (void)RemoveMarksWhere([&](const KAM_DocElementMark& m) { return all || !m.IsPersistent(); });  // nothing to report
}

bool KAM_DocElement::RemoveGroupMarksByName(int key, const KAM_String& name, int group, int step) {
    return RemoveMarksWhere([&](const KAM_DocElementMark& m) {
        return m.m_key == key && SameName(m.m_name, name) && (group == 0 || m.m_group == group) &&
               (step <= 0 || m.m_step == step);
    });
}

bool KAM_DocElement::RemoveGroupMarks(int key, int group, int step) {
    return RemoveMarksWhere([&](const KAM_DocElementMark& m) {
        return m.m_key == key && (group == 0 || m.m_group == group) && (step <= 0 || m.m_step == step);
    });
}

void KAM_DocElement::ClearPersistentMarks() {
    (void)RemoveMarksWhere([](const KAM_DocElementMark& m) { return m.IsPersistent(); });  // nothing to report
}

void KAM_FeatureObj::CollectKernelGeometries(KAM_Geometry3dList& list) const {
    list.Clear();
    KAM_Geometry3d_ptr geometry = GetKernelGeometry();
    if (geometry) list.Append(geometry);
}

bool KAM_FeatureObj::GetOwnerBrep(KAM_FeatureObj_ptr&) const { return false; }

bool KAM_FeatureObj::RebuildEdges(KAM_FeatureObj_ptr&, double) { return false; }

KAM_FeatureList NewFeatureList(int capacity) { return KAM_FeatureList(capacity); }

KAM_FeatureList CopyFeatureList(const KAM_FeatureList& list) { return KAM_FeatureList(list); }

void AppendFeature(KAM_FeatureList& list, const KAM_FeatureObj_ptr& feature) { list.Append(feature); }

int FindFeatureIndex(const KAM_FeatureList& list, const KAM_FeatureObj_ptr& feature) {
    for (int i = 0; i < list.GetCount(); ++i) {
        const KAM_FeatureObj_ptr& entry = list[i];
        if (!feature) {
            if (!entry) return i;
        } else if (entry && entry->IsSameFeature(*feature)) {
            return i;
        }
    }
    return -1;
}

bool IsEqual(const KAM_FeatureList& a, const KAM_FeatureList& b) {
    if (a.GetCount() != b.GetCount()) return false;
    for (int i = 0; i < a.GetCount(); ++i) {
        const KAM_FeatureObj_ptr &x = a[i], &y = b[i];
        if (x.IsEmpty() != y.IsEmpty()) return false;
        if (x && !x->IsSameFeature(*y)) return false;
    }
    return true;
}
