// KAM_ParameterBase: identity, change marking and notification, the record header and the dump.
#include "framework/parameters/parameter_base.h"

#include <atomic>
#include <cinttypes>
#include <cstdio>

#include "core/trace.h"

namespace {

// Process-wide: every parameter constructed takes the next id; ids are never reused.
int g_nextParameterId = 0;
// Process-wide: bumped by every key change, which is rare (a list copied from one of another key).
std::atomic<uint64_t> g_keyGeneration{1};

}  // namespace

int StorageTypeOf(int typeCode) {
    switch (typeCode) {
        case ParTypeAngleValue: return ParTypeDoubleValue;
        case ParTypePoint:
        case ParTypeVector:
        case ParTypePlane:
        case ParTypePointList:
        case ParTypeVectorList:
        case ParTypePlaneList: return ParTypeDoubleListValue;
        default: return typeCode;
    }
}

KAM_ParameterBase::KAM_ParameterBase(int typeCode, const KAM_EventSubscriber_ptr& father, const KAM_String& key,
                                     int persist)
    : m_typeCode(typeCode), m_storageType(typeCode), m_id(g_nextParameterId++), m_persist(persist), m_key(key) {
    SetFather(father);
}

KAM_ParameterBase::~KAM_ParameterBase() = default;

void KAM_ParameterBase::SetFather(const KAM_EventSubscriber_ptr& father) {
    m_father = father;
    m_fatherParameter = KAM_KindCast<KAM_ParameterBase>(m_father.Get());
}

uint64_t KAM_ParameterBase::GetKeyGeneration() { return g_keyGeneration.load(std::memory_order_relaxed); }

void KAM_ParameterBase::SetKey(const KAM_String& key) {
    if (key == m_key) return;
    m_key = key;
    g_keyGeneration.fetch_add(1, std::memory_order_relaxed);
}

void KAM_ParameterBase::ReleaseFather() {
    m_fatherParameter = nullptr;
    m_father.Reset();
}

void KAM_ParameterBase::DispatchModified() {
    if (!m_modified) return;
    // A subscriber may end the run that owns this parameter (Cancel while a pick is open).
    const KAM_BaseUnknown_ptr keep(RefCount() > 0 ? this : nullptr);
    SendModifyEvent();
    m_modified = false;
}

int KAM_ParameterBase::Write(KAM_BinaryWriter& writer) const {
    if (writer.WriteInt(m_storageType) <= 0) return kHeaderFailed;
    const int keyBytes = writer.WriteString(m_key);
    if (keyBytes <= 0) return kHeaderFailed;
    return 4 + keyBytes;
}

int KAM_ParameterBase::Read(KAM_BinaryReader&) { return 0; }

KAM_ParameterBase_ptr KAM_ParameterBase::CreateUIParameter(const KAM_EventSubscriber_ptr&) {
    return KAM_ParameterBase_ptr();
}

void KAM_ParameterBase::Invalidate() {
    PublishInvalidate();
    ReleaseFather();
}

void KAM_ParameterBase::SetModified(bool notify) {
    m_modified = true;
    if (m_fatherParameter) m_fatherParameter->ChildModified(*this);
    if (notify) DispatchModified();
}

void KAM_ParameterBase::ChildModified(KAM_ParameterBase&) { SetModified(false); }

void KAM_ParameterBase::SendModifyEvent() {
    // Nobody to tell: the event (and the copy of the key it carries) is not built.
    if (!HasSubscribers()) return;
    KAM_ParameterChangeEvent event(m_key);
    Publish(event);
}

void KAM_ParameterBase::ResetModifiedFlags() { m_modified = false; }

bool KAM_ParameterBase::IsSame(const KAM_ParameterBase& other) const {
    if (m_id != other.m_id || m_storageType != other.m_storageType || m_typeCode != other.m_typeCode ||
        m_key != other.m_key)
        return false;
    if (!m_father) return true;
    return other.m_father && m_father->IsSame(other.m_father.Get());
}

bool KAM_ParameterBase::IsDifferent(const KAM_ParameterBase& other) const {
    if (m_id != other.m_id || m_storageType != other.m_storageType || m_typeCode != other.m_typeCode ||
        m_key != other.m_key)
        return true;
    return m_father && other.m_father && !m_father->IsSame(other.m_father.Get());
}

void KAM_ParameterBase::MarkFatherChainModified() {
    for (KAM_ParameterBase* p = this; p; p = p->m_fatherParameter) p->m_modified = true;
}

KAM_String KAM_ParameterBase::GetTypeName(int code) {
    switch (code) {
        case ParTypeIntValue: return "ParTypeIntValue";
        case ParTypeBoolValue: return "ParTypeBoolValue";
        case ParTypeDoubleValue: return "ParTypeDoubleValue";
        case ParTypeAngleValue: return "ParTypeAngleValue";
        case ParTypewStringValue: return "ParTypewStringValue";
        case ParTypeIntListValue: return "ParTypeIntListValue";
        case ParTypeDoubleListValue: return "ParTypeDoubleListValue";
        case ParTypeStringListValue: return "ParTypeStringListValue";
        case ParTypeWstringListValue: return "ParTypeWstringListValue";
        case ParTypePoint: return "ParTypePoint";
        case ParTypeVector: return "ParTypeVector";
        case ParTypePlane: return "ParTypePlane";
        case ParTypeNurbsCurve: return "ParTypeNurbsCurve";
        case ParTypeNurbsSurface: return "ParTypeNurbsSurface";
        case ParTypeList: return "ParTypeList";
        case ParTypeObject: return "ParTypeObject";
        case ParTypeObjectList: return "ParTypeObjectList";
        case ParTypeParameterArray: return "ParTypeParameterArray";
        case ParTypeLongValue: return "ParTypeLongValue";
        case ParTypePointList: return "ParTypePointList";
        case ParTypeVectorList: return "ParTypeVectorList";
        case ParTypePlaneList: return "ParTypePlaneList";
        default: return KAM_String(code);
    }
}

KAM_String KAM_ParameterBase::DumpIndent(int level) {
    KAM_String indent(" ");
    for (int i = 0; i < level; ++i) indent += "   ";
    return indent;
}

namespace {

KAM_String AddressText(const void* address) {
    char text[32];
    std::snprintf(text, sizeof text, "0x%016" PRIxPTR, reinterpret_cast<uintptr_t>(address));
    return KAM_String(text);
}

}  // namespace

void KAM_ParameterBase::DumpOwnLines(int level, int bits) const {
    const KAM_String indent = DumpIndent(level);
    if (bits & kDumpIdentity) {
        KAM_String line = indent + "Key = " + m_key + "  Id = " + KAM_String(m_id) + "  Ptr = " + AddressText(this) +
                          "  " + GetClassName();
        TraceText(line.c_str(), false);
    }
    if (bits & kDumpTypes) {
        KAM_String line = indent + "  Type = " + GetTypeName(m_storageType);
        if (m_typeCode != m_storageType) line += KAM_String("  ExtType = ") + GetTypeName(m_typeCode);
        TraceText(line.c_str(), false);
    }
    if (bits & kDumpModified) {
        KAM_String line = indent + "  ModifiedFlag = " + (m_modified ? "true" : "false");
        TraceText(line.c_str(), false);
    }
    if (bits & kDumpFather) {
        TraceText("", true);
        if (m_fatherParameter) {
            TraceText((DumpIndent(level + 1) + "  Father = ").c_str(), false);
            constexpr int kFatherBits = 1 | 2 | 4 | 16 | 32;  // 55
            m_fatherParameter->Dump(level + 1, kFatherBits);
        } else {
            TraceText((DumpIndent(level + 1) + "  Father = " + " Ptr = " + AddressText(nullptr)).c_str(), false);
        }
    }
}

void KAM_ParameterBase::Dump(int level, int bits) const {
    if (!TraceIsActive()) return;
    DumpOwnLines(level, bits);
    TraceText("", true);
}
