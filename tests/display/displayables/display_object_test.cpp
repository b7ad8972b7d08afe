// Display objects, their container's matching, removal and events, and the display options with
// their settings.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "core/event_classes.h"
#include "core/rhino_settings_impl.h"
#include "display/displayables/display_object.h"
#include "display/displayables/display_options.h"
#include "tests/support/temp_folder.h"

namespace {

struct Heard {
    bool single, redraw, all;
    int kind;
    std::string name;
    bool operator==(const Heard&) const = default;
};

std::ostream& operator<<(std::ostream& os, const Heard& h) {
    return os << "{" << h.single << h.redraw << h.all << " " << h.kind << " '" << h.name << "'}";
}

// Records every display event it hears.
class DisplayListener : public KAM_EventSubscriber {
    KAM_DECLARE_KIND(DisplayListener, "KAM_EventSubscriber")

public:
    std::vector<Heard> heard;

    void Listen(KAM_EventSubscriber& publisher) { publisher.Subscribe(this, KAM_DisplayEvent(), &OnDisplay); }
    std::vector<Heard> Take() { return std::exchange(heard, {}); }

private:
    static void OnDisplay(KAM_EventSubscriber* self, KAM_Event* event, KAM_EventSubscriber_ptr&, int) {
        const auto* e = KAM_KindCast<KAM_DisplayEvent>(event);
        ASSERT_NE(e, nullptr);
        static_cast<DisplayListener*>(self)->heard.push_back(
            {e->m_objectChanged, e->m_value, e->m_allChanged, e->m_changeKind, e->m_objectName.c_str()});
    }
};

KAM_BaseUnknown_ptr Thing() { return KAM_BaseUnknown_ptr::Adopt(new KAM_BaseUnknown); }

KAM_DisplayObject_ptr Object(const char* name, const KAM_BaseUnknown_ptr& source,
                             KAM_DisplayParameter_ptr parameter = KAM_DisplayParameter_ptr()) {
    return KAM_DisplayObject_ptr::Adopt(new KAM_DisplayObject(name, source, parameter, false));
}

std::vector<const KAM_BaseUnknown*> Sources(const KAM_DisplayObjectContainer& c) {
    std::vector<const KAM_BaseUnknown*> out;
    for (int i = 0; i < c.GetCount(); ++i) out.push_back(c.GetAt(i)->m_source.Get());
    return out;
}

struct ContainerFixture : ::testing::Test {
    KAM_DisplayObjectContainer_ptr container = KAM_DisplayObjectContainer_ptr::Adopt(new KAM_DisplayObjectContainer);
    KAM_Ptr<DisplayListener> listener = KAM_Ptr<DisplayListener>::Adopt(new DisplayListener);
    KAM_BaseUnknown_ptr a = Thing(), b = Thing();
    ContainerFixture() { listener->Listen(*container); }
    ~ContainerFixture() override { container->ClearSubscriptions(); }
};

TEST_F(ContainerFixture, AddRefusesAnObjectOfTheSameNameAndSource) {
    const auto line = KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterLine);
    const auto point = KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterPoint);
    EXPECT_TRUE(container->Add(Object("Res_1", a, line)));
    EXPECT_FALSE(container->Add(Object("Res_1", a, point)));  // another parameter changes nothing
    EXPECT_TRUE(container->Add(Object("Res_2", a)));
    EXPECT_TRUE(container->Add(Object("Res_1", b)));
    EXPECT_TRUE(container->Add(Object("Res_1", KAM_BaseUnknown_ptr())));
    EXPECT_FALSE(container->Add(Object("Res_1", KAM_BaseUnknown_ptr())));
    // An absent name is not the empty name, and both differ from a case variant.
    EXPECT_TRUE(container->Add(Object(nullptr, a)));
    EXPECT_FALSE(container->Add(Object(nullptr, a)));
    EXPECT_TRUE(container->Add(Object("", a)));
    EXPECT_TRUE(container->Add(Object("res_1", a)));
    EXPECT_FALSE(container->Add(KAM_DisplayObject_ptr()));
    EXPECT_EQ(container->GetCount(), 7);
    EXPECT_EQ(container->GetAt(0)->m_parameter.Get(), line.Get());
    EXPECT_TRUE(listener->Take().empty());
}

TEST_F(ContainerFixture, FindByNameMatchesWholeNamesAndNoneFindsTheUnnamed) {
    ASSERT_TRUE(container->Add(Object("Res_3", a)));
    ASSERT_TRUE(container->Add(Object(nullptr, a)));
    ASSERT_TRUE(container->Add(Object("Res_3", b)));
    ASSERT_TRUE(container->Add(Object("Res_30", b)));
    std::vector<KAM_DisplayObject_ptr> found = {Object("stale", a)};
    container->FindByName("Res_3", found);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0]->m_source.Get(), a.Get());
    EXPECT_EQ(found[1]->m_source.Get(), b.Get());
    container->FindByName(nullptr, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_FALSE(found[0]->m_name.HasBuffer());
    container->FindByName("Nothing", found);
    EXPECT_TRUE(found.empty());
}

TEST_F(ContainerFixture, RemoveByNameRemovesOnlyThatNameAndEmptyRemovesAll) {
    const KAM_BaseUnknown_ptr c = Thing();
    ASSERT_TRUE(container->Add(Object("Res_3", a)));
    ASSERT_TRUE(container->Add(Object("RES_3", b)));
    ASSERT_TRUE(container->Add(Object("Res_3", b)));
    ASSERT_TRUE(container->Add(Object("SelectionFeedback", c)));
    ASSERT_TRUE(container->Add(Object("Res_3", c)));

    EXPECT_TRUE(container->RemoveByName("Res_3", true));
    EXPECT_EQ(Sources(*container), (std::vector<const KAM_BaseUnknown*>{b.Get(), c.Get()}));
    EXPECT_EQ(container->GetAt(0)->m_name, "RES_3");
    EXPECT_TRUE(listener->Take().empty());
    EXPECT_FALSE(container->RemoveByName("Res_3", true));

    ASSERT_TRUE(container->Add(Object(nullptr, a)));
    EXPECT_TRUE(container->RemoveByName(nullptr, false));  // the unnamed only
    EXPECT_EQ(container->GetCount(), 2);

    EXPECT_TRUE(container->RemoveByName("", true));
    EXPECT_EQ(container->GetCount(), 0);
    EXPECT_EQ(listener->Take(), (std::vector<Heard>{{true, true, false, 0, ""}}));
    EXPECT_FALSE(container->RemoveByName("", true));
    EXPECT_FALSE(container->RemoveAll(false));
    EXPECT_TRUE(listener->Take().empty());
}

TEST_F(ContainerFixture, RemovedObjectsAreReleased) {
    KAM_DisplayObject_ptr kept = Object("Res_1", a);
    ASSERT_TRUE(container->Add(kept));
    for (int i = 0; i < 12; ++i) ASSERT_TRUE(container->Add(Object("Res_1", Thing())));  // past the capacity
    EXPECT_EQ(kept->RefCount(), 2);
    EXPECT_TRUE(container->RemoveByName("Res_1", false));
    EXPECT_EQ(kept->RefCount(), 1);
    EXPECT_EQ(a->RefCount(), 2);  // the fixture's and the kept object's
}

TEST_F(ContainerFixture, RemoveBySourceWithAndWithoutAName) {
    ASSERT_TRUE(container->Add(Object("Res_1", a)));
    ASSERT_TRUE(container->Add(Object("Res_2", a)));
    ASSERT_TRUE(container->Add(Object("Res_1", b)));
    ASSERT_TRUE(container->Add(Object(nullptr, a)));

    EXPECT_TRUE(container->RemoveBySource("Res_2", a));
    EXPECT_EQ(listener->Take(), (std::vector<Heard>{{true, false, false, 0, "Res_2"}}));
    EXPECT_FALSE(container->RemoveBySource("Res_2", a));
    EXPECT_FALSE(container->RemoveBySource("Res_1", Thing()));
    EXPECT_TRUE(listener->Take().empty());

    EXPECT_TRUE(container->RemoveBySource("", a));  // every name, the unnamed included
    EXPECT_EQ(Sources(*container), (std::vector<const KAM_BaseUnknown*>{b.Get()}));
    EXPECT_EQ(listener->Take(), (std::vector<Heard>{{true, false, false, 0, ""}}));

    ASSERT_TRUE(container->Add(Object(nullptr, KAM_BaseUnknown_ptr())));
    ASSERT_TRUE(container->Add(Object("Res_1", KAM_BaseUnknown_ptr())));
    EXPECT_TRUE(container->RemoveBySource(nullptr, KAM_BaseUnknown_ptr()));  // no source, no name
    EXPECT_EQ(container->GetCount(), 2);
}

TEST_F(ContainerFixture, PublishChangeAndRequestRedrawFlags) {
    container->PublishChange("Res_4", true);
    container->PublishChange("Res_4", false);
    container->RequestRedraw("Res_4");
    EXPECT_EQ(listener->Take(), (std::vector<Heard>{{true, true, false, 0, "Res_4"},
                                                    {true, false, false, 0, "Res_4"},
                                                    {false, true, false, 0, "Res_4"}}));
}

TEST(DisplayOptions, NewOptionsAreOffWithScaleOne) {
    const KAM_PlyraDisplayOptions options;
    EXPECT_FALSE(options.m_loaded);
    for (int i = 0; i < KAM_OptCount; ++i) EXPECT_EQ(options.GetOption(i), 0) << i;
    EXPECT_EQ(options.m_displayScale, 1);
    EXPECT_EQ(options.GetOption(KAM_OptCount), 0);

    KAM_PlyraDisplayOptions::DeleteInstance();
    const KAM_PlyraDisplayOptions_ptr first = KAM_PlyraDisplayOptions::Instance();
    EXPECT_EQ(KAM_PlyraDisplayOptions::Instance().Get(), first.Get());
    EXPECT_FALSE(first->m_loaded);
    KAM_PlyraDisplayOptions::DeleteInstance();
}

TEST(DisplayOptions, ScaleIsOfferedOnlyWithTheVariableAndStaysInRange) {
    const char* saved = std::getenv("KAM_SCALE_DISPLAY");
    const std::string keep = saved ? saved : "";
    ::unsetenv("KAM_SCALE_DISPLAY");
    EXPECT_FALSE(KAM_PlyraDisplayOptions::IsScaleOffered());
    ::setenv("KAM_SCALE_DISPLAY", "", 1);  // any value, the empty one too
    EXPECT_TRUE(KAM_PlyraDisplayOptions::IsScaleOffered());
    if (saved)
        ::setenv("KAM_SCALE_DISPLAY", keep.c_str(), 1);
    else
        ::unsetenv("KAM_SCALE_DISPLAY");

    KAM_PlyraDisplayOptions options;
    for (const auto& [given, held] : {std::pair{7, 7}, {0, 1}, {-3, 1}, {100, 100}, {101, 100}}) {
        options.SetDisplayScale(given);
        EXPECT_EQ(options.m_displayScale, held) << given;
    }
}

TEST(DisplayOptions, LoadReadsTheOptionsFileWithItsDefaults) {
    KAM_TestFolder folder;
    KAM_RhinoSettingsImpl store;
    store.SetLocation(nullptr, L"Norvel\\Test\\");
    KAM_PlyraDisplayOptions missing;
    EXPECT_TRUE(missing.Load(store));
    EXPECT_TRUE(missing.m_loaded);
    const int defaults[KAM_OptCount] = {1, 1, 0, 0, 1, 0, 0, 1};
    for (int i = 0; i < KAM_OptCount; ++i) EXPECT_EQ(missing.GetOption(i), defaults[i]) << i;

    ASSERT_TRUE(store.SetPlyraOption(L"UseShading", false));
    ASSERT_TRUE(store.SetPlyraOption(L"CurveSegments", true));
    ASSERT_TRUE(store.Write(L"99999999999", L"ShadingTransparent", L"settings", KAM_kPlyraOptionsFile));
    KAM_PlyraDisplayOptions stored;
    EXPECT_FALSE(stored.Load(store));  // the unreadable switch keeps its default
    EXPECT_EQ(stored.GetOption(KAM_OptUseShading), 0);
    EXPECT_EQ(stored.GetOption(KAM_OptCurveSegments), 1);
    EXPECT_EQ(stored.GetOption(KAM_OptShineThrough), 0);
    EXPECT_EQ(stored.GetOption(KAM_OptShadingTransparent), 1);
}

TEST(DisplayOptions, SetOptionWritesAndAnnouncesOnlyAChange) {
    KAM_TestFolder folder;
    KAM_RhinoSettingsImpl store;
    store.SetLocation(nullptr, L"Norvel\\Test\\");
    auto options = KAM_PlyraDisplayOptions_ptr::Adopt(new KAM_PlyraDisplayOptions);
    auto listener = KAM_Ptr<DisplayListener>::Adopt(new DisplayListener);
    listener->Listen(*options);

    EXPECT_TRUE(options->SetOption(KAM_OptCurveSegments, true, store));
    EXPECT_TRUE(options->SetOption(KAM_OptCurveSegments, true, store));
    EXPECT_TRUE(options->SetOption(KAM_OptCurveSegments, false, store));
    EXPECT_EQ(listener->Take(), (std::vector<Heard>{{false, false, true, 5, ""}, {false, false, true, 5, ""}}));
    bool value = true;
    ASSERT_TRUE(store.GetBool(L"CurveSegments", value, true, KAM_kPlyraOptionsFile));
    EXPECT_FALSE(value);

    // Writing the value it already holds stores it too, so the file follows the user.
    EXPECT_TRUE(options->SetOption(KAM_OptSurfaceShowUV, false, store));
    ASSERT_TRUE(store.GetBool(L"SurfaceShowUV", value, true, KAM_kPlyraOptionsFile));
    EXPECT_FALSE(value);
    EXPECT_TRUE(listener->Take().empty());

    EXPECT_FALSE(options->SetOption(KAM_OptCount, true, store));
    EXPECT_FALSE(options->SetOption(-1, true, store));
    options->PublishAllChanged(0);
    EXPECT_EQ(listener->Take(), (std::vector<Heard>{{false, false, true, 0, ""}}));
    options->ClearSubscriptions();
}

}  // namespace
