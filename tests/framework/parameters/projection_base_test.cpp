// Tests of the global projection base, its followers, and the feature options with their settings.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/rhino_settings_impl.h"
#include "document/events/model_event_handler.h"
#include "document/wrappers/feature_converter.h"
#include "document/wrappers/wrapper_factories.h"
#include "framework/parameters/feature_options.h"
#include "framework/parameters/par_factory.h"
#include "framework/parameters/projection_base.h"
#include "platform/opennurbs/on_nurbs_surface.h"
#include "platform/rhino/rhino_app.h"
#include "platform/rhino/rhino_doc.h"
#include "tests/framework/parameters/parameter_probe.h"
#include "tests/support/temp_folder.h"

using namespace parameter_test;

namespace {

// Records the kinds the projection base publishes.
class KindProbe : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(KindProbe, "KAM_EventSubscriber")

public:
    std::vector<int> kinds;
    static void On(KAM_EventSubscriber* s, KAM_Event* e, KAM_EventSubscriber_ptr&, int) {
        static_cast<KindProbe*>(s)->kinds.push_back(KAM_KindCast<KAM_GlobalProjectionBaseEvent>(e)->m_kind);
    }
    std::vector<int> Take() {
        std::vector<int> out;
        out.swap(kinds);
        return out;
    }
};

ON_NurbsSurface Plane(double z) {
    ON_NurbsSurface s(3, false, 2, 2, 2, 2);
    (void)s.MakeClampedUniformKnotVector(0, 1.0);
    (void)s.MakeClampedUniformKnotVector(1, 1.0);
    for (int i = 0; i < 2; ++i)
        for (int j = 0; j < 2; ++j) (void)s.SetCV(i, j, ON_3dPoint(i, j, z));
    return s;
}

class ProjectionBaseTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc = RhinoApp().NewDocument();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr::Adopt(new KAM_Rhino_FeatureConverter));
        probe = KAM_Ptr<KindProbe>::Adopt(new KindProbe);
        base->Subscribe(probe.Get(), KAM_GlobalProjectionBaseEvent(), &KindProbe::On);
        for (int i = 0; i < 3; ++i) {
            KAM_FeatureObj_ptr f;
            f = CreateRhinoObjectWrapper(doc->AddSurfaceObject(Plane(i)), nullptr, nullptr, 0, nullptr, false);
            surfaces.Append(f);
        }
    }
    void TearDown() override {
        base->Unsubscribe(probe.Get());
        base.Reset();
        KAM_GlobalProjectionBase::ReleaseInstance();  // the next test starts with a new base
        surfaces.Empty();
        SetFeatureConverter(KAM_Abstract_FeatureConverter_ptr());
        RhinoApp().CloseDocument();
    }
    KAM_FeatureList Surfaces(std::initializer_list<int> which) {
        KAM_FeatureList list(10);
        for (int i : which) list.Append(surfaces[i]);
        return list;
    }
    static KAM_ObjListParameter_ptr Follower(const char* key) {
        KAM_ObjListParameter_ptr p;
        p = KAM_ParFactory::CreateObjListParameter(KAM_ParameterList_ptr(), KAM_String(key), 1);
        return p;
    }
    static KAM_ParameterBase_ptr AsBase(const KAM_ObjListParameter_ptr& p) {
        KAM_ParameterBase_ptr b;
        b = p;
        return b;
    }

    CRhinoDoc* doc = nullptr;
    KAM_GlobalProjectionBase_ptr base = KAM_GlobalProjectionBase::Instance();
    KAM_Ptr<KindProbe> probe;
    KAM_FeatureList surfaces{10};
};

}  // namespace

TEST_F(ProjectionBaseTest, DefaultsAndTheBaseList) {
    EXPECT_TRUE(base->GetActive());
    EXPECT_TRUE(base->GetDisplay());
    EXPECT_EQ(base->GetUserCount(), 0);
    ASSERT_TRUE(base->GetBaseList());
    EXPECT_EQ(std::string(base->GetBaseList()->GetKey().c_str()), "GlobalSelectionBase");
    EXPECT_EQ(base->GetBaseList()->GetCount(), 0);
    KAM_GlobalProjectionBase_ptr again = KAM_GlobalProjectionBase::Instance();
    EXPECT_EQ(again.Get(), base.Get());
}

TEST_F(ProjectionBaseTest, FollowersTakeTheBaseOnceAndItsChanges) {
    KAM_ObjListParameter_ptr a = Follower("A"), b = Follower("B");
    auto watch = ProbeSubscriber::Make();
    watch->Watch(*a);
    watch->Watch(*b);
    // Nothing in the base: registering publishes kind 6 and changes nothing.
    EXPECT_FALSE(base->RegisterList(AsBase(a)));
    EXPECT_EQ(probe->Take(), std::vector<int>{6});
    EXPECT_TRUE(watch->Take().empty());

    base->SetBaseObjects(Surfaces({0, 1}), KAM_GlobalProjectionBaseEvent::kSetOtherwise);
    EXPECT_EQ(probe->Take(), std::vector<int>{4});
    EXPECT_EQ(watch->Take(), std::vector<std::string>{"A"});
    EXPECT_TRUE(IsEqual(a->GetFeatures(), Surfaces({0, 1})));
    EXPECT_TRUE(IsEqual(base->GetBaseList()->GetFeatures(), Surfaces({0, 1})));

    // A new follower takes the two surfaces; registering it again does nothing.
    EXPECT_TRUE(base->RegisterList(AsBase(b)));
    EXPECT_EQ(probe->Take(), std::vector<int>{6});
    EXPECT_EQ(watch->Take(), std::vector<std::string>{"B"});
    EXPECT_TRUE(IsEqual(b->GetFeatures(), Surfaces({0, 1})));
    EXPECT_TRUE(base->RegisterList(AsBase(b)));
    EXPECT_TRUE(probe->Take().empty());
    EXPECT_EQ(base->GetFollowerCount(), 2);

    // The same objects again: no follower changes, the kind still goes out.
    base->SetBaseObjects(Surfaces({0, 1}), KAM_GlobalProjectionBaseEvent::kSetFromDialog);
    EXPECT_EQ(probe->Take(), std::vector<int>{3});
    EXPECT_TRUE(watch->Take().empty());

    // Unregistered followers no longer follow; unregistering twice does nothing.
    base->UnregisterList(AsBase(a));
    base->UnregisterList(AsBase(a));
    EXPECT_EQ(probe->Take(), std::vector<int>{6});
    base->SetBaseObjects(Surfaces({2}), KAM_GlobalProjectionBaseEvent::kSetOtherwise);
    EXPECT_EQ(watch->Take(), std::vector<std::string>{"B"});
    EXPECT_TRUE(IsEqual(a->GetFeatures(), Surfaces({0, 1})));
    EXPECT_TRUE(IsEqual(b->GetFeatures(), Surfaces({2})));
}

TEST_F(ProjectionBaseTest, ClosingTheDocumentResetsTheBase) {
    KAM_ObjListParameter_ptr a = Follower("A");
    auto watch = ProbeSubscriber::Make();
    watch->Watch(*a);
    base->SetBaseObjects(Surfaces({0, 1}), KAM_GlobalProjectionBaseEvent::kSetOtherwise);
    base->RegisterList(AsBase(a));
    base->SetUserCount(2);
    probe->Take();
    watch->Take();
    KAM_CloseDocumentEvent close;
    KAM_ModelEventHandler::Instance()->Publish(close);
    EXPECT_EQ(probe->Take(), (std::vector<int>{1, 5}));
    EXPECT_EQ(watch->Take(), std::vector<std::string>{"A"});
    EXPECT_EQ(base->GetBaseList()->GetCount(), 0);
    EXPECT_EQ(a->GetCount(), 0);
    EXPECT_EQ(base->GetFollowerCount(), 0);
    EXPECT_EQ(base->GetUserCount(), 0);
    EXPECT_FALSE(base->GetDisplay());
    // The display already off: only kind 5.
    KAM_ModelEventHandler::Instance()->Publish(close);
    EXPECT_EQ(probe->Take(), std::vector<int>{5});
}

TEST_F(ProjectionBaseTest, FeatureOptionsFromTheOptionsFile) {
    KAM_FeatureOptions_ptr options = KAM_FeatureOptions::Instance();
    KAM_TestFolder folder;
    KAM_RhinoSettingsImpl store;
    store.SetLocation(nullptr, L"Norvel\\Test\\");
    if (!options->GetLoaded()) {
        EXPECT_EQ(options->GetSelectResults(), 0);
        EXPECT_EQ(options->GetChainSelection(), 0);
    }
    // No file: select results, no chain selection, the base active and shown (no event: unchanged).
    LoadFeatureOptions(&store);
    EXPECT_TRUE(options->GetLoaded());
    EXPECT_EQ(options->GetSelectResults(), 1);
    EXPECT_EQ(options->GetChainSelection(), 0);
    EXPECT_TRUE(base->GetActive());
    EXPECT_TRUE(base->GetDisplay());
    EXPECT_TRUE(probe->Take().empty());
    // Every switch the other way round: the base's flags announce their change.
    for (const wchar_t* key : {KAM_kSelectResultsKey, KAM_kProjectionBaseActiveKey, KAM_kProjectionBaseDisplayKey})
        ASSERT_TRUE(store.SetPlyraOption(key, false));
    ASSERT_TRUE(store.SetPlyraOption(KAM_kChainSelectionKey, true));
    LoadFeatureOptions(&store);
    EXPECT_EQ(options->GetSelectResults(), 0);
    EXPECT_EQ(options->GetChainSelection(), 1);
    EXPECT_FALSE(base->GetActive());
    EXPECT_FALSE(base->GetDisplay());
    EXPECT_EQ(probe->Take(), (std::vector<int>{0, 1}));
    LoadFeatureOptions(nullptr);  // no store: the defaults
    EXPECT_EQ(options->GetSelectResults(), 1);
    EXPECT_EQ(probe->Take(), (std::vector<int>{0, 1}));
}
