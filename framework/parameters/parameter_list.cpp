// KAM_ParameterList: lookup, iteration, dispatch, copying, cloning, invalidation and the stream form.
#include "framework/parameters/parameter_list.h"

#include <algorithm>
#include <climits>
#include <cstdint>

#include "core/trace.h"
#include "framework/parameters/parameter_ui.h"
#include "framework/parameters/value_parameter.h"

namespace {

constexpr const char* kEndFlag = "ParameterEndFlag";
constexpr int kEndType = -1;

// Depth of the list reads in progress on this thread: a stream cannot make the reader recurse without bound.
thread_local int t_readNesting = 0;

struct NestingGuard {
    NestingGuard() { ++t_readNesting; }
    ~NestingGuard() { --t_readNesting; }
};

KAM_ValueParameter* FindValue(const KAM_ParameterList& list, const KAM_String& key) {
    return KAM_KindCast<KAM_ValueParameter>(list.FindChild(key, true));
}

}  // namespace

KAM_ParameterList::KAM_ParameterList(const KAM_EventSubscriber_ptr& father, const KAM_String& key, int persist)
    : KAM_ParameterBase(ParTypeList, father, key, persist) {}

KAM_ParameterList::~KAM_ParameterList() { KAM_ParameterList::Invalidate(); }

void KAM_ParameterList::DispatchModified() {
    if (!m_modified) return;
    for (int i = 0; i < m_children.GetCount(); ++i) {
        // A handler may edit the list: the child is held for its dispatch.
        KAM_ParameterBase_ptr child = m_children[i];
        if (child && child->IsModified()) child->DispatchModified();
    }
    SendModifyEvent();
    m_modified = false;
}

void KAM_ParameterList::CopyData(KAM_ParameterBase& other, bool notify) {
    const KAM_ParameterList* source = other.AsList();
    if (!source) return;
    for (int i = 0; i < m_children.GetCount(); ++i) {
        KAM_ParameterBase_ptr child = m_children[i];
        KAM_ParameterBase* found = source->FindChild(child ? child->GetKey() : KAM_String(), true);
        if (child && found) child->CopyData(*found, notify);
    }
}

void KAM_ParameterList::SyncData(KAM_ParameterBase& other) {
    const KAM_ParameterList* source = other.AsList();
    if (!source) return;
    for (int i = 0; i < m_children.GetCount(); ++i) {
        KAM_ParameterBase_ptr child = m_children[i];
        if (!child) continue;
        if (KAM_ParameterBase* found = source->FindChild(child->GetKey(), true)) child->SyncData(*found);
    }
}

int KAM_ParameterList::Write(KAM_BinaryWriter& writer) const {
    const int header = KAM_ParameterBase::Write(writer);
    if (header <= 0) return kHeaderFailed;
    int64_t total = header;
    for (const KAM_ParameterBase_ptr& child : m_children) {
        if (!child || !child->IsPersistent()) continue;
        const int n = child->Write(writer);
        if (n <= 0) return kChildFailed;
        total += n;
    }
    const int endType = writer.WriteInt(kEndType);
    const int endText = endType > 0 ? writer.WriteString(kEndFlag, 16) : -1;
    if (endText <= 0) return kEndRecordFailed;
    total += endType + endText;
    return total > INT_MAX ? kChildFailed : static_cast<int>(total);
}

int KAM_ParameterList::Read(KAM_BinaryReader& reader) {
    if (t_readNesting >= kMaxReadNesting) return kReadFailed;
    NestingGuard nesting;
    int total = 0;
    KAM_String key;
    for (;;) {
        // Records carry no length: an unknown key is passed over by taking the next bytes as a record.
        int type = 0;
        if (reader.ReadInt(type) < 4) return kReadFailed;
        const int keyBytes = reader.ReadString(key);
        if (keyBytes <= 0) return kReadFailed;
        if (total > INT_MAX - 4 - keyBytes) return kReadFailed;
        total += 4 + keyBytes;
        if (type == kEndType) return total;
        if (key == GetKey()) continue;
        KAM_ParameterBase_ptr child;
        if (!FindParameter(key, child, false)) continue;
        const int n = child->Read(reader);
        if (n <= 0 || total > INT_MAX - n) return kReadFailed;
        total += n;
    }
}

KAM_ParameterBase_ptr KAM_ParameterList::Clone() {
    KAM_ParameterList_ptr copy = KAM_ParameterList_ptr::Adopt(new KAM_ParameterList(m_father, GetKey(), 0));
    copy->CopyFrom(KAM_ParameterBase_ptr(this));
    copy->m_locked = true;
    return KAM_ParameterBase_ptr(copy);
}

KAM_ParameterBase_ptr KAM_ParameterList::CreateUIParameter(const KAM_EventSubscriber_ptr& father) {
    return KAM_ParameterBase_ptr::Adopt(new KAM_ParameterListUI(father, KAM_ParameterList_ptr(this)));
}

void KAM_ParameterList::CopyFrom(KAM_ParameterBase_ptr other) {
    if (m_locked) return;
    ReleaseChildren();
    if (const KAM_ParameterList* source = other ? other->AsList() : nullptr) {
        for (const KAM_ParameterBase_ptr& child : source->m_children) {
            if (!child) continue;
            KAM_ParameterBase_ptr copy = child->Clone();
            if (copy) AppendChild(copy);
        }
        m_locked = true;
        SetKey(source->GetKey());
    }
}

void KAM_ParameterList::ReleaseChildren() {
    m_children.Clear();
    m_index.Drop();
}

void KAM_ParameterList::AppendChild(const KAM_ParameterBase_ptr& child) {
    const int at = m_children.GetCount();
    if (at == m_children.GetCapacity() && at < KAM_ObjectArray<KAM_ParameterBase_ptr>::kMaxCount)
        m_children.Reserve(
            static_cast<int>(std::min<int64_t>(int64_t{at} * 2, KAM_ObjectArray<KAM_ParameterBase_ptr>::kMaxCount)));
    m_children.Append(child);
    if (m_children.GetCount() == at) return;  // full
    if (m_children.GetCount() < kIndexedCount) return;
    if (m_index.IsCurrent()) {
        m_index.Add(child.Get(), at);
        return;
    }
    // The list just grew long enough, or a key changed since the index was built.
    m_index.Reset();
    for (int i = 0; i < m_children.GetCount(); ++i) m_index.Add(m_children[i].Get(), i);
}

void KAM_ParameterList::Invalidate() {
    // The children go first, so that their subscribers hear of it before the list's own.
    for (int i = 0; i < m_children.GetCount(); ++i) {
        KAM_ParameterBase_ptr child = m_children[i];
        if (child) child->Invalidate();
    }
    m_subIterator.Reset();
    m_children.FreeAll();
    m_index.Drop();
    PublishInvalidate();
    ReleaseFather();
    m_locked = false;
}

void KAM_ParameterList::Dump(int level, int bits) const {
    if (!TraceIsActive()) return;
    DumpOwnLines(level, bits);
    TraceText("", true);
    if (bits & kDumpChildren)
        for (const KAM_ParameterBase_ptr& child : m_children)
            if (child) child->Dump(level + 1, bits);
}

void KAM_ParameterList::ResetModifiedFlags() {
    if (!m_modified) return;
    for (const KAM_ParameterBase_ptr& child : m_children)
        if (child) child->ResetModifiedFlags();
    m_modified = false;
}

KAM_ParameterBase* KAM_ParameterList::FindChild(const KAM_String& key, bool recursive) const {
    if (!m_index.IsCurrent()) return ScanChildren(key, recursive);
    const int direct = m_index.Find(key);
    // A child list before the direct match is searched first: its whole subtree comes earlier in the walk.
    if (recursive)
        for (int at : m_index.GetListPositions()) {
            if (direct != -1 && at >= direct) break;
            if (KAM_ParameterBase* found = m_children[at]->AsList()->FindChild(key, true)) return found;
        }
    return direct != -1 ? m_children[direct].Get() : nullptr;
}

namespace {

// The scan compares every child's key, and most differ in length: that inline test spares the call.
bool SameKey(const KAM_String& a, const KAM_String& b) { return a.GetLength() == b.GetLength() && a == b; }

}  // namespace

KAM_ParameterBase* KAM_ParameterList::ScanChildren(const KAM_String& key, bool recursive) const {
    for (const KAM_ParameterBase_ptr& child : m_children) {
        KAM_ParameterBase* p = child.Get();
        if (!p) continue;
        if (SameKey(p->GetKey(), key)) return p;
        if (recursive && p->GetTypeCode() == ParTypeList) {
            if (const KAM_ParameterList* list = p->AsList())
                if (KAM_ParameterBase* found = list->FindChild(key, true)) return found;
        }
    }
    return nullptr;
}

bool KAM_ParameterList::FindParameter(const KAM_String& key, KAM_ParameterBase_ptr& out, bool recursive) const {
    out.Reset();
    out = KAM_ParameterBase_ptr(FindChild(key, recursive));
    return !out.IsEmpty();
}

bool KAM_ParameterList::FindParameter(const char* key, KAM_ParameterBase_ptr& out, bool recursive) const {
    return FindParameter(KAM_String(key), out, recursive);
}

bool KAM_ParameterList::AddParameter(const KAM_ParameterBase_ptr& parameter) {
    if (!parameter) return false;
    if (FindChild(parameter->GetKey(), false)) return false;
    AppendChild(parameter);
    return true;
}

namespace {

// The child as a list to descend into during a recursive iteration, its iteration state reset.
KAM_ParameterList_ptr EnterList(const KAM_ParameterBase_ptr& child) {
    KAM_ParameterList_ptr list;
    if (child && child->GetTypeCode() == ParTypeList && child->AsList()) list = KAM_ParameterList_ptr(child);
    return list;
}

}  // namespace

bool KAM_ParameterList::GetFirst(KAM_ParameterBase_ptr& out, bool recursive) {
    m_recursive = recursive;
    out.Reset();
    m_iterationIndex = 0;
    m_subIterator.Reset();
    if (m_children.IsEmpty()) return false;
    out = m_children[0];
    m_iterationIndex = 1;
    if (recursive) {
        m_subIterator = EnterList(out);
        if (m_subIterator) {
            m_subIterator->m_iterationIndex = 0;
            m_subIterator->m_recursive = true;
            m_subIterator->m_subIterator.Reset();
        }
    }
    return !out.IsEmpty();
}

bool KAM_ParameterList::GetNext(KAM_ParameterBase_ptr& out) {
    out.Reset();
    if (m_recursive && m_subIterator) {
        if (m_subIterator->GetNext(out)) return true;
        m_subIterator.Reset();
    }
    if (m_iterationIndex >= m_children.GetCount()) return false;
    out = m_children[m_iterationIndex++];
    if (m_recursive) {
        m_subIterator = EnterList(out);
        if (m_subIterator) {
            m_subIterator->m_iterationIndex = 0;
            m_subIterator->m_recursive = true;
            m_subIterator->m_subIterator.Reset();
        }
    }
    return true;
}

void KAM_ParameterList::CopyValuesByKey(KAM_ParameterList& other, bool dispatch) {
    for (int i = 0; i < other.m_children.GetCount(); ++i) {
        KAM_ParameterBase_ptr child = other.m_children[i];
        if (!child) continue;
        if (child->GetTypeCode() == ParTypeList) {
            if (KAM_ParameterList* list = child->AsList()) CopyValuesByKey(*list, false);
            continue;
        }
        KAM_ParameterBase* found = FindChild(child->GetKey(), true);
        if (found && found->GetStorageType() == child->GetStorageType()) found->CopyData(*child, false);
    }
    if (dispatch) DispatchModified();
}

bool KAM_ParameterList::GetBoolValue(const KAM_String& key) const {
    const KAM_ValueParameter* p = FindValue(*this, key);
    return p ? p->GetBoolValue() : false;
}

int KAM_ParameterList::GetIntValue(const KAM_String& key) const {
    const KAM_ValueParameter* p = FindValue(*this, key);
    return p ? p->GetIntValue() : 0;
}

double KAM_ParameterList::GetDoubleValue(const KAM_String& key) const {
    const KAM_ValueParameter* p = FindValue(*this, key);
    return p ? p->GetDoubleValue() : 0.0;
}

void KAM_ParameterList::SetBoolValue(const KAM_String& key, bool value, bool notify) {
    if (KAM_ValueParameter* p = FindValue(*this, key)) {
        KAM_ValueParameter_ptr held(p);
        p->SetBoolValue(value, notify);
    }
}

void KAM_ParameterList::SetIntValue(const KAM_String& key, int value) {
    if (KAM_ValueParameter* p = FindValue(*this, key)) {
        KAM_ValueParameter_ptr held(p);
        p->SetIntValue(value, true);
    }
}

void KAM_ParameterList::SetDoubleValue(const KAM_String& key, double value, bool notify) {
    if (KAM_ValueParameter* p = FindValue(*this, key)) {
        KAM_ValueParameter_ptr held(p);
        p->SetDoubleValue(value, notify);
    }
}
