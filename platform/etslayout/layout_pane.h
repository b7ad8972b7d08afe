// ETSLayoutPane: the layout kit's box layout as geometry alone. A pane lays its entries (windows,
// gaps, panes) along its orientation; an entry gets max(preferred, minimum) and the entries that grow
// along the pane share what space is left equally.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/opennurbs/opennurbs_api.h"

enum class ETSLayoutOrientation { Horizontal, Vertical };

// How an entry grows: along its pane's orientation it takes a share of the spare space, across it
// fills the pane's inner extent. An entry that does not grow in a direction keeps its size there.
constexpr unsigned ETS_NORESIZE = 0;
constexpr unsigned ETS_GROW_HORZ = 1;
constexpr unsigned ETS_GROW_VERT = 2;
constexpr unsigned ETS_GROW = ETS_GROW_HORZ | ETS_GROW_VERT;

// The border a pane keeps inside its rectangle on every side.
constexpr int kETSDefaultBorder = 3;

struct ETSLayoutSize {
    int cx = 0;
    int cy = 0;
};

struct ETSLayoutRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int Width() const { return right - left; }
    int Height() const { return bottom - top; }
};

// The room a group-box frame takes inside its rectangle (the caption at the top).
struct ETSLayoutInsets {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
constexpr ETSLayoutInsets kETSGroupFrameInsets{6, 14, 6, 6};

// One window's rectangle from a layout, named by the key it was added with.
struct ETSLayoutPlacement {
    uintptr_t key = 0;
    ETSLayoutRect rect;
};

class KAM_PLATFORM_API ETSLayoutPane {
public:
    explicit ETSLayoutPane(ETSLayoutOrientation orientation, unsigned mode = ETS_GROW, int border = 0);
    ETSLayoutPane(const ETSLayoutPane&) = delete;
    ETSLayoutPane& operator=(const ETSLayoutPane&) = delete;

    // Entries, laid out in the order they are added. A window's key is what its placement carries;
    // sizes below 0 count as 0. Each answers this pane, for chaining.
    ETSLayoutPane& AddItem(uintptr_t key, ETSLayoutSize preferred, unsigned mode = ETS_NORESIZE,
                           ETSLayoutSize minimum = {});
    ETSLayoutPane& AddGap(int size);             // fixed
    ETSLayoutPane& AddGrowingGap(int size = 0);  // at least size, and a share of the spare space
    // A nested pane, owned by this one.
    ETSLayoutPane& AddPane(ETSLayoutOrientation orientation, unsigned mode = ETS_GROW, int border = 0);
    // A group-box frame: the window of that key takes the pane's rectangle inside its border, and the
    // entries go inside the frame's insets.
    void SetFrame(uintptr_t key, ETSLayoutInsets insets = kETSGroupFrameInsets);

    ETSLayoutOrientation Orientation() const { return m_orientation; }
    unsigned Mode() const { return m_mode; }
    int Border() const { return m_border; }
    bool HasFrame() const { return m_has_frame; }
    uintptr_t FrameKey() const { return m_frame_key; }
    // Whether the window of that key is in this pane or below it (its frame included).
    bool Holds(uintptr_t key) const;

    // The smallest size that fits every entry at max(preferred, minimum), borders and frame included.
    ETSLayoutSize NaturalSize() const;
    // Lays the pane out in rect: the frame first, then the entries in order, depth first, appended to
    // out. A rect smaller than the natural size shrinks nothing: entries then reach beyond it.
    void Place(const ETSLayoutRect& rect, std::vector<ETSLayoutPlacement>& out) const;
    // The rectangle the entries are laid in, for a pane placed in rect.
    ETSLayoutRect Inner(const ETSLayoutRect& rect) const;

private:
    struct Entry {
        enum class Kind { Item, Gap, Pane } kind = Kind::Item;
        uintptr_t key = 0;
        ETSLayoutSize size;  // max(preferred, minimum)
        unsigned mode = ETS_NORESIZE;
        std::unique_ptr<ETSLayoutPane> pane;
    };
    ETSLayoutSize EntrySize(const Entry& e) const;
    unsigned EntryMode(const Entry& e) const;

    ETSLayoutOrientation m_orientation;
    unsigned m_mode;
    int m_border;
    bool m_has_frame = false;
    uintptr_t m_frame_key = 0;
    ETSLayoutInsets m_insets;
    std::vector<Entry> m_entries;
};
