// KAM_DisplayableComposite: primitives that belong together, added, hidden, re-masked and removed
// as one displayable; visibility and masks can be passed to the children of one class.
#pragma once

#include <vector>

#include "display/displayables/displayable.h"

// Class names are "name or none": null applies to every child.
class KAM_DisplayableComposite : public KAM_Displayable {
    KAM_DECLARE_KIND(KAM_DisplayableComposite, "KAM_Displayable")

public:
    static constexpr int kInitialCapacity = 16;

    KAM_DisplayableComposite();

    KAM_Displayable_ptr Clone() const override;             // clones of the children
    void Draw(KAM_DisplayContext& context) const override;  // the visible children, in order
    bool IsValid() const override { return true; }
    void SetChannelMask(int which, int mask) override { SetChildrenChannelMask(which, mask, nullptr); }
    void UpdateBoundingBox() override;

    // Name, visible flag and box of the other, and clones of its children.
    void CopyFrom(const KAM_DisplayableComposite& other);
    // Held, not copied; false for an empty pointer or an invalid primitive.
    bool AddChild(const KAM_DisplayablePrimitive_ptr& child);
    // A clone of the valid primitive; false for an invalid one.
    bool AddChildClone(const KAM_DisplayablePrimitive& child);
    // The valid primitives of the array, held; answers how many.
    int AddChildren(const std::vector<KAM_DisplayablePrimitive_ptr>& children);
    // The first child that is the given primitive (anything else counts as none: the first empty
    // entry). The box is not recomputed.
    bool RemoveChild(const KAM_Displayable* child);
    // Every child of the class, then a new box; with none, every child and an empty box. True.
    bool RemoveChildrenOfKind(const char* className);
    // Whether any child's flag changed.
    bool SetChildrenVisible(bool visible, const char* className);
    void SetChildrenChannelMask(int which, int mask, const char* className);

    // Queries
    int GetChildCount() const { return static_cast<int>(m_children.size()); }
    KAM_DisplayablePrimitive_ptr GetChild(int index) const;  // empty out of range

private:
    KAM_DisplayableComposite(const KAM_DisplayableComposite& other);
    static bool OfClass(const KAM_DisplayablePrimitive_ptr& child, const char* className) {
        return child && (!className || child->IsKindOf(className));
    }
    void CloneChildrenOf(const KAM_DisplayableComposite& other);

    std::vector<KAM_DisplayablePrimitive_ptr> m_children;
};
KAM_DECLARE_PTR(KAM_DisplayableComposite);
