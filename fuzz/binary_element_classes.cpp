// The kernel-free fuzz classes' binary forms and their registration.
#include "fuzz/binary_element_classes.h"

int KAM_FuzzLeaf::Write(KAM_BinaryWriter& w) const {
    if (!EnsureRegistered()) return kNotRegistered;
    int total = 0, n;
    if ((n = w.WriteBool(m_flag)) < 0) return -2;
    total += n;
    if ((n = w.WriteInt(m_int)) < 0) return -3;
    total += n;
    if ((n = w.WriteUInt(m_uint)) < 0) return -4;
    total += n;
    if ((n = w.WriteLong(m_long)) < 0) return -5;
    total += n;
    if ((n = w.WriteFloat(m_float)) < 0) return -6;
    total += n;
    if ((n = w.WriteDouble(m_double)) < 0) return -7;
    total += n;
    if ((n = w.WritePoint3d(m_point)) < 0) return -8;
    total += n;
    if ((n = w.WriteFloat4(m_float4)) < 0) return -9;
    total += n;
    if ((n = w.WriteUuid(m_uuid)) < 0) return -10;
    total += n;
    if ((n = w.WriteString(m_text)) < 0) return -11;
    total += n;
    if ((n = w.WriteWString(m_wideText)) < 0) return -12;
    total += n;
    if ((n = w.WriteIntArray(m_ints)) < 0) return -13;
    total += n;
    if ((n = w.WriteDoubleArray(m_doubles)) < 0) return -14;
    total += n;
    if ((n = w.WriteBoolArray(m_bools)) < 0) return -15;
    return total + n;
}

int KAM_FuzzLeaf::Read(KAM_BinaryReader& r) {
    if (!EnsureRegistered()) return kNotRegistered;
    int total = 0, n;
    if ((n = r.ReadBool(m_flag)) < 0) return -2;
    total += n;
    if ((n = r.ReadInt(m_int)) < 0) return -3;
    total += n;
    if ((n = r.ReadUInt(m_uint)) < 0) return -4;
    total += n;
    if ((n = r.ReadLong(m_long)) < 0) return -5;
    total += n;
    if ((n = r.ReadFloat(m_float)) < 0) return -6;
    total += n;
    if ((n = r.ReadDouble(m_double)) < 0) return -7;
    total += n;
    if ((n = r.ReadPoint3d(m_point)) < 0) return -8;
    total += n;
    if ((n = r.ReadFloat4(m_float4)) < 0) return -9;
    total += n;
    if ((n = r.ReadUuid(m_uuid)) < 0) return -10;
    total += n;
    if ((n = r.ReadString(m_text)) < 0) return -11;
    total += n;
    if ((n = r.ReadWString(m_wideText)) < 0) return -12;
    total += n;
    int count = 0;
    if ((n = r.ReadIntArray(m_ints, count)) < 0) return -13;
    total += n;
    if ((n = r.ReadDoubleArray(m_doubles, count)) < 0) return -14;
    total += n;
    if ((n = r.ReadBoolArray(m_bools, count)) < 0) return -15;
    return total + n;
}

KAM_FuzzNode::~KAM_FuzzNode() = default;

bool KAM_FuzzNode::Add(const KAM_Serializable_ptr& child) {
    if (m_count >= kMaxChildren) return false;
    m_children[m_count++] = child;
    return true;
}

int KAM_FuzzNode::Write(KAM_BinaryWriter& w) const {
    if (!EnsureRegistered()) return kNotRegistered;
    int total = w.WriteInt(m_count);
    if (total < 0) return -2;
    for (int i = 0; i < m_count; ++i) {
        const int n = m_children[i] ? m_children[i]->WriteElement(w) : -1;
        if (n < 0) return -3;
        total += n;
    }
    return total;
}

int KAM_FuzzNode::Read(KAM_BinaryReader& r) {
    if (!EnsureRegistered()) return kNotRegistered;
    int count = 0;
    int total = r.ReadInt(count);
    if (total < 0 || count < 0 || count > kMaxChildren) return -2;
    m_count = 0;
    for (int i = 0; i < count; ++i) {
        KAM_Serializable_ptr child;
        const int n = r.ReadElement(child);
        if (n < 0) return -3;
        m_children[m_count++] = child;
        total += n;
    }
    return total;
}

int KAM_FuzzPair::Write(KAM_BinaryWriter& w) const {
    if (!EnsureRegistered()) return kNotRegistered;
    if (!m_leaf || !m_node) return -2;
    const int a = m_leaf->WriteElement(w);
    if (a < 0) return -2;
    const int b = m_node->WriteElement(w);
    if (b < 0) return -3;
    return a + b;
}

int KAM_FuzzPair::Read(KAM_BinaryReader& r) {
    if (!EnsureRegistered()) return kNotRegistered;
    const int a = r.ReadElement(m_leaf);
    if (a < 0) return -2;
    const int b = r.ReadElement(m_node);
    if (b < 0) return -3;
    return a + b;
}

void KAM_RegisterFuzzClasses() {
    KAM_FuzzLeaf().EnsureRegistered();
    KAM_FuzzNode().EnsureRegistered();
    KAM_FuzzPair().EnsureRegistered();
}
