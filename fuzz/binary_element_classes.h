// KAM_FuzzLeaf, KAM_FuzzNode, KAM_FuzzPair: kernel-free classes that nest every binary primitive.
#pragma once

#include "core/binary_reader.h"
#include "core/binary_writer.h"
#include "core/serializable.h"
#include "platform/windows/win_uuid.h"

// Kernel-free classes that exercise every primitive of the binary stream inside elements, nested to
// any depth, for the element fuzz target and its seed generator.

// Every primitive once, in a fixed order.
KAM_DECLARE_BUILDER(KAM_FuzzLeaf);
class KAM_FuzzLeaf : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_FuzzLeaf, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_FuzzLeaf, 60001, 1)
public:
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    struct Point {
        double x = 0, y = 0, z = 0;
    };
    bool m_flag = false;
    int m_int = 0;
    unsigned int m_uint = 0;
    int32_t m_long = 0;
    float m_float = 0;
    double m_double = 0;
    Point m_point;
    float m_float4[4] = {};
    UUID m_uuid = {};
    KAM_String m_text;
    KAM_WString m_wideText;
    KAM_Array<int> m_ints;
    KAM_Array<double> m_doubles;
    KAM_Array<bool> m_bools;
};
KAM_DECLARE_PTR(KAM_FuzzLeaf);

// A count, then that many elements of any class.
KAM_DECLARE_BUILDER(KAM_FuzzNode);
class KAM_FuzzNode : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_FuzzNode, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_FuzzNode, 60002, 1)
public:
    ~KAM_FuzzNode() override;
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;
    bool Add(const KAM_Serializable_ptr& child);  // false when full

    static constexpr int kMaxChildren = 16;
    int m_count = 0;
    KAM_Serializable_ptr m_children[kMaxChildren];
};
KAM_DECLARE_PTR(KAM_FuzzNode);

// Version 2: a leaf read through a typed pointer, then a node, as a kernel kind holds its parts.
KAM_DECLARE_BUILDER(KAM_FuzzPair);
class KAM_FuzzPair : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_FuzzPair, "KAM_Serializable")
    KAM_DECLARE_SERIALIZABLE(KAM_FuzzPair, 60003, 2)
public:
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;

    KAM_FuzzLeaf_ptr m_leaf;
    KAM_FuzzNode_ptr m_node;
};
KAM_DECLARE_PTR(KAM_FuzzPair);

void KAM_RegisterFuzzClasses();
