// The parameter tree and value parameters: event order, lookup, iteration, copying, cloning,
// invalidation and the setters' change rules.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "core/trace.h"
#include "framework/parameters/par_factory.h"
#include "tests/support/temp_folder.h"
#include "tests/framework/parameters/parameter_probe.h"

using namespace parameter_test;

namespace {

using F = KAM_ParFactory;

// [a, L(b, c), d] under "root", every value at its default so that nothing is flagged.
struct Tree {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    KAM_ValueParameter_ptr a{F::CreateIntParameter(root, "a", 0, 1)};
    KAM_ParameterList_ptr L = F::CreateParameterList(root, "L", 1);
    KAM_ValueParameter_ptr b{F::CreateIntParameter(L, "b", 0, 1)};
    KAM_ValueParameter_ptr c{F::CreateDoubleParameter(L, "c", 0.0, 1)};
    KAM_ValueParameter_ptr d{F::CreateBoolParameter(root, "d", false, 1)};
    TreeGuard guard{root};
};

using Events = std::vector<std::string>;

}  // namespace

// One table of who hears what, in which order: model and UI trees, lists and arrays.
TEST(ParameterTree, EventOrder) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::function<void(Tree&, KAM_ParameterListUI&, ProbeSubscriber&)> act;
        Events expected;
    };
    const Case cases[] = {
        {"setter with notify: the leaf at once, its lists at the dispatch",
         [](Tree& t, KAM_ParameterListUI&, ProbeSubscriber&) {
             t.b->SetIntValue(1, true);
             t.root->DispatchModified();
         },
         {"b", "L", "root"}},
        {"setter without notify: the leaf's event comes from the dispatch, before its lists",
         [](Tree& t, KAM_ParameterListUI&, ProbeSubscriber&) {
             t.b->SetIntValue(1, false);
             t.root->DispatchModified();
         },
         {"b", "L", "root"}},
        {"children before their list, the root last",
         [](Tree& t, KAM_ParameterListUI&, ProbeSubscriber&) {
             t.d->SetBoolValue(true, false);
             t.c->SetDoubleValue(2.5, false);
             t.a->SetIntValue(7, false);
             t.root->DispatchModified();
         },
         {"a", "c", "L", "d", "root"}},
        {"an equal value changes nothing",
         [](Tree& t, KAM_ParameterListUI&, ProbeSubscriber&) {
             t.b->SetIntValue(0, true);
             t.c->SetDoubleValue(0.0, false);
             t.root->DispatchModified();
         },
         {}},
        {"a flagged child under an unflagged list sends nothing",
         [](Tree& t, KAM_ParameterListUI&, ProbeSubscriber&) {
             KAM_ValueParameter_ptr loose = KAM_ValueParameter_ptr::Adopt(
                 new KAM_ValueParameter(ParTypeIntValue, KAM_EventSubscriber_ptr(), "loose", 1));
             loose->SetIntValue(4, false);
             ASSERT_TRUE(t.L->AddParameter(KAM_ParameterBase_ptr(loose)));
             t.root->DispatchModified();
         },
         {}},
        {"a NaN is never equal: every setting is a change",
         [nan](Tree& t, KAM_ParameterListUI&, ProbeSubscriber&) {
             t.c->SetDoubleValue(nan, true);
             t.c->SetDoubleValue(nan, true);
             t.root->DispatchModified();
         },
         {"c", "c", "L", "root"}},
        {"toggling twice sends two events",
         [](Tree& t, KAM_ParameterListUI&, ProbeSubscriber&) {
             t.d->ToggleBoolValue(true);
             t.d->ToggleBoolValue(true);
             t.root->DispatchModified();
         },
         {"d", "d", "root"}},
        {"a second dispatch finds nothing",
         [](Tree& t, KAM_ParameterListUI&, ProbeSubscriber&) {
             t.b->SetIntValue(2, false);
             t.root->DispatchModified();
             t.root->DispatchModified();
         },
         {"b", "L", "root"}},
        {"an array sends its own event first, then its elements'",
         [](Tree& t, KAM_ParameterListUI&, ProbeSubscriber& probe) {
             KAM_ParameterArray_ptr array = F::CreatePointToolArrayParameter(t.root, "T");
             array->GetOrAddElement(1, -1, false);
             t.root->DispatchModified();
             probe.Watch(*array);
             KAM_ParameterList_ptr element = array->GetElementList(0);
             probe.Watch(*element);
             KAM_ValueParameter_ptr position = Value(*element, "TPosToolParListToolPosition");
             probe.Watch(*position);
             position->SetPointValue(KAM_Point3d(0, 0, 1), false);
             t.root->DispatchModified();
         },
         {"root", "T", "TPosToolParListToolPosition", "TPosToolParList", "root"}},
        {"a UI write: the model's event comes before the UI subscribers are called",
         [](Tree&, KAM_ParameterListUI& ui, ProbeSubscriber&) { Value(ui, "c")->SetDoubleValue(0.25, true); },
         {"c", "ui:c"}},
        {"a UI write of the value held changes nothing",
         [](Tree&, KAM_ParameterListUI& ui, ProbeSubscriber&) { Value(ui, "c")->SetDoubleValue(0.0, true); },
         {}},
        {"model to UI: exactly one event per changed UI parameter, then the UI lists",
         [](Tree& t, KAM_ParameterListUI& ui, ProbeSubscriber&) {
             t.b->SetIntValue(9, false);
             t.d->SetBoolValue(true, false);
             t.root->DispatchModified();
             ui.SyncFromModel();
         },
         {"b", "L", "d", "root", "ui:b", "ui:L", "ui:d", "ui:root"}},
        {"a model change without dispatch reaches the UI the same way",
         [](Tree& t, KAM_ParameterListUI& ui, ProbeSubscriber&) {
             t.a->SetIntValue(3, false);
             t.root->ResetModifiedFlags();
             ui.SyncFromModel();
         },
         {"ui:a", "ui:root"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Tree t;
        KAM_ParameterListUI_ptr ui =
            KAM_ParameterListUI_ptr::Adopt(new KAM_ParameterListUI(KAM_EventSubscriber_ptr(), t.root));
        TreeGuard uiGuard(ui);
        Probe_ptr probe = ProbeSubscriber::Make();
        probe->WatchTree(*t.root);
        probe->WatchTree(*ui);
        c.act(t, *ui, *probe);
        EXPECT_EQ(probe->Take(), c.expected);
    }
}

TEST(ParameterTree, DumpToTheTraceSink) {
    KAM_TestFolder folder;
    const std::string file = folder.Sub("trace.txt");
    Tree t;
    KAM_ValueParameter_ptr angle{F::CreateAngleParameter(t.L, "an", 0.5)};
    KAM_ValueParameter_ptr ints{F::CreateIntListParameter(t.root, "ints", 1, 10)};
    KAM_Array<int> four;
    for (int i = 1; i <= 4; ++i) four.Append(i);
    ints->SetIntListValue(four, false);
    t.root->Dump(0, KAM_ParameterBase::kDumpIdentity);  // no sink: nothing, no failure
    {
        KAM_TraceSink sink(KAM_String(file.c_str()));
        t.root->Dump(0, KAM_ParameterBase::kDumpIdentity | KAM_ParameterBase::kDumpTypes |
                            KAM_ParameterBase::kDumpModified | KAM_ParameterBase::kDumpChildren);
    }
    const std::string text = KAM_TestFolder::ReadBytes(file).value_or("");
    for (const char* expected : {" Key = root  Id = ", "  KAM_ParameterList",
                                 "  Type = ParTypeList   ModifiedFlag = true", "    Key = a  Id = ", "    iVal = 0",
                                 "       Key = an  Id = ", "  Type = ParTypeDoubleValue  ExtType = ParTypeAngleValue",
                                 "       dVal = 0.500000", "    intArr  - size = 4 1 2 3 ...  ", "    bVal = false"})
        EXPECT_NE(text.find(expected), std::string::npos) << expected << "\n" << text;
}

TEST(ParameterTree, LookupFindsPreOrderFirst) {
    Tree t;
    KAM_ValueParameter_ptr later{F::CreateIntParameter(t.root, "b", 5, 1)};  // a sibling after L
    ASSERT_TRUE(later);
    KAM_ParameterBase_ptr found;
    ASSERT_TRUE(t.root->FindParameter("b", found, true));
    EXPECT_TRUE(found == t.b) << "the grandchild inside L comes before the later sibling";
    ASSERT_TRUE(t.root->FindParameter("b", found, false));
    EXPECT_TRUE(found == later);
    EXPECT_FALSE(t.root->FindParameter("c", found, false));
    EXPECT_TRUE(found.IsEmpty());
    EXPECT_FALSE(t.root->FindParameter("root", found, true)) << "the list itself never matches";
    EXPECT_FALSE(t.root->FindParameter("B", found, true)) << "keys are case-sensitive";

    // AddParameter refuses a direct duplicate only.
    const int count = t.root->GetCount();
    KAM_ParameterBase_ptr again = KAM_ParameterBase_ptr::Adopt(new KAM_ValueParameter(ParTypeIntValue, t.root, "a", 1));
    EXPECT_FALSE(t.root->AddParameter(again));
    EXPECT_FALSE(t.root->AddParameter(KAM_ParameterBase_ptr()));
    EXPECT_EQ(t.root->GetCount(), count);
    KAM_ParameterBase_ptr inner = KAM_ParameterBase_ptr::Adopt(new KAM_ValueParameter(ParTypeIntValue, t.L, "a", 1));
    EXPECT_TRUE(t.L->AddParameter(inner)) << "the same key one level down does not block";

    EXPECT_EQ(t.root->GetIntValue("missing"), 0);
    t.root->ResetModifiedFlags();
    t.root->SetIntValue("missing", 4);
    EXPECT_FALSE(t.root->IsModified());
    t.root->SetIntValue("b", 4);
    EXPECT_EQ(t.b->GetIntValue(), 4);
    EXPECT_EQ(t.root->GetIntValue("b"), 4);
}

TEST(ParameterTree, IterationIsPreOrder) {
    Tree t;
    for (bool recursive : {true, false}) {
        std::string seen;
        KAM_ParameterBase_ptr p;
        for (bool more = t.root->GetFirst(p, recursive); more; more = t.root->GetNext(p)) seen += p->GetKey().c_str();
        EXPECT_EQ(seen, recursive ? "aLbcd" : "aLd");
    }
    KAM_ParameterList_ptr empty = F::CreateRootParameterList("empty", 0);
    KAM_ParameterBase_ptr p;
    EXPECT_FALSE(empty->GetFirst(p, true));
    EXPECT_FALSE(empty->GetNext(p));
    empty->Invalidate();
}

TEST(ParameterTree, CloneIsDeepAndLocked) {
    Tree t;
    t.c->SetDoubleValue(1.5, false);
    t.root->ResetModifiedFlags();
    KAM_ParameterList_ptr clone(t.root->Clone());
    TreeGuard cloneGuard(clone);
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->IsLocked());
    EXPECT_EQ(clone->GetPersistFlag(), 0);
    EXPECT_FALSE(clone->IsSame(*t.root)) << "a clone has its own id";

    KAM_ValueParameter_ptr cloneC = Value(*clone, "c");
    ASSERT_TRUE(cloneC);
    EXPECT_NE(cloneC.Get(), t.c.Get());
    EXPECT_EQ(cloneC->GetDoubleValue(), 1.5);
    EXPECT_EQ(cloneC->GetPersistFlag(), 1) << "value clones keep their persist flag";
    KAM_ParameterBase_ptr cloneL;
    ASSERT_TRUE(clone->FindParameter("L", cloneL, false));
    EXPECT_EQ(cloneL->GetPersistFlag(), 0) << "list clones are not persistent";
    cloneC->SetDoubleValue(-3.0, false);
    EXPECT_EQ(t.c->GetDoubleValue(), 1.5) << "a change of the clone does not reach the original";

    // A locked list takes no CopyFrom until it is invalidated.
    KAM_ParameterList_ptr target = F::CreateRootParameterList("target", 0);
    target->CopyFrom(KAM_ParameterBase_ptr(t.root));
    EXPECT_TRUE(target->IsLocked());
    EXPECT_EQ(target->GetKey(), KAM_String("root"));
    EXPECT_EQ(target->GetCount(), 3);
    KAM_ParameterList_ptr other = F::CreateRootParameterList("other", 0);
    F::CreateIntParameter(other, "z", 1, 1);
    target->CopyFrom(KAM_ParameterBase_ptr(other));
    EXPECT_EQ(target->GetCount(), 3);
    target->Invalidate();
    EXPECT_FALSE(target->IsLocked());
    target->CopyFrom(KAM_ParameterBase_ptr(other));
    EXPECT_EQ(target->GetCount(), 1);
    target->Invalidate();
    other->Invalidate();
}

TEST(ParameterTree, CopyAndSyncByKey) {
    Tree from, to;
    from.b->SetIntValue(11, false);
    from.c->SetDoubleValue(0.5, false);
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->WatchTree(*to.root);

    to.root->SyncData(*from.root);
    EXPECT_TRUE(probe->Take().empty()) << "synchronising only marks";
    EXPECT_EQ(to.b->GetIntValue(), 11);
    EXPECT_TRUE(to.b->IsModified() && to.L->IsModified() && to.root->IsModified());
    to.root->DispatchModified();
    EXPECT_EQ(probe->Take(), (Events{"b", "c", "L", "root"}));

    // CopyData with notify: each changed child publishes as it is copied.
    from.a->SetIntValue(8, false);
    to.root->CopyData(*from.root, true);
    EXPECT_EQ(probe->Take(), (Events{"a"}));
    to.root->DispatchModified();
    EXPECT_EQ(probe->Take(), (Events{"root"}));

    // CopyValuesByKey walks the other list, storage types must agree.
    KAM_ParameterList_ptr flat = F::CreateRootParameterList("flat", 0);
    TreeGuard flatGuard(flat);
    F::CreateIntParameter(flat, "b", 21, 1);
    F::CreateIntParameter(flat, "c", 5, 1);  // an int where the tree holds a double
    to.root->CopyValuesByKey(*flat, true);
    EXPECT_EQ(to.b->GetIntValue(), 21);
    EXPECT_EQ(to.c->GetDoubleValue(), 0.5);
    EXPECT_EQ(probe->Take(), (Events{"b", "L", "root"}));

    // Arguments of the wrong kind are ignored.
    to.c->CopyData(*to.b, true);
    to.root->CopyData(*to.b, true);
    EXPECT_EQ(to.c->GetDoubleValue(), 0.5);
    EXPECT_TRUE(probe->Take().empty());
}

TEST(ParameterTree, InvalidateFreesTheTree) {
    // 1 + 10 + 100 lists and 900 values: a cycle of references that only Invalidate breaks. Leak
    // detection checks that every node goes.
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    KAM_ParameterBase_ptr leaf;
    for (int i = 0; i < 10; ++i) {
        KAM_ParameterList_ptr level1 = F::CreateParameterList(root, KAM_String(i), 1);
        for (int j = 0; j < 10; ++j) {
            KAM_ParameterList_ptr level2 = F::CreateParameterList(level1, KAM_String(j), 1);
            for (int k = 0; k < 9; ++k) leaf = F::CreateDoubleParameter(level2, KAM_String(k), k, 1);
        }
    }
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->Watch(*root);
    probe->Watch(*leaf);
    root->Invalidate();
    EXPECT_EQ(probe->Take(), (Events{"invalidate:8", "invalidate:root"})) << "children hear of it before the root";
    EXPECT_EQ(root->GetCount(), 0);
    EXPECT_TRUE(leaf->GetFather().IsEmpty());
    EXPECT_EQ(leaf->RefCount(), 1) << "nothing but this test holds the leaf";
    EXPECT_EQ(root->RefCount(), 1);
    root.Reset();
}

TEST(ValueParameter, SettersAndTheirChanges) {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    TreeGuard guard(root);
    KAM_ValueParameter_ptr ints{F::CreateIntListParameter(root, "ints", 1, 10)};
    KAM_ValueParameter_ptr texts{F::CreateWStringListParameter(root, "texts", 1, 10)};
    KAM_ValueParameter_ptr flag{F::CreateBoolParameter(root, "flag", true, 1)};
    KAM_ValueParameter_ptr text{F::CreateStringParameter(root, "text", "")};
    root->ResetModifiedFlags();

    KAM_Array<int> two;
    two.Append(4);
    two.Append(5);
    ints->SetIntListValue(two, false);
    EXPECT_TRUE(ints->SetListSize(5));
    ASSERT_EQ(ints->GetIntListValue().GetCount(), 5);
    EXPECT_EQ(ints->GetIntListValue()[1], 5);
    EXPECT_EQ(ints->GetIntListValue()[4], 0);
    root->ResetModifiedFlags();

    struct Case {
        const char* name;
        std::function<bool()> act;  // the operation's answer
        bool answer;
        bool marks;
    };
    const Case cases[] = {
        {"SetListSize(-1) answers false", [&] { return ints->SetListSize(-1); }, false, false},
        {"SetListSize marks nothing", [&] { return ints->SetListSize(3); }, true, false},
        {"an element setter in range", [&] { return ints->SetIntListElement(9, 2, false); }, true, true},
        {"an element setter with the held value", [&] { return ints->SetIntListElement(4, 0, false); }, true, false},
        {"an element setter at the count", [&] { return ints->SetIntListElement(1, 3, false); }, false, false},
        {"an element setter below 0", [&] { return ints->SetIntListElement(1, -1, false); }, false, false},
        {"a text element out of range", [&] { return texts->SetWStringListElement(L"x", 0, false); }, false, false},
        {"an element setter of another kind", [&] { return ints->SetDoubleListElement(1.0, 0, false); }, false, false},
        {"RemoveListElement at the count", [&] { return ints->RemoveListElement(3, false); }, false, false},
        {"RemoveListElement marks without comparing", [&] { return ints->RemoveListElement(0, false); }, true, true},
        {"ResetValue leaves a bool alone",
         [&] {
             flag->ResetValue(false);
             return flag->GetBoolValue();
         },
         true, false},
        {"ResetValue of an empty text",
         [&] {
             text->ResetValue(false);
             return true;
         },
         true, false},
        {"a null text always marks",
         [&] {
             text->SetStringValue(nullptr, false);
             return text->GetStringValue().IsEmpty();
         },
         true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        root->ResetModifiedFlags();
        EXPECT_EQ(c.act(), c.answer);
        EXPECT_EQ(root->IsModified(), c.marks);
    }
    ASSERT_EQ(ints->GetIntListValue().GetCount(), 2);
    EXPECT_EQ(ints->GetIntListValue()[0], 5);
    EXPECT_EQ(ints->GetIntListValue()[1], 9);
}

TEST(ValueParameter, PointsVectorsAndPlanes) {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    TreeGuard guard(root);
    KAM_ValueParameter_ptr point{F::CreatePointParameter(root, "p", 1)};
    KAM_ValueParameter_ptr vector{F::CreateVectorParameter(root, "v", 1)};
    KAM_ValueParameter_ptr plane{F::CreatePlaneParameter(root, "pl", 1)};
    KAM_ValueParameter_ptr list{F::CreateDoubleListParameter(root, "list", 1, 10)};
    EXPECT_FALSE(root->IsModified()) << "defaults flag nothing";

    KAM_Point3d p(9, 9, 9), v(9, 9, 9);
    point->GetPointValue(p);
    vector->GetPointValue(v);
    EXPECT_EQ(p, KAM_Point3d(0, 0, 0));
    EXPECT_EQ(v, KAM_Point3d(1, 0, 0));
    KAM_Plane out;
    EXPECT_FALSE(plane->GetPlaneValue(out)) << "a new plane parameter holds no plane";

    Probe_ptr probe = ProbeSubscriber::Make();
    probe->Watch(*point);
    point->SetPointValue(KAM_Point3d(0, 0, 0), true);
    point->SetPointValue(KAM_Point3d(0, 2, 0), true);
    EXPECT_EQ(probe->Take(), (Events{"p"}));

    KAM_Plane world;
    plane->SetPlaneValue(world, false);
    ASSERT_TRUE(plane->GetPlaneValue(out));
    EXPECT_EQ(out, world);
    // A stored normal that is not the cross product of the rebuilt axes is refused.
    KAM_Array<double> tilted(plane->GetDoubleListValue());
    tilted[11] = 0.999;
    plane->SetDoubleListValue(tilted, false);
    EXPECT_FALSE(plane->GetPlaneValue(out));

    KAM_Array<double> seven;
    for (int i = 0; i < 7; ++i) seven.Append(i);
    list->SetDoubleListValue(seven, false);
    KAM_Array<KAM_Point3d> points;
    points.Append(KAM_Point3d());
    EXPECT_FALSE(list->GetPointListValue(points));
    EXPECT_TRUE(points.IsEmpty());
    EXPECT_TRUE(list->RemoveListElement(6, false));
    ASSERT_TRUE(list->GetPointListValue(points));
    ASSERT_EQ(points.GetCount(), 2);
    EXPECT_EQ(points[1], KAM_Point3d(3, 4, 5));

    point->ResetValue(false);
    p = KAM_Point3d(7, 7, 7);
    point->GetPointValue(p);
    EXPECT_EQ(p, KAM_Point3d(7, 7, 7)) << "a reset point has no coordinates";
}

TEST(ValueParameter, CopyAndClone) {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    TreeGuard guard(root);
    KAM_ValueParameter_ptr x{F::CreateDoubleParameter(root, "x", 2.5, 1)};
    KAM_ValueParameter_ptr y{F::CreateDoubleParameter(root, "y", 2.5, 0)};
    KAM_ValueParameter_ptr n{F::CreateIntParameter(root, "n", 4, 1)};

    // CopyData forgets a pending change when the values are equal.
    y->SetDoubleValue(1.0, false);
    y->SetDoubleValue(2.5, false);
    ASSERT_TRUE(y->IsModified());
    y->CopyData(*x, false);
    EXPECT_FALSE(y->IsModified());
    n->CopyData(*x, false);
    EXPECT_EQ(n->GetIntValue(), 4) << "other storage types are ignored";

    KAM_ValueParameter_ptr clone(x->Clone());
    ASSERT_TRUE(clone);
    EXPECT_EQ(clone->GetPersistFlag(), 1);
    EXPECT_EQ(clone->GetKey(), x->GetKey());
    EXPECT_EQ(clone->GetDoubleValue(), 2.5);
    EXPECT_NE(clone->GetId(), x->GetId());
    EXPECT_FALSE(clone->IsSame(*x));
    EXPECT_TRUE(x->IsSame(*x));
    clone->Invalidate();
}

// A subscriber may drop the last reference to the parameter that tells it of a change (a dialog's
// Cancel ends the run that owns its parameters): the dispatch ends on the parameter it started on.
TEST(ParameterTree, ASubscriberMayReleaseTheParameterItHears) {
    KAM_ValueParameter_ptr loose =
        KAM_ValueParameter_ptr::Adopt(new KAM_ValueParameter(ParTypeIntValue, KAM_EventSubscriber_ptr(), "loose", 1));
    const KAM_Ptr<ProbeSubscriber> probe = ProbeSubscriber::Make();
    probe->Watch(*loose);
    probe->onChange = [&](KAM_ParameterBase&) { loose.Reset(); };
    loose->SetIntValue(2, true);
    EXPECT_FALSE(loose);
    // The change, then the invalidation its release publishes once the dispatch has ended.
    EXPECT_EQ(probe->Take(), (Events{"loose", "invalidate:?"}));
}
