// The surface chain on document surfaces: the growth's criteria on geometry whose answer is known in
// closed form, each accepted pair checked by its own brute-force gap, each pair refused for tangency by
// its exact normals; the neighbour table, the edge prefilter, seeds that are no candidates, and the
// highlight the display thread builds (colours, outlines, batches).
#include <gtest/gtest.h>

#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "commands/selection/topological_selection.h"
#include "display/displayables/displayable_shaded.h"
#include "document/wrappers/rhino_surface_object.h"
#include "tests/commands/selection/chain_fixtures.h"

namespace {

using namespace chain_fixtures;

constexpr double kDeg = kPi / 180.0;

// A display container that records what each build adds and can hold a build inside its first Add.
class ProbeContainer : public KAM_DisplayContainer {
public:
    std::vector<int> builds;  // displayables added per redraw
    int pending = 0;
    bool holdFirstAdd = false;
    std::mutex mutex;
    std::condition_variable changed;
    bool inAdd = false, released = false;

    KAM_ContainerDisplayableID Add(const KAM_Displayable_ptr& d) override {
        if (holdFirstAdd) {
            std::unique_lock<std::mutex> lock(mutex);
            holdFirstAdd = false;
            inAdd = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
        }
        ++pending;
        return KAM_DisplayContainer::Add(d);
    }
    void Redraw() override {
        builds.push_back(pending);
        pending = 0;
    }
    void UpdateConduit(bool) override {}
    void WaitInAdd() {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return inAdd; });
    }
    void LetAddGoOn() {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
    }
};

struct Criteria {
    double tangencyDegrees = 0.0;  // 0: tangency off
    bool averageNormals = false;
    bool transitivity = true;
    int points = 10;
};

// Side of a surface: the iso curve u = c (dir 1) or v = c (dir 0).
struct Side {
    int dir;
    double c;
};

ON_2dPoint SideUV(const ON_Surface& s, const Side& side, double normalized) {
    const double t = s.Domain(side.dir == 1 ? 1 : 0).ParameterAt(normalized);
    return side.dir == 1 ? ON_2dPoint(side.c, t) : ON_2dPoint(t, side.c);
}

// Along the stretch of side a that lies within reach of side b: the largest gap to b and the largest
// angle between the exact normals (orientation aside), by brute force.
struct PairMeasure {
    double gap = 0.0, angle = 0.0;
};
PairMeasure Measure(const ON_Surface& a, const Side& sa, const ON_Surface& b, const Side& sb) {
    constexpr int n = 120, dense = 1500;
    std::vector<ON_3dPoint> pb;
    std::vector<ON_2dPoint> uvb;
    for (int k = 0; k <= dense; ++k) {
        uvb.push_back(SideUV(b, sb, double(k) / dense));
        pb.push_back(b.PointAt(uvb.back().x, uvb.back().y));
    }
    PairMeasure m;
    for (int k = 0; k <= n; ++k) {
        const ON_2dPoint uva = SideUV(a, sa, double(k) / n);
        const ON_3dPoint p = a.PointAt(uva.x, uva.y);
        int best = 0;
        for (int j = 1; j <= dense; ++j)
            if (p.DistanceTo(pb[size_t(j)]) < p.DistanceTo(pb[size_t(best)])) best = j;
        m.gap = std::max(m.gap, p.DistanceTo(pb[size_t(best)]));
        const double d =
            std::fabs(ON_DotProduct(a.NormalAt(uva.x, uva.y), b.NormalAt(uvb[size_t(best)].x, uvb[size_t(best)].y)));
        m.angle = std::max(m.angle, std::acos(std::min(1.0, d)));
    }
    return m;
}

struct PairCheck {
    int a, b;
    Side sa, sb;
};

struct ChainCase {
    std::string name;
    std::function<std::vector<std::unique_ptr<ON_Surface>>()> scene;
    int seed;
    Criteria criteria;
    std::set<int> expected;
    std::vector<PairCheck> pairs;  // each measured: a member pair meets, a refused one turns
    int firstKind = 0;             // the first surface's kind code, when given
};

template <class S>
std::unique_ptr<ON_Surface> U(const S& s) {
    return std::unique_ptr<ON_Surface>(new S(s));
}

// The flat square [0, 1]^2 and beside its edge x = 1 a bilinear patch whose normal along that edge
// leans by atan(a1 * y): the samples y = k/9 beyond tan(10 deg) / a1 fail a 10 degree tangency.
std::vector<std::unique_ptr<ON_Surface>> Twisted(double a1) {
    std::vector<std::unique_ptr<ON_Surface>> s;
    s.push_back(U(Square(0, 0)));
    s.push_back(U(Patch({1, 0, 0}, {2, 0, 0}, {1, 1, 0}, {2, 1, a1})));
    return s;
}
int SamplesOverTenDegrees(double a1) {
    int n = 0;
    for (int k = 0; k < 10; ++k) n += std::atan(a1 * k / 9.0) > 10 * kDeg ? 1 : 0;
    return n;
}

std::vector<std::unique_ptr<ON_Surface>> Row(int n) {
    std::vector<std::unique_ptr<ON_Surface>> s;
    for (int i = 0; i < n; ++i) s.push_back(U(Square(i, 0)));
    return s;
}

std::vector<std::unique_ptr<ON_Surface>> CylinderAndStrip(int quarters) {
    std::vector<std::unique_ptr<ON_Surface>> s;
    s.push_back(U(Cylinder(1, 1, quarters)));
    // In the plane y = 0 from the line x = 1 (the full cylinder's seam) outwards.
    s.push_back(U(Patch({1, 0, 0}, {2, 0, 0}, {1, 0, 1}, {2, 0, 1})));
    return s;
}

std::vector<std::unique_ptr<ON_Surface>> PlaneAndQuarterCylinder() {
    std::vector<std::unique_ptr<ON_Surface>> s;
    s.push_back(U(Square(0, 0)));
    s.push_back(U(QuarterCylinder(1)));
    return s;
}

std::vector<std::unique_ptr<ON_Surface>> Crease(double angle) {
    std::vector<std::unique_ptr<ON_Surface>> s;
    s.push_back(U(Square(0, 0)));
    const double c = std::cos(angle), sn = std::sin(angle);
    s.push_back(U(Patch({1, 0, 0}, {1 + c, 0, sn}, {1, 1, 0}, {1 + c, 1, sn})));
    return s;
}

const Side kEast{1, 1.0}, kWest{1, 0.0};

class TopologicalSelection : public ChainDocument {
protected:
    KAM_TopologicalSelectionOpImpl_ptr impl = KAM_TopologicalSelectionOpImpl_ptr::Adopt(
        new KAM_TopologicalSelectionOpImpl(KAM_DisplayContainer_ptr::Adopt(new ProbeContainer)));
    void TearDown() override {
        impl.Reset();
        ChainDocument::TearDown();
    }
    void Apply(const Criteria& c) {
        impl->m_positionTolerance = 0.1;
        impl->m_checkTangency = c.tangencyDegrees > 0;
        impl->m_tangencyLimit = std::cos(c.tangencyDegrees * kDeg);
        impl->m_checkAverageNormals = c.averageNormals;
        impl->m_transitivity = c.transitivity;
        impl->m_numberOfPoints = c.points;
    }
    std::set<int> Chain() const {
        std::set<int> out;
        for (int i = 0; i < impl->GetCandidateCount(); ++i)
            if (impl->IsInChain(i)) out.insert(i);
        return out;
    }
};

TEST_F(TopologicalSelection, ChainsByTheCriteriaOnKnownGeometry) {
    ASSERT_EQ(SamplesOverTenDegrees(0.35266), 5);
    ASSERT_EQ(SamplesOverTenDegrees(0.45213), 6);
    const std::vector<ChainCase> cases = {
        {"row, transitivity on", [] { return Row(3); }, 0, {}, {0, 1, 2}, {{0, 1, kEast, kWest}, {1, 2, kEast, kWest}}},
        {"row, transitivity off", [] { return Row(3); }, 0, {0, false, false}, {0, 1}, {{0, 1, kEast, kWest}}},
        {"strip along a closed cylinder's seam", [] { return CylinderAndStrip(4); }, 1, {}, {1}, {}, 5},
        {"strip along an open half cylinder's side",
         [] { return CylinderAndStrip(2); },
         1,
         {},
         {0, 1},
         {{1, 0, kWest, {1, 0.0}}},
         1},
        {"five samples over the tangency angle",
         [] { return Twisted(0.35266); },
         0,
         {10},
         {0, 1},
         {{0, 1, kEast, kWest}}},
        {"six samples over the tangency angle", [] { return Twisted(0.45213); }, 0, {10}, {0}, {{0, 1, kEast, kWest}}},
        {"30 degree crease, tangency 10", [] { return Crease(30 * kDeg); }, 0, {10}, {0}, {{0, 1, kEast, kWest}}},
        {"30 degree crease, position only", [] { return Crease(30 * kDeg); }, 0, {}, {0, 1}, {{0, 1, kEast, kWest}}},
        {"tangent quarter cylinder, average normals",
         PlaneAndQuarterCylinder,
         0,
         {10, true},
         {0},
         {{0, 1, kWest, {1, 0.0}}}},
        {"tangent quarter cylinder, tangency alone",
         PlaneAndQuarterCylinder,
         0,
         {10, false},
         {0, 1},
         {{0, 1, kWest, {1, 0.0}}}},
        {"tangent quarter cylinder, average normals without tangency",
         PlaneAndQuarterCylinder,
         0,
         {0, true},
         {0, 1},
         {{0, 1, kWest, {1, 0.0}}}},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::unique_ptr<ON_Surface>> surfaces = c.scene();
        std::vector<KAM_FeatureObj_ptr> features;
        for (const auto& s : surfaces) features.push_back(Add(*s));
        Apply(c.criteria);
        ASSERT_EQ(impl->Prepare(), int(surfaces.size()));
        if (c.firstKind) EXPECT_EQ(impl->GetTableEntry(0, 0), c.firstKind);
        KAM_FeatureList seeds(10);
        seeds.Append(features[size_t(c.seed)]);
        EXPECT_EQ(impl->Execute(seeds), int(c.expected.size()));
        EXPECT_EQ(Chain(), c.expected);
        for (const PairCheck& p : c.pairs) {
            const PairMeasure m = Measure(*surfaces[size_t(p.a)], p.sa, *surfaces[size_t(p.b)], p.sb);
            const bool chained = c.expected.count(p.a) && c.expected.count(p.b);
            if (chained) {
                EXPECT_LE(m.gap, 0.1) << "a member pair meets within the position tolerance";
                if (c.criteria.tangencyDegrees > 0 && !c.criteria.averageNormals &&
                    c.name.find("samples") == std::string::npos)
                    EXPECT_LE(m.angle, c.criteria.tangencyDegrees * kDeg);
            } else if (c.criteria.tangencyDegrees > 0 && m.gap <= 0.1 && !c.criteria.averageNormals) {
                EXPECT_GT(m.angle, c.criteria.tangencyDegrees * kDeg) << "a pair refused for tangency turns";
            }
        }
        // The wrappers go before their document does.
        features.clear();
        seeds.Empty();
        impl = KAM_TopologicalSelectionOpImpl_ptr::Adopt(
            new KAM_TopologicalSelectionOpImpl(KAM_DisplayContainer_ptr::Adopt(new ProbeContainer)));
        RhinoApp().CloseDocument();
        doc = RhinoApp().NewDocument();
    }
}

TEST_F(TopologicalSelection, AverageNormalsOfTheQuarterCylinderDifferByItsMeanTurn) {
    const auto s = PlaneAndQuarterCylinder();
    (void)Add(*s[0]);
    (void)Add(*s[1]);
    ASSERT_EQ(impl->Prepare(), 2);
    ON_3dVector n0, n1;
    ASSERT_TRUE(impl->ComputeAverageNormal(0, n0));
    ASSERT_TRUE(impl->ComputeAverageNormal(1, n1));
    // The mean normal of a quarter turn of a cylinder leans 45 degrees from the plane's.
    EXPECT_NEAR(std::fabs(n0.z), 1.0, 1e-12);
    EXPECT_NEAR(std::acos(std::fabs(ON_DotProduct(n0, n1))), 45 * kDeg, 2 * kDeg);
    EXPECT_FALSE(impl->ComputeAverageNormal(2, n0));
    EXPECT_FALSE(impl->ComputeAverageNormal(-1, n0));
}

TEST_F(TopologicalSelection, EdgesTouchingAtARightAngledCornerFailThePrefilter) {
    const ON_LineCurve a(ON_3dPoint(10, 0, 0), ON_3dPoint(10, 10, 0)), b(ON_3dPoint(10, 10, 0), ON_3dPoint(20, 10, 0));
    // Grown boxes: 10.1 x 0.1 x 0.1 each (102.03 squared), meeting in 0.1^3 (0.03 squared) < 4e-4 * 102.03.
    EXPECT_FALSE(KAM_TopologicalSelectionOpImpl::EdgeBoxesOverlap(&a, &b, 0.1));
    const ON_LineCurve along(ON_3dPoint(10, 9.5, 0), ON_3dPoint(10, 20, 0));
    EXPECT_TRUE(KAM_TopologicalSelectionOpImpl::EdgeBoxesOverlap(&a, &along, 0.1));
    // Tiny edges never pass, whatever their overlap.
    const ON_LineCurve dot(ON_3dPoint(0, 0, 0), ON_3dPoint(0.001, 0, 0));
    EXPECT_FALSE(KAM_TopologicalSelectionOpImpl::EdgeBoxesOverlap(&dot, &dot, 0.0));

    // The two squares are box neighbours, yet never chained.
    const KAM_FeatureObj_ptr first = Add(Square(0, 0, 10));
    (void)Add(Square(10, 10, 10));
    (void)Add(Square(40, 0, 10));
    ASSERT_EQ(impl->Prepare(), 3);
    EXPECT_EQ(impl->GetTableEntry(0, 0), 1);
    EXPECT_EQ(impl->GetTableEntry(1, 0), 1);
    EXPECT_EQ(impl->GetTableEntry(2, 0), 0);
    EXPECT_EQ(impl->GetTableEntry(2, 1), 0);
    KAM_FeatureList seeds(10);
    seeds.Append(first);
    EXPECT_EQ(impl->Execute(seeds), 1);
    EXPECT_EQ(Chain(), (std::set<int>{0}));
}

// The table is made at the start with a small tolerance; a larger one later still finds the pair
// whose gap (0.3) lies between the two.
TEST_F(TopologicalSelection, ALaterLargerToleranceFindsPairsTheTableWasMadeBefore) {
    const KAM_FeatureObj_ptr a = Add(Square(0, 0));
    (void)Add(Square(1.3, 0));
    impl->m_positionTolerance = 0.1;
    ASSERT_EQ(impl->Prepare(), 2);
    KAM_FeatureList seeds(10);
    seeds.Append(a);
    EXPECT_EQ(impl->Execute(seeds), 1);
    impl->m_positionTolerance = 0.5;
    EXPECT_EQ(impl->Execute(seeds), 2);
    EXPECT_EQ(Chain(), (std::set<int>{0, 1}));
    impl->m_positionTolerance = 0.29;
    EXPECT_EQ(impl->Execute(seeds), 1);
}

TEST_F(TopologicalSelection, SeedsThatAreNoCandidatesGiveAnEmptyChain) {
    (void)Add(Square(0, 0));
    (void)Add(Square(1, 0));
    ASSERT_EQ(impl->Prepare(), 2);
    KAM_FeatureList seeds(10);
    EXPECT_EQ(impl->Execute(seeds), 0) << "no seeds";
    // Made after the preparation: not a candidate.
    seeds.Append(Add(Square(2, 0)));
    EXPECT_EQ(impl->Execute(seeds), 0);
    EXPECT_TRUE(Chain().empty());
    // A free copy has no host object.
    KAM_FeatureList free(10);
    free.Append(CreateRhinoObjectFromONGeometry(new ON_NurbsSurface(Square(0, 0))));
    EXPECT_EQ(impl->Execute(free), 0);
    EXPECT_EQ(impl->SelectResultsInDocument(), 0);
}

TEST_F(TopologicalSelection, OkSelectsTheChainsHostObjects) {
    const KAM_FeatureObj_ptr a = Add(Square(0, 0));
    (void)Add(Square(1, 0));
    (void)Add(Square(5, 0));
    ASSERT_EQ(impl->Prepare(), 3);
    KAM_FeatureList seeds(10);
    seeds.Append(a);
    EXPECT_EQ(impl->Execute(seeds), 2);
    EXPECT_EQ(impl->SelectResultsInDocument(), 2);
    int selected = 0;
    for (int i = 0; i < impl->GetCandidateCount(); ++i) {
        const auto* w = KAM_KindCast<const KAM_Rhino_Object>(impl->GetCandidates()[i].Get());
        selected += w->GetHostObject()->IsSelected() ? 1 : 0;
        EXPECT_EQ(w->GetHostObject()->IsSelected() != 0, impl->IsInChain(i));
    }
    EXPECT_EQ(selected, 2);
}

// A row of 300 squares of side 10: 300 members, handed over in batches that are multiples of 100 but
// for the last, every member drawn once.
TEST_F(TopologicalSelection, HandsTheChainOverInBatchesOfAHundred) {
    auto* probe = new ProbeContainer;
    impl = KAM_TopologicalSelectionOpImpl_ptr::Adopt(
        new KAM_TopologicalSelectionOpImpl(KAM_DisplayContainer_ptr::Adopt(probe)));
    KAM_FeatureList seeds(10);
    for (int i = 0; i < 300; ++i) {
        KAM_FeatureObj_ptr f = Add(Square(10.0 * i, 0, 10.0));
        if (i == 0) seeds.Append(f);
    }
    impl->m_shadedDisplay = false;
    ASSERT_EQ(impl->Execute(seeds), 300) << "the preparation runs when none was made";
    ASSERT_FALSE(probe->builds.empty());
    EXPECT_EQ(probe->builds.front(), 0) << "the run starts by emptying the container";
    probe->builds.erase(probe->builds.begin());
    int total = 0;
    for (size_t k = 0; k < probe->builds.size(); ++k) {
        total += probe->builds[k];
        if (k + 1 < probe->builds.size()) EXPECT_EQ(probe->builds[k] % 100, 0) << k;
    }
    EXPECT_EQ(total, 300);
    EXPECT_EQ(probe->GetCount(false), 300);
    EXPECT_GE(probe->builds.size(), 1u);
    EXPECT_LE(probe->builds.size(), 3u);
    EXPECT_FALSE(impl->GetDisplayThread()->IsRunning());

    // A new colour redraws the same chain at once, without a new growth.
    (void)probe->RemoveByKind(nullptr, false);
    impl->m_resultColor = 0x00FF00;
    ASSERT_TRUE(impl->StartDisplayThread());
    EXPECT_EQ(probe->builds.back(), 300);
    for (const auto& [id, d] : probe->GetDisplayables()) {
        const auto* s = KAM_KindCast<const KAM_DisplayableSurface>(d.Get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterSurface>(s->GetParameter().Get())->m_borderColor, 0x00FF00);
    }
}

TEST_F(TopologicalSelection, DisplayThreadDrawsOutlinesOrShadedMeshes) {
    const KAM_FeatureObj_ptr surface = Add(Square(0, 0));
    std::unique_ptr<ON_Brep> b(ON_BrepFromSurface(Square(2, 0), nullptr));
    KAM_FeatureObj_ptr brep;
    brep = CreateRhinoObjectWrapper(doc->AddBrepObject(*b), nullptr, nullptr, 16, nullptr, false);
    KAM_FeatureObj_ptr free;
    free = CreateRhinoObjectFromONGeometry(new ON_NurbsSurface(Square(4, 0)));
    KAM_FeatureList all(10);
    all.Append(surface);
    all.Append(brep);
    all.Append(free);
    for (bool shaded : {false, true}) {
        SCOPED_TRACE(shaded ? "shaded" : "outlines");
        ProbeContainer probe;
        KAM_TopologicalSelectionDisplayThread thread(&probe);
        KAM_DisplayParameterSurface_ptr p = thread.GetSurfaceDisplay();
        p->m_shaded = shaded;
        p->m_borderColor = p->m_isoColor = 0x0000FF;
        thread.SetDisplayParameters(p);
        ASSERT_TRUE(thread.SetObjects(all));
        ASSERT_TRUE(thread.BuildDisplayables());
        EXPECT_EQ(thread.GetObjects().GetCount(), 0);
        ASSERT_EQ(probe.GetCount(false), 3);
        std::vector<const KAM_Displayable*> made;
        for (const auto& [id, d] : probe.GetDisplayables()) made.push_back(d.Get());
        const auto* s = KAM_KindCast<const KAM_DisplayableSurface>(made[0]);
        const auto* br = KAM_KindCast<const KAM_DisplayableBrep>(made[1]);
        const auto* f = KAM_KindCast<const KAM_DisplayableSurface>(made[2]);
        ASSERT_TRUE(s && br && f) << made[0]->GetClassName() << " " << made[1]->GetClassName() << " "
                                  << made[2]->GetClassName() << " " << brep->GetClassName();
        EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterSurface>(s->GetParameter().Get())->m_borderColor, 0x0000FF);
        EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterSurface>(s->GetParameter().Get())->m_borderWidth, 2);
        EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterBrep>(br->GetParameter().Get())->m_color, 0x0000FF);
        EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterBrep>(br->GetParameter().Get())->m_width, 2);
        EXPECT_EQ(KAM_KindCast<KAM_DisplayParameterBrep>(br->GetParameter().Get())->m_shaded, shaded);
        EXPECT_EQ(s->m_renderMesh != nullptr, shaded);
        EXPECT_EQ(br->m_renderMeshes.size(), shaded ? 1u : 0u);
        EXPECT_EQ(s->m_material != nullptr, shaded);
        // Without a host object: an outline even when shaded.
        EXPECT_EQ(f->m_renderMesh, nullptr);
        EXPECT_EQ(f->m_material, nullptr);
        ASSERT_NE(thread.GetMaterial(), nullptr);
        EXPECT_EQ(thread.GetMaterial()->Diffuse(), ON_Color(static_cast<uint32_t>(0x0000FF)));
        EXPECT_EQ(probe.builds, (std::vector<int>{3}));
    }
}

TEST_F(TopologicalSelection, DisplayThreadRefusesObjectsWhileItRuns) {
    ProbeContainer probe;
    probe.holdFirstAdd = true;
    KAM_TopologicalSelectionDisplayThread thread(&probe);
    KAM_FeatureList first(10), second(10);
    first.Append(Add(Square(0, 0)));
    first.Append(Add(Square(1, 0)));
    second.Append(Add(Square(2, 0)));
    thread.GetSurfaceDisplay()->m_shaded = false;
    thread.SetDisplayParameters(thread.GetSurfaceDisplay());
    ASSERT_TRUE(thread.SetObjects(first));
    ASSERT_NE(thread.Start(), nullptr);
    probe.WaitInAdd();
    EXPECT_TRUE(thread.IsRunning());
    EXPECT_FALSE(thread.SetObjects(second));
    EXPECT_EQ(thread.GetObjects().GetCount(), 2) << "the pending list stays";
    probe.LetAddGoOn();
    thread.Stop(true);
    EXPECT_EQ(probe.builds, (std::vector<int>{2}));
    // Idle again: flags pick the members.
    const unsigned char flags[2] = {0, 1};
    ASSERT_TRUE(thread.SetObjects(first, flags));
    ASSERT_EQ(thread.GetObjects().GetCount(), 1);
    EXPECT_EQ(thread.GetObjects()[0].Get(), first[1].Get());
}

}  // namespace
