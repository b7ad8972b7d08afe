// The composite displayable: its children, their boxes and the filtered visibility and masks.
#include "display/displayables/displayable_composite.h"

#include <algorithm>

KAM_DisplayableComposite::KAM_DisplayableComposite() { m_children.reserve(kInitialCapacity); }

KAM_DisplayableComposite::KAM_DisplayableComposite(const KAM_DisplayableComposite& other) : KAM_Displayable(other) {
    CloneChildrenOf(other);
}

void KAM_DisplayableComposite::CloneChildrenOf(const KAM_DisplayableComposite& other) {
    m_children.clear();
    m_children.reserve(std::max<size_t>(kInitialCapacity, other.m_children.size()));
    for (const KAM_DisplayablePrimitive_ptr& child : other.m_children)
        m_children.push_back(child ? KAM_DisplayablePrimitive_ptr(child->Clone()) : KAM_DisplayablePrimitive_ptr());
}

KAM_Displayable_ptr KAM_DisplayableComposite::Clone() const {
    return KAM_Displayable_ptr::Adopt(new KAM_DisplayableComposite(*this));
}

void KAM_DisplayableComposite::Draw(KAM_DisplayContext& context) const {
    for (const KAM_DisplayablePrimitive_ptr& child : m_children)
        if (child && child->IsVisible()) child->Draw(context);
}

void KAM_DisplayableComposite::UpdateBoundingBox() {
    m_boundingBox.Destroy();
    for (const KAM_DisplayablePrimitive_ptr& child : m_children)
        if (child) m_boundingBox.Union(child->GetBoundingBox());
}

void KAM_DisplayableComposite::CopyFrom(const KAM_DisplayableComposite& other) {
    if (&other == this) return;
    KAM_Displayable::CopyFrom(other);
    CloneChildrenOf(other);
}

bool KAM_DisplayableComposite::AddChild(const KAM_DisplayablePrimitive_ptr& child) {
    if (!child || !child->IsValid()) return false;
    m_children.push_back(child);
    m_boundingBox.Union(child->GetBoundingBox());
    return true;
}

bool KAM_DisplayableComposite::AddChildClone(const KAM_DisplayablePrimitive& child) {
    if (!child.IsValid()) return false;
    m_children.push_back(KAM_DisplayablePrimitive_ptr(child.Clone()));
    m_boundingBox.Union(child.GetBoundingBox());
    return true;
}

int KAM_DisplayableComposite::AddChildren(const std::vector<KAM_DisplayablePrimitive_ptr>& children) {
    int added = 0;
    for (const KAM_DisplayablePrimitive_ptr& child : children)
        if (AddChild(child)) ++added;
    return added;
}

bool KAM_DisplayableComposite::RemoveChild(const KAM_Displayable* child) {
    const KAM_DisplayablePrimitive* primitive = KAM_KindCast<KAM_DisplayablePrimitive>(child);
    for (auto it = m_children.begin(); it != m_children.end(); ++it) {
        const bool match = primitive ? (*it && (*it)->IsSame(primitive)) : it->IsEmpty();
        if (match) {
            m_children.erase(it);
            return true;
        }
    }
    return false;
}

bool KAM_DisplayableComposite::RemoveChildrenOfKind(const char* className) {
    if (!className) {
        m_children.clear();
        m_boundingBox.Destroy();
        return true;
    }
    bool removed = false;
    for (int i = GetChildCount() - 1; i >= 0; --i)
        if (OfClass(m_children[static_cast<size_t>(i)], className)) {
            m_children.erase(m_children.begin() + i);
            removed = true;
        }
    if (removed) UpdateBoundingBox();
    return true;
}

bool KAM_DisplayableComposite::SetChildrenVisible(bool visible, const char* className) {
    bool changed = false;
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        const KAM_DisplayablePrimitive_ptr& child = m_children[static_cast<size_t>(i)];
        if (OfClass(child, className) && child->IsVisible() != visible) {
            child->SetVisible(visible);
            changed = true;
        }
    }
    return changed;
}

void KAM_DisplayableComposite::SetChildrenChannelMask(int which, int mask, const char* className) {
    for (int i = GetChildCount() - 1; i >= 0; --i) {
        const KAM_DisplayablePrimitive_ptr& child = m_children[static_cast<size_t>(i)];
        if (OfClass(child, className)) child->SetChannelMask(which, mask);
    }
}

KAM_DisplayablePrimitive_ptr KAM_DisplayableComposite::GetChild(int index) const {
    return index >= 0 && index < GetChildCount() ? m_children[static_cast<size_t>(index)]
                                                 : KAM_DisplayablePrimitive_ptr();
}
