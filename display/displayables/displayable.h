// KAM_Displayable, the host-independent drawable (box, container identifier, visible flag, name),
// and KAM_DisplayablePrimitive, which adds the display parameter and the labels. The kinds are in
// displayable_primitives.h, displayable_curves.h and displayable_shaded.h.
#pragma once

#include <memory>
#include <vector>

#include "core/base_unknown.h"
#include "core/string.h"
#include "display/displayables/container_displayable_id.h"
#include "display/displayables/display_label.h"
#include "display/displayables/display_parameter.h"
#include "platform/opennurbs/on_bounding_box.h"

class KAM_DisplayContext;
class KAM_Displayable;
KAM_DECLARE_PTR(KAM_Displayable);

// Bits of SetChannelMask: which masks of the display parameter are written.
enum KAM_ChannelMaskBit : int {
    KAM_MaskGeometry = 1,
    KAM_MaskLabel = 2,
    KAM_MaskControlPoints = 4,
    KAM_MaskShading = 8,
};

class KAM_Displayable : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_Displayable)

public:
    // A new displayable of the same kind; its container identifier is 0.
    virtual KAM_Displayable_ptr Clone() const = 0;
    // Calls the one operation of the context that draws this kind.
    virtual void Draw(KAM_DisplayContext& context) const = 0;
    virtual bool IsValid() const = 0;
    // Writes mask & 0x1FFFF into the parameter's masks that the bits select and the kind has.
    virtual void SetChannelMask(int which, int mask) = 0;
    virtual void UpdateBoundingBox() = 0;

    // Name, visible flag and box of the other; nothing when given itself.
    void CopyFrom(const KAM_Displayable& other);

    // Queries
    const ON_BoundingBox& GetBoundingBox() const { return m_boundingBox; }
    KAM_ContainerDisplayableID& GetContainerId() { return m_containerId; }
    const KAM_ContainerDisplayableID& GetContainerId() const { return m_containerId; }
    bool IsVisible() const { return m_visible; }
    void SetVisible(bool visible) { m_visible = visible; }

    ON_BoundingBox m_boundingBox;
    KAM_ContainerDisplayableID m_containerId;
    bool m_visible = true;
    KAM_String m_name;  // containers find, hide and remove by it (byte-wise)

protected:
    KAM_Displayable() = default;
    // Box, name and visible flag; the copy is in no container.
    KAM_Displayable(const KAM_Displayable& other);
    KAM_Displayable& operator=(const KAM_Displayable&) = delete;
};

class KAM_DisplayablePrimitive : public KAM_Displayable {
    KAM_DECLARE_KIND(KAM_DisplayablePrimitive, "KAM_Displayable")

public:
    static constexpr int kLabelCapacityStep = 10;

    // Labels: the index of the new label (count - 1); an empty pointer is not added (-1).
    int AddLabel(const KAM_DisplayLabel_ptr& label);
    KAM_DisplayLabel_ptr GetLabel(int index) const;  // empty without a label at the index
    int GetLabelCount() const { return m_labels ? static_cast<int>(m_labels->size()) : 0; }
    KAM_DisplayParameter_ptr GetParameter() const { return m_parameter; }

    // The parameter shared with every displayable that holds it.
    KAM_DisplayParameter_ptr m_parameter;

protected:
    // Takes the parameter only when it is a display parameter.
    explicit KAM_DisplayablePrimitive(const KAM_SmartPointerBase& parameter);
    // The same parameter and a list of its own holding the same labels.
    KAM_DisplayablePrimitive(const KAM_DisplayablePrimitive& other);

    // The parameter as the kind expects it; null when it is of another kind (nothing is then drawn or
    // masked).
    template <class P>
    P* ParameterAs() const {
        return KAM_KindCast<P>(m_parameter.Get());
    }
    // The masks of SetChannelMask, given the fields of the kind (null: the kind has no such mask).
    static void WriteMasks(int which, int mask, KAM_DisplayParameter& parameter, int* controlPointMask,
                           int* shadingMask);

private:
    std::unique_ptr<std::vector<KAM_DisplayLabel_ptr>> m_labels;  // absent until the first label
};
KAM_DECLARE_PTR(KAM_DisplayablePrimitive);
