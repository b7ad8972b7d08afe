// The box layout: natural sizes bottom up, then rectangles top down with the spare space shared.
#include "platform/etslayout/layout_pane.h"

#include <algorithm>

namespace {

int Along(ETSLayoutOrientation o, ETSLayoutSize s) { return o == ETSLayoutOrientation::Horizontal ? s.cx : s.cy; }
int Across(ETSLayoutOrientation o, ETSLayoutSize s) { return o == ETSLayoutOrientation::Horizontal ? s.cy : s.cx; }
unsigned AlongBit(ETSLayoutOrientation o) {
    return o == ETSLayoutOrientation::Horizontal ? ETS_GROW_HORZ : ETS_GROW_VERT;
}
unsigned AcrossBit(ETSLayoutOrientation o) {
    return o == ETSLayoutOrientation::Horizontal ? ETS_GROW_VERT : ETS_GROW_HORZ;
}

ETSLayoutSize Clamped(ETSLayoutSize s) { return {std::max(0, s.cx), std::max(0, s.cy)}; }

}  // namespace

ETSLayoutPane::ETSLayoutPane(ETSLayoutOrientation orientation, unsigned mode, int border)
    : m_orientation(orientation), m_mode(mode & ETS_GROW), m_border(std::max(0, border)) {}

ETSLayoutPane& ETSLayoutPane::AddItem(uintptr_t key, ETSLayoutSize preferred, unsigned mode, ETSLayoutSize minimum) {
    const ETSLayoutSize p = Clamped(preferred), m = Clamped(minimum);
    Entry e;
    e.kind = Entry::Kind::Item;
    e.key = key;
    e.size = {std::max(p.cx, m.cx), std::max(p.cy, m.cy)};
    e.mode = mode & ETS_GROW;
    m_entries.push_back(std::move(e));
    return *this;
}

ETSLayoutPane& ETSLayoutPane::AddGap(int size) {
    Entry e;
    e.kind = Entry::Kind::Gap;
    e.size = m_orientation == ETSLayoutOrientation::Horizontal ? ETSLayoutSize{std::max(0, size), 0}
                                                               : ETSLayoutSize{0, std::max(0, size)};
    m_entries.push_back(std::move(e));
    return *this;
}

ETSLayoutPane& ETSLayoutPane::AddGrowingGap(int size) {
    AddGap(size);
    m_entries.back().mode = AlongBit(m_orientation);
    return *this;
}

ETSLayoutPane& ETSLayoutPane::AddPane(ETSLayoutOrientation orientation, unsigned mode, int border) {
    Entry e;
    e.kind = Entry::Kind::Pane;
    e.pane = std::make_unique<ETSLayoutPane>(orientation, mode, border);
    ETSLayoutPane& child = *e.pane;
    m_entries.push_back(std::move(e));
    return child;
}

void ETSLayoutPane::SetFrame(uintptr_t key, ETSLayoutInsets insets) {
    m_has_frame = true;
    m_frame_key = key;
    m_insets = {std::max(0, insets.left), std::max(0, insets.top), std::max(0, insets.right),
                std::max(0, insets.bottom)};
}

bool ETSLayoutPane::Holds(uintptr_t key) const {
    if (m_has_frame && m_frame_key == key) return true;
    for (const Entry& e : m_entries)
        if ((e.kind == Entry::Kind::Item && e.key == key) || (e.kind == Entry::Kind::Pane && e.pane->Holds(key)))
            return true;
    return false;
}

ETSLayoutSize ETSLayoutPane::EntrySize(const Entry& e) const {
    return e.kind == Entry::Kind::Pane ? e.pane->NaturalSize() : e.size;
}

unsigned ETSLayoutPane::EntryMode(const Entry& e) const {
    return e.kind == Entry::Kind::Pane ? e.pane->Mode() : e.mode;
}

ETSLayoutSize ETSLayoutPane::NaturalSize() const {
    int along = 0, across = 0;
    for (const Entry& e : m_entries) {
        const ETSLayoutSize s = EntrySize(e);
        along += Along(m_orientation, s);
        across = std::max(across, Across(m_orientation, s));
    }
    ETSLayoutSize n =
        m_orientation == ETSLayoutOrientation::Horizontal ? ETSLayoutSize{along, across} : ETSLayoutSize{across, along};
    n.cx += 2 * m_border + (m_has_frame ? m_insets.left + m_insets.right : 0);
    n.cy += 2 * m_border + (m_has_frame ? m_insets.top + m_insets.bottom : 0);
    return n;
}

ETSLayoutRect ETSLayoutPane::Inner(const ETSLayoutRect& rect) const {
    ETSLayoutRect r{rect.left + m_border, rect.top + m_border, rect.right - m_border, rect.bottom - m_border};
    if (m_has_frame) {
        r.left += m_insets.left;
        r.top += m_insets.top;
        r.right -= m_insets.right;
        r.bottom -= m_insets.bottom;
    }
    return r;
}

void ETSLayoutPane::Place(const ETSLayoutRect& rect, std::vector<ETSLayoutPlacement>& out) const {
    if (m_has_frame)
        out.push_back(
            {m_frame_key, {rect.left + m_border, rect.top + m_border, rect.right - m_border, rect.bottom - m_border}});
    const ETSLayoutRect inner = Inner(rect);
    const bool horizontal = m_orientation == ETSLayoutOrientation::Horizontal;
    const int extent_along = horizontal ? inner.Width() : inner.Height();
    const int extent_across = horizontal ? inner.Height() : inner.Width();

    int natural = 0, growers = 0;
    for (const Entry& e : m_entries) {
        natural += Along(m_orientation, EntrySize(e));
        if (EntryMode(e) & AlongBit(m_orientation)) ++growers;
    }
    // Equal shares; the pixels that do not divide go one each to the first growers.
    const int spare = std::max(0, extent_along - natural);
    const int share = growers ? spare / growers : 0;
    int rest = growers ? spare % growers : 0;

    int at = horizontal ? inner.left : inner.top;
    for (const Entry& e : m_entries) {
        const ETSLayoutSize s = EntrySize(e);
        const unsigned mode = EntryMode(e);
        int along = Along(m_orientation, s);
        if (mode & AlongBit(m_orientation)) {
            along += share;
            if (rest > 0) {
                ++along;
                --rest;
            }
        }
        const int across = (mode & AcrossBit(m_orientation)) ? std::max(extent_across, Across(m_orientation, s))
                                                             : Across(m_orientation, s);
        const ETSLayoutRect r = horizontal ? ETSLayoutRect{at, inner.top, at + along, inner.top + across}
                                           : ETSLayoutRect{inner.left, at, inner.left + across, at + along};
        if (e.kind == Entry::Kind::Item)
            out.push_back({e.key, r});
        else if (e.kind == Entry::Kind::Pane)
            e.pane->Place(r, out);
        at += along;
    }
}
