// The box layout: a command dialog's panes resized (order, containment, minimums, growth), exact
// shares in flat panes, and seeded random trees checked for the same invariants at many sizes.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <vector>

#include "platform/etslayout/layout_pane.h"

namespace {

using O = ETSLayoutOrientation;

// A test-side description of a pane tree, so that the checks know what each entry asked for.
struct Node {
    enum Kind { Item, Gap, GrowingGap, Pane } kind = Item;
    uintptr_t key = 0;  // items; a pane's frame (0: none)
    ETSLayoutSize preferred, minimum;
    unsigned mode = ETS_NORESIZE;  // items and panes
    int gap = 0;
    O orientation = O::Vertical;
    int border = 0;
    std::vector<Node> entries;
};

Node ItemNode(uintptr_t key, ETSLayoutSize preferred, unsigned mode = ETS_NORESIZE, ETSLayoutSize minimum = {}) {
    Node n;
    n.key = key;
    n.preferred = preferred;
    n.minimum = minimum;
    n.mode = mode;
    return n;
}
Node GapNode(int size, bool grows = false) {
    Node n;
    n.kind = grows ? Node::GrowingGap : Node::Gap;
    n.gap = size;
    return n;
}
Node PaneNode(O o, unsigned mode, int border, std::vector<Node> entries, uintptr_t frame = 0) {
    Node n;
    n.kind = Node::Pane;
    n.orientation = o;
    n.mode = mode;
    n.border = border;
    n.key = frame;
    n.entries = std::move(entries);
    return n;
}

void Fill(ETSLayoutPane& pane, const Node& node) {
    if (node.key) pane.SetFrame(node.key);
    for (const Node& e : node.entries) {
        switch (e.kind) {
            case Node::Item: pane.AddItem(e.key, e.preferred, e.mode, e.minimum); break;
            case Node::Gap: pane.AddGap(e.gap); break;
            case Node::GrowingGap: pane.AddGrowingGap(e.gap); break;
            case Node::Pane: Fill(pane.AddPane(e.orientation, e.mode, e.border), e); break;
        }
    }
}

std::unique_ptr<ETSLayoutPane> Build(const Node& root) {
    auto pane = std::make_unique<ETSLayoutPane>(root.orientation, root.mode, root.border);
    Fill(*pane, root);
    return pane;
}

std::map<uintptr_t, ETSLayoutRect> Layout(const ETSLayoutPane& pane, ETSLayoutRect rect) {
    std::vector<ETSLayoutPlacement> placed;
    pane.Place(rect, placed);
    std::map<uintptr_t, ETSLayoutRect> by_key;
    for (const ETSLayoutPlacement& p : placed)
        EXPECT_TRUE(by_key.emplace(p.key, p.rect).second) << "window " << p.key << " placed twice";
    return by_key;
}

void Keys(const Node& n, std::vector<uintptr_t>& out) {
    if (n.kind == Node::Item || (n.kind == Node::Pane && n.key)) out.push_back(n.key);
    for (const Node& e : n.entries) Keys(e, out);
}

bool Inside(const ETSLayoutRect& r, const ETSLayoutRect& in) {
    return r.left >= in.left && r.top >= in.top && r.right <= in.right && r.bottom <= in.bottom;
}

// The invariants a layout keeps for every pane of the tree: each window at least its asked size, and
// exactly that in a direction it does not grow; siblings in order along the pane, none overlapping
// the next; everything inside a group frame's insets; and, with room enough, inside the pane.
void CheckPane(const Node& pane, const ETSLayoutRect& frame_or_root, const std::map<uintptr_t, ETSLayoutRect>& rects,
               bool roomy) {
    const bool horizontal = pane.orientation == O::Horizontal;
    int previous_end = -1000000;
    for (const Node& e : pane.entries) {
        std::vector<uintptr_t> keys;
        Keys(e, keys);
        if (e.kind == Node::Item) {
            const ETSLayoutRect r = rects.at(e.key);
            const int w = std::max({0, e.preferred.cx, e.minimum.cx}), h = std::max({0, e.preferred.cy, e.minimum.cy});
            EXPECT_GE(r.Width(), w) << e.key;
            EXPECT_GE(r.Height(), h) << e.key;
            if (!(e.mode & ETS_GROW_HORZ)) EXPECT_EQ(r.Width(), w) << e.key;
            if (!(e.mode & ETS_GROW_VERT)) EXPECT_EQ(r.Height(), h) << e.key;
        }
        int start = 1000000, end = -1000000;
        for (uintptr_t k : keys) {
            const ETSLayoutRect r = rects.at(k);
            start = std::min(start, horizontal ? r.left : r.top);
            end = std::max(end, horizontal ? r.right : r.bottom);
            if (roomy) EXPECT_TRUE(Inside(r, frame_or_root)) << "window " << k << " outside its pane";
        }
        if (!keys.empty()) {
            EXPECT_LE(previous_end, start) << "entries out of order";
            previous_end = end;
        }
        if (e.kind == Node::Pane) {
            ETSLayoutRect inner = frame_or_root;
            if (e.key) {
                const ETSLayoutRect f = rects.at(e.key);
                inner = {f.left + kETSGroupFrameInsets.left, f.top + kETSGroupFrameInsets.top,
                         f.right - kETSGroupFrameInsets.right, f.bottom - kETSGroupFrameInsets.bottom};
                for (uintptr_t k : keys)
                    if (k != e.key)
                        EXPECT_TRUE(Inside(rects.at(k), inner)) << "window " << k << " outside its group frame";
            }
            CheckPane(e, inner, rects, roomy);
        }
    }
}

// A command dialog: content on the left (a group box with two rows, a list that grows), a separator,
// and the header column (Undo and Redo, a 4-px gap, the picture, free space, Apply, Cancel, Ok).
enum Key : uintptr_t {
    kEdit = 1,
    kLabel,
    kSpin,
    kCheck,
    kList,
    kGroup,
    kSeparator,
    kUndo,
    kRedo,
    kPicture,
    kApply,
    kCancel,
    kOk
};

Node CommandDialog() {
    Node group = PaneNode(
        O::Vertical, ETS_GROW_HORZ, 0,
        {PaneNode(O::Horizontal, ETS_GROW_HORZ, 0,
                  {ItemNode(kLabel, {60, 14}), ItemNode(kEdit, {40, 20}, ETS_GROW_HORZ)}),
         GapNode(2),
         PaneNode(O::Horizontal, ETS_GROW_HORZ, 0,
                  {ItemNode(kSpin, {30, 20}, ETS_NORESIZE, {52, 0}), GapNode(0, true), ItemNode(kCheck, {80, 16})})},
        kGroup);
    Node content =
        PaneNode(O::Vertical, ETS_GROW, kETSDefaultBorder, {group, GapNode(8), ItemNode(kList, {100, 60}, ETS_GROW)});
    Node header =
        PaneNode(O::Vertical, ETS_GROW_VERT, kETSDefaultBorder,
                 {PaneNode(O::Horizontal, ETS_NORESIZE, 0,
                           {ItemNode(kUndo, {30, 24}, ETS_GROW_HORZ), ItemNode(kRedo, {30, 24}, ETS_GROW_HORZ)}),
                  GapNode(4), ItemNode(kPicture, {65, 65}), GapNode(0, true), ItemNode(kApply, {65, 24}),
                  ItemNode(kCancel, {65, 24}), ItemNode(kOk, {65, 24})});
    return PaneNode(O::Horizontal, ETS_GROW, kETSDefaultBorder,
                    {content, ItemNode(kSeparator, {2, 0}, ETS_GROW_VERT), header});
}

TEST(ETSLayoutPane, CommandDialogKeepsOrderContainmentAndMinimumsWhenResized) {
    const Node tree = CommandDialog();
    const auto pane = Build(tree);
    const ETSLayoutSize natural = pane->NaturalSize();
    // Content: 3 + max(group 6 + 52 + 0 + 80 + 6, list 100) + 3 wide; header 3 + 65 + 3; separator 2.
    EXPECT_EQ(natural.cx, 3 + (3 + 144 + 3) + 2 + (3 + 65 + 3) + 3);
    // Header column: 3 + 24 + 4 + 65 + 72 + 3 against content 3 + (14 + 20 + 2 + 20 + 6) + 8 + 60 + 3.
    EXPECT_EQ(natural.cy, 3 + 3 + 24 + 4 + 65 + 72 + 3 + 3);

    std::map<uintptr_t, ETSLayoutRect> before;
    for (const ETSLayoutSize size : {natural, ETSLayoutSize{natural.cx + 1, natural.cy + 1}, ETSLayoutSize{400, 300},
                                     ETSLayoutSize{401, 433}, ETSLayoutSize{900, 700}}) {
        SCOPED_TRACE(testing::Message() << size.cx << " x " << size.cy);
        const ETSLayoutRect rect{10, 20, 10 + size.cx, 20 + size.cy};
        const auto r = Layout(*pane, rect);
        CheckPane(tree, pane->Inner(rect), r, true);
        // The header column: the buttons at the bottom, the picture 4 px under Undo and Redo, which share a row.
        EXPECT_EQ(r.at(kOk).bottom, rect.bottom - 6);
        EXPECT_EQ(r.at(kCancel).bottom, r.at(kOk).top);
        EXPECT_EQ(r.at(kApply).bottom, r.at(kCancel).top);
        EXPECT_EQ(r.at(kUndo).top, rect.top + 6);
        EXPECT_EQ(r.at(kUndo).top, r.at(kRedo).top);
        EXPECT_EQ(r.at(kUndo).right, r.at(kRedo).left);
        EXPECT_EQ(r.at(kPicture).top, r.at(kUndo).bottom + 4);
        EXPECT_EQ(r.at(kOk).right, rect.right - 6);
        EXPECT_EQ(r.at(kSeparator).Height(), size.cy - 6) << "the separator fills the height";
        // The content grows: the list takes what the group leaves, to the bottom and up to the separator.
        EXPECT_EQ(r.at(kList).bottom, rect.bottom - 6);
        EXPECT_EQ(r.at(kList).right, r.at(kSeparator).left - 3);
        EXPECT_EQ(r.at(kGroup).right, r.at(kList).right);
        // The growing gap keeps the check box at the right of its group.
        EXPECT_EQ(r.at(kCheck).right, r.at(kGroup).right - kETSGroupFrameInsets.right);
        if (!before.empty())
            for (const auto& [key, was] : before) {
                EXPECT_GE(r.at(key).Width(), was.Width()) << "window " << key << " shrank as the dialog grew";
                EXPECT_GE(r.at(key).Height(), was.Height()) << key;
            }
        before = r;
    }
}

TEST(ETSLayoutPane, GrowersShareTheSpareSpaceEquallyAndFixedEntriesKeepTheirSize) {
    // One vertical pane: the spare height goes in equal shares (remainders one each, first growers first).
    struct Case {
        const char* name;
        int height;
        std::vector<int> tops, heights;  // of items 1, 2, 3
    };
    // Natural: border 3, item 1 (10, grows), gap 4, item 2 (20, min 25, fixed), growing gap 5, item 3 (7, grows),
    // border 3 = 57.
    const Case cases[] = {
        {"natural size", 57, {3, 17, 47}, {10, 25, 7}},
        {"7 spare: 3, 2, 2", 64, {3, 20, 52}, {13, 25, 9}},
        {"30 spare", 87, {3, 27, 67}, {20, 25, 17}},
        {"too small: nothing shrinks", 20, {3, 17, 47}, {10, 25, 7}},
    };
    ETSLayoutPane pane(O::Vertical, ETS_GROW, 3);
    pane.AddItem(1, {50, 10}, ETS_GROW, {})
        .AddGap(4)
        .AddItem(2, {40, 20}, ETS_NORESIZE, {0, 25})
        .AddGrowingGap(5)
        .AddItem(3, {30, 7}, ETS_GROW_VERT);
    EXPECT_EQ(pane.NaturalSize().cy, 57);
    EXPECT_EQ(pane.NaturalSize().cx, 56);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto r = Layout(pane, {0, 0, 100, c.height});
        for (uintptr_t k = 1; k <= 3; ++k) {
            EXPECT_EQ(r.at(k).top, c.tops[k - 1]) << k;
            EXPECT_EQ(r.at(k).Height(), c.heights[k - 1]) << k;
        }
        EXPECT_EQ(r.at(1).Width(), 94) << "item 1 fills the width";
        EXPECT_EQ(r.at(2).Width(), 40);
        EXPECT_EQ(r.at(3).Width(), 30);
        EXPECT_EQ(r.at(1).left, 3);
    }
    // Negative sizes count as nothing; a pane without entries is its borders.
    ETSLayoutPane empty(O::Horizontal, ETS_GROW, -2);
    empty.AddGap(-5).AddItem(9, {-3, -4});
    EXPECT_EQ(empty.NaturalSize().cx, 0);
    EXPECT_EQ(Layout(empty, {0, 0, 10, 10}).at(9).Width(), 0);
    ETSLayoutPane framed(O::Vertical, ETS_GROW, 3);
    framed.SetFrame(5);
    EXPECT_EQ(framed.NaturalSize().cx, 6 + kETSGroupFrameInsets.left + kETSGroupFrameInsets.right);
    EXPECT_TRUE(framed.Holds(5));
    EXPECT_FALSE(framed.Holds(6));
}

Node RandomTree(std::mt19937& rng, int depth, uintptr_t& next_key) {
    std::uniform_int_distribution<int> count(0, 5), kind(0, 9), size(0, 40), modes(0, 3), border(0, 4);
    Node pane = PaneNode(rng() % 2 ? O::Horizontal : O::Vertical, static_cast<unsigned>(modes(rng)), border(rng), {});
    if (depth > 0 && rng() % 3 == 0) pane.key = next_key++;
    const int n = count(rng);
    for (int i = 0; i < n; ++i) {
        const int k = kind(rng);
        if (k < 5 || depth == 0)
            pane.entries.push_back(ItemNode(next_key++, {size(rng), size(rng)}, static_cast<unsigned>(modes(rng)),
                                            {rng() % 2 ? size(rng) : 0, rng() % 2 ? size(rng) : 0}));
        else if (k < 7)
            pane.entries.push_back(GapNode(size(rng) / 4, k == 6));
        else if (depth < 3)
            pane.entries.push_back(RandomTree(rng, depth + 1, next_key));
    }
    return pane;
}

TEST(ETSLayoutPane, RandomTreesKeepTheInvariantsAtEverySize) {
    std::mt19937 rng(5402);
    for (int trial = 0; trial < 1500; ++trial) {
        uintptr_t next_key = 1;
        const Node tree = RandomTree(rng, 0, next_key);
        const auto pane = Build(tree);
        const ETSLayoutSize natural = pane->NaturalSize();
        std::vector<uintptr_t> keys;
        for (const Node& e : tree.entries) Keys(e, keys);
        std::map<uintptr_t, ETSLayoutRect> before;
        for (int grow : {-7, 0, 1, 13, 60}) {
            SCOPED_TRACE(testing::Message() << "trial " << trial << ", grown by " << grow);
            const ETSLayoutRect rect{5, 9, 5 + std::max(0, natural.cx + grow), 9 + std::max(0, natural.cy + grow)};
            const auto r = Layout(*pane, rect);
            ASSERT_EQ(r.size(), keys.size()) << "every window placed once";
            CheckPane(tree, pane->Inner(rect), r, grow >= 0);
            if (grow >= 0 && !before.empty())
                for (const auto& [key, was] : before) {
                    ASSERT_GE(r.at(key).Width(), was.Width()) << key;
                    ASSERT_GE(r.at(key).Height(), was.Height()) << key;
                }
            if (grow >= 0) before = r;
            if (testing::Test::HasFailure()) return;
        }
    }
}

}  // namespace
