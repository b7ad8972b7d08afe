// The display container's content, visibility and box.
#include "display/host/display_container.h"

#include <cstring>

#include "display/displayables/displayable_composite.h"

namespace {

// One counter for every container, so that identifiers are unique across them and never reused.
int g_nextIdentifier = 1;

bool OfKind(const KAM_Displayable& d, const char* className) { return !className || d.IsKindOf(className); }

bool NameMatches(const KAM_Displayable& d, const char* name) {
    return name ? std::strcmp(d.m_name.c_str(), name) == 0 : d.m_name.IsEmpty();
}

}  // namespace

int KAM_DisplayContainer::NextIdentifier() { return g_nextIdentifier; }

KAM_ContainerDisplayableID KAM_DisplayContainer::Add(const KAM_Displayable_ptr& displayable) {
    if (!displayable || displayable->GetContainerId().IsInContainer()) return {};
    UpdateConduit(false);
    const int id = g_nextIdentifier++;
    displayable->GetContainerId().SetId(id);
    m_displayables[id] = displayable;
    m_box.Union(displayable->GetBoundingBox());
    UpdateConduit(HasVisibleContent());
    return displayable->GetContainerId();
}

KAM_ContainerDisplayableID KAM_DisplayContainer::AddClone(const KAM_Displayable& displayable) {
    if (displayable.GetContainerId().IsInContainer()) return {};
    return Add(displayable.Clone());
}

int KAM_DisplayContainer::AddMany(const std::vector<KAM_Displayable_ptr>& displayables) {
    int added = 0;
    for (const KAM_Displayable_ptr& d : displayables)
        if (Add(d).IsInContainer()) ++added;
    return added;
}

bool KAM_DisplayContainer::RemoveById(int id) {
    if (id == KAM_ContainerDisplayableID::kNone) return false;
    UpdateConduit(false);
    const bool removed = m_displayables.erase(id) > 0;
    if (removed) RecomputeBoundingBox();
    UpdateConduit(HasVisibleContent());
    return removed;
}

bool KAM_DisplayContainer::Remove(const KAM_ContainerDisplayableID& id) { return RemoveById(id.GetId()); }

bool KAM_DisplayContainer::RemoveByKind(const char* className, bool recurse) {
    UpdateConduit(false);
    bool removed = false;
    for (auto it = m_displayables.begin(); it != m_displayables.end();) {
        const auto next = std::next(it);
        KAM_Displayable& d = *it->second;
        if (OfKind(d, className)) {
            m_displayables.erase(it);
            removed = true;
        } else if (recurse) {
            if (auto* composite = KAM_KindCast<KAM_DisplayableComposite>(&d)) {
                const int before = composite->GetChildCount();
                (void)composite->RemoveChildrenOfKind(className);
                removed = removed || composite->GetChildCount() != before;
            }
        }
        it = next;
    }
    if (removed) RecomputeBoundingBox();
    UpdateConduit(HasVisibleContent());
    return true;
}

bool KAM_DisplayContainer::RemoveByName(const char* name) {
    UpdateConduit(false);
    bool removed = false;
    for (auto it = m_displayables.begin(); it != m_displayables.end();) {
        const auto next = std::next(it);
        if (NameMatches(*it->second, name)) {
            m_displayables.erase(it);
            removed = true;
        }
        it = next;
    }
    if (removed) RecomputeBoundingBox();
    UpdateConduit(HasVisibleContent());
    return removed;
}

int KAM_DisplayContainer::GetCount(bool expand) const {
    if (!expand) return static_cast<int>(m_displayables.size());
    int count = 0;
    for (const auto& [id, d] : m_displayables) {
        const auto* composite = KAM_KindCast<KAM_DisplayableComposite>(d.Get());
        count += composite ? composite->GetChildCount() : 1;
    }
    return count;
}

bool KAM_DisplayContainer::SetVisibleById(int id, bool visible) {
    if (id == KAM_ContainerDisplayableID::kNone) return false;
    const auto it = m_displayables.find(id);
    if (it == m_displayables.end() || it->second->IsVisible() == visible) return false;
    UpdateConduit(false);
    it->second->SetVisible(visible);
    UpdateConduit(HasVisibleContent());
    return true;
}

bool KAM_DisplayContainer::SetVisible(const KAM_ContainerDisplayableID& id, bool visible) {
    return SetVisibleById(id.GetId(), visible);
}

bool KAM_DisplayContainer::SetVisibleByKind(bool visible, const char* className, bool recurse) {
    UpdateConduit(false);
    bool changed = false;
    for (auto& [id, d] : m_displayables) {
        if (OfKind(*d, className)) {
            if (d->IsVisible() != visible) {
                d->SetVisible(visible);
                changed = true;
            }
        } else if (recurse) {
            if (auto* composite = KAM_KindCast<KAM_DisplayableComposite>(d.Get()))
                changed = composite->SetChildrenVisible(visible, className) || changed;
        }
    }
    UpdateConduit(HasVisibleContent());
    return changed;
}

const ON_BoundingBox& KAM_DisplayContainer::GetBoundingBox(bool recompute) {
    if (recompute) RecomputeBoundingBox();
    return m_box;
}

void KAM_DisplayContainer::SetActive(bool active) {
    if (active == m_active) return;
    m_active = active;
    UpdateConduit(HasVisibleContent());
}

void KAM_DisplayContainer::SetChannelMask(int which, int mask, const char* className) {
    for (auto& [id, d] : m_displayables) {
        if (OfKind(*d, className))
            d->SetChannelMask(which, mask);
        else if (auto* composite = KAM_KindCast<KAM_DisplayableComposite>(d.Get()))
            composite->SetChildrenChannelMask(which, mask, className);
    }
}

void KAM_DisplayContainer::RecomputeBoundingBox() {
    m_box.Destroy();
    for (const auto& [id, d] : m_displayables) m_box.Union(d->GetBoundingBox());
}

void KAM_DisplayContainer::Draw(KAM_DisplayContext& context) const {
    if (!HasVisibleContent()) return;
    for (const auto& [id, d] : m_displayables)
        if (d->IsVisible()) d->Draw(context);
}
