// KAM_DisplayContainer: displayables keyed by a process-wide identifier, with the union of their
// boxes, whose host conduit is on only while the container is active and not empty.
#pragma once

#include <map>
#include <vector>

#include "core/base_unknown.h"
#include "display/displayables/container_displayable_id.h"
#include "display/displayables/displayable.h"
#include "platform/opennurbs/on_bounding_box.h"

class KAM_DisplayContext;

class KAM_DisplayContainer : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_DisplayContainer)

public:
    // Content; every change switches the conduit off first and on again only when there is
    // something to show. A refused addition answers an identifier object of 0.
    virtual KAM_ContainerDisplayableID Add(
        const KAM_Displayable_ptr& displayable);  // refused when it is or was in a container
    virtual KAM_ContainerDisplayableID AddClone(const KAM_Displayable& displayable);  // its clone, same refusal
    virtual int AddMany(const std::vector<KAM_Displayable_ptr>& displayables);        // how many were added
    virtual bool RemoveById(int id);
    virtual bool Remove(const KAM_ContainerDisplayableID& id);
    // Every displayable of the class (everything without a class); with recurse, composites of
    // another class lose their children of the class. True.
    virtual bool RemoveByKind(const char* className, bool recurse);
    // Every displayable of that name (byte-wise), or without a name for none.
    virtual bool RemoveByName(const char* name);
    // Entries, or with expand their primitives (a composite counts its children).
    virtual int GetCount(bool expand) const;
    virtual bool SetVisibleById(int id, bool visible);  // whether the flag changed
    virtual bool SetVisible(const KAM_ContainerDisplayableID& id, bool visible);
    virtual bool SetVisibleByKind(bool visible, const char* className, bool recurse);
    virtual const ON_BoundingBox& GetBoundingBox(bool recompute);
    virtual void Redraw() = 0;
    virtual void SetActive(bool active);
    virtual bool IsActive() const { return m_active; }
    // Active and not empty; visibility is not looked at.
    virtual bool HasVisibleContent() const { return m_active && !m_displayables.empty(); }
    // The masks the bits select (as the displayables define them) of the displayables of the class.
    virtual void SetChannelMask(int which, int mask, const char* className);
    virtual void UpdateConduit(bool enable) = 0;

    // The entries by identifier, in the order of addition.
    const std::map<int, KAM_Displayable_ptr>& GetDisplayables() const { return m_displayables; }

    void RecomputeBoundingBox();
    // Every visible displayable through the context, in identifier order; nothing without content.
    void Draw(KAM_DisplayContext& context) const;

    // The next identifier any container hands out (the first is 1).
    static int NextIdentifier();

    bool m_clip = true;  // the displayables are drawn with the view's clipping planes

protected:
    KAM_DisplayContainer() = default;
    KAM_DisplayContainer(const KAM_DisplayContainer&) = delete;
    KAM_DisplayContainer& operator=(const KAM_DisplayContainer&) = delete;

    // Ordered by identifier, that is in the order of addition.
    std::map<int, KAM_Displayable_ptr> m_displayables;
    ON_BoundingBox m_box;
    bool m_active = true;
};
KAM_DECLARE_PTR(KAM_DisplayContainer);
