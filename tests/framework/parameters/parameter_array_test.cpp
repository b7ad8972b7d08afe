// Parameter arrays and their views: the id lists around the change event, mirroring between arrays,
// the UI array's first synchronisation, element selection and the modified tool ids.
#include <gtest/gtest.h>

#include "framework/parameters/par_factory.h"
#include "framework/parameters/parameter_access.h"
#include "tests/framework/parameters/parameter_probe.h"

using namespace parameter_test;

namespace {

using F = KAM_ParFactory;
using Ids = std::vector<int>;
using Events = std::vector<std::string>;

Ids ToIds(const KAM_Array<int>& a) { return Ids(a.begin(), a.end()); }

Ids ElementIds(const KAM_ParameterArray& array) {
    Ids out;
    for (int i = 0; i < array.GetElementCount(); ++i) out.push_back(array.GetElement(i)->GetElementId());
    return out;
}

// A point-tool array "T" under "root" with elements of the given ids, dispatched, so nothing is pending.
struct ToolArray {
    KAM_ParameterList_ptr root = F::CreateRootParameterList("root", 1);
    KAM_ParameterArray_ptr array = F::CreatePointToolArrayParameter(root, "T");
    TreeGuard guard{root};
    explicit ToolArray(const Ids& ids) {
        for (int id : ids) array->GetOrAddElement(id, -1, false);
        root->DispatchModified();
    }
};

}  // namespace

TEST(ParameterArray, IdListsAreReadInsideTheChangeHandler) {
    ToolArray t({1, 2, 3});
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->Watch(*t.root);
    probe->Watch(*t.array);
    probe->WatchTree(*t.array->GetElement(1));
    Ids added, modified, deleted;
    probe->onChange = [&](KAM_ParameterBase& p) {
        if (&p != t.array.Get()) return;
        added = ToIds(t.array->GetAddedElements());
        modified = ToIds(t.array->GetModifiedElements());
        deleted = ToIds(t.array->GetDeletedElements());
    };

    // A value inside element 2 changes, element 1 goes, element 7 comes.
    KAM_ParameterToolArrayAccess view(t.array);
    KAM_ValueParameter_ptr position(view.FindChild("TPosToolParListToolPosition", 1));
    ASSERT_TRUE(position);
    position->SetPointValue(KAM_Point3d(1, 1, 1), false);
    t.array->RemoveElement(0, false);
    t.array->GetOrAddElement(7, -1, false);
    t.root->DispatchModified();

    EXPECT_EQ(added, (Ids{7}));
    EXPECT_EQ(modified, (Ids{2}));
    EXPECT_EQ(deleted, (Ids{1}));
    EXPECT_TRUE(t.array->GetAddedElements().IsEmpty()) << "empty right after the handler";
    EXPECT_TRUE(t.array->GetModifiedElements().IsEmpty());
    EXPECT_TRUE(t.array->GetDeletedElements().IsEmpty());
    // The array's own event first, then the elements', then the root's.
    EXPECT_EQ(probe->Take(), (Events{"T", "TPosToolParListToolPosition", "TPosToolParList", "root"}));
    EXPECT_EQ(ElementIds(*t.array), (Ids{2, 3, 7}));
}

TEST(ParameterArray, IdListRules) {
    ToolArray t({});
    KAM_ParameterBase_ptr element = t.array->GetOrAddElement(4, -1, false);
    KAM_ValueParameter_ptr flag(KAM_ParameterToolArrayAccess(t.array).GetItemSelectionFlag(0));
    flag->SetBoolValue(true, false);
    EXPECT_EQ(ToIds(t.array->GetModifiedElements()), Ids{})
        << "an element added in this cycle is reported as added only";
    KAM_ParameterBase_ptr copy = element->Clone();
    copy->SetElementId(4);
    t.array->InsertElement(copy, 0, false);
    EXPECT_EQ(ToIds(t.array->GetAddedElements()), (Ids{4})) << "an id already listed is recorded once";
    t.array->AddNewElement(4);
    EXPECT_EQ(ToIds(t.array->GetAddedElements()), (Ids{4, 4})) << "AddNewElement does not test";
    t.array->RemoveElement(-1, false);
    EXPECT_EQ(ToIds(t.array->GetDeletedElements()), (Ids{4})) << "added and removed in one cycle is in both";
    t.array->RemoveElement(-1, false);
    EXPECT_EQ(ToIds(t.array->GetDeletedElements()), (Ids{4})) << "no current element after a removal";
    t.array->RemoveAllElements(false);
    EXPECT_EQ(ToIds(t.array->GetDeletedElements()), (Ids{-1}));
    EXPECT_TRUE(t.array->GetAddedElements().IsEmpty());
    EXPECT_EQ(t.array->GetElementCount(), 0);

    // SetModified on an array with nothing modified still publishes.
    t.root->DispatchModified();
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->Watch(*t.array);
    t.array->SetModified(true);
    EXPECT_EQ(probe->Take(), (Events{"T"}));

    // Without a template nothing can be made.
    KAM_ParameterArray_ptr bare = F::CreateParameterArray(t.root, "bare", KAM_ParameterBase_ptr());
    EXPECT_TRUE(bare->GetOrAddElement(1, -1, false).IsEmpty());
    EXPECT_TRUE(bare->AddNewElement(1).IsEmpty());
    EXPECT_TRUE(t.array->GetElement(5).IsEmpty());
    EXPECT_EQ(t.array->IndexOfElementId(5), -1);
}

TEST(ParameterArray, CopyDataMirrorsIds) {
    ToolArray from({1, 2, 3});
    ToolArray to({2, 4});
    to.array->CopyData(*from.array, false);
    EXPECT_EQ(ElementIds(*to.array), (Ids{1, 2, 3}));
    EXPECT_EQ(ToIds(to.array->GetDeletedElements()), (Ids{4}));
    EXPECT_EQ(ToIds(to.array->GetAddedElements()), (Ids{1, 3}));
    for (int i = 0; i < 3; ++i) EXPECT_EQ(KAM_ParameterToolArrayAccess(to.array).GetItemId(i)->GetIntValue(), i + 1);

    // Equal arrays with nothing pending: nothing changes.
    to.root->DispatchModified();
    to.array->SyncData(*from.array);
    EXPECT_TRUE(to.array->GetAddedElements().IsEmpty());
    EXPECT_FALSE(to.array->IsModified());

    KAM_ParameterArray_ptr clone(from.array->Clone());
    ASSERT_TRUE(clone);
    EXPECT_TRUE(clone->IsModified());
    EXPECT_EQ(ToIds(clone->GetAddedElements()), (Ids{1, 2, 3}));
    EXPECT_EQ(ToIds(clone->GetDeletedElements()), (Ids{-1}));
    clone->Invalidate();
}

TEST(ParameterArray, UiArrayFirstSynchronisation) {
    ToolArray model({3, 5});
    KAM_ParameterArrayUI_ptr ui(model.array->CreateUIParameter(KAM_EventSubscriber_ptr()));
    ASSERT_TRUE(ui);
    TreeGuard guard(ui);
    EXPECT_EQ(ElementIds(*ui), (Ids{-1, -1}));
    EXPECT_TRUE(ui->GetElement(0)->GetFather().IsEmpty()) << "the first mirrors have no father";
    ui->SyncData(*model.array);
    EXPECT_EQ(ElementIds(*ui), (Ids{3, 5}));
    EXPECT_EQ(ToIds(ui->GetDeletedElements()), (Ids{-1, -1}));
    EXPECT_EQ(ToIds(ui->GetAddedElements()), (Ids{3, 5}));
    EXPECT_TRUE(ui->GetElement(0)->GetFather() == ui) << "later mirrors have the UI array as father";
    EXPECT_TRUE(ui->GetElement(0)->IsKindOf("KAM_ParameterListUI"));

    // UI to model: a new UI element is made through the model's own; a removal reaches the model
    // through SetModified.
    ui->GetOrAddElement(9, -1, false);
    EXPECT_EQ(ElementIds(*model.array), (Ids{3, 5, 9}));
    ui->RemoveElement(0, false);
    ui->SetModified(false);
    EXPECT_EQ(ElementIds(*model.array), (Ids{5, 9}));
}

TEST(ParameterArray, SelectionThroughTheView) {
    ToolArray model({1, 2, 3});
    KAM_ParameterArrayUI_ptr ui(model.array->CreateUIParameter(KAM_EventSubscriber_ptr()));
    TreeGuard guard(ui);
    ui->SyncData(*model.array);
    ui->DispatchModified();
    EXPECT_FALSE(AnyElementExtraFlag(ui));

    KAM_ParameterToolArrayAccess view(ui);
    Probe_ptr probe = ProbeSubscriber::Make();
    probe->Watch(*ui);
    for (int i = 0; i < 3; ++i) probe->Watch(*view.GetItemUI(i));
    view.SelectElement(true, false, 0);
    view.SelectElement(true, false, 1);
    probe->Take();
    view.SelectElement(true, true, 2);
    // Deselections of the two selected elements, then the selection of the third: each the item's and
    // the array's attribute events, then the array's change event as the flag is recorded.
    EXPECT_EQ(probe->Take(), (Events{"attr:ItemId", "attr:T", "ui:T", "attr:ItemId", "attr:T", "ui:T", "attr:ItemId",
                                     "attr:T", "ui:T"}));
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(view.GetItemUI(i)->GetAttributes().m_selected, i == 2);
        EXPECT_EQ(view.GetItemSelectionFlag(i)->GetBoolValue(), i == 2);
    }
    EXPECT_TRUE(AnyElementExtraFlag(ui));

    probe->Take();
    view.SelectElement(true, false, 2);
    EXPECT_TRUE(probe->Take().empty()) << "the value already in place publishes and records nothing";
    EXPECT_TRUE(ui->GetModifiedElements().IsEmpty());
    EXPECT_FALSE(AnyElementExtraFlag(KAM_ParameterArrayUI_ptr()));
}

TEST(ParameterArray, ModifiedItemIdsAndIndexOfItemId) {
    ToolArray t({1, 2, 3});
    KAM_ParameterToolArrayAccess view(t.array);
    KAM_ValueParameter_ptr(view.FindChild("TPosToolParListToolPosition", 2))
        ->SetPointValue(KAM_Point3d(0, 0, 1), false);
    KAM_Array<int> ids;
    ASSERT_TRUE(view.SyncWithIds(ids, "ToolPosition"));
    EXPECT_EQ(ToIds(ids), (Ids{3}));
    t.root->DispatchModified();
    ids.SetCount(0);
    EXPECT_FALSE(view.SyncWithIds(ids, "ToolPosition")) << "nothing after the dispatch";

    EXPECT_EQ(view.IndexOfItemId(2), 1);
    EXPECT_EQ(view.IndexOfItemId(8), -1);
    // An element without an int "ItemId" counts as -1, whatever its element id says.
    KAM_ParameterList_ptr plain = F::CreateRootParameterList("plain", 0);
    t.array->InsertElement(KAM_ParameterBase_ptr(plain), 0, false);
    plain->SetElementId(2);
    EXPECT_EQ(view.IndexOfItemId(-1), 0);
    EXPECT_EQ(view.IndexOfItemId(2), 2);
    EXPECT_EQ(KAM_ParameterToolArrayAccess(KAM_ParameterBase_ptr(plain)).IndexOfItemId(2), -1) << "a list is no array";

    // The item-list view finds the children by suffix.
    KAM_ParameterList_ptr items = F::CreateItemListParameter(t.root, "Items");
    KAM_ParameterListViewAccess itemView(items);
    ASSERT_TRUE(itemView.GetItemDblClick());
    EXPECT_TRUE(itemView.GetItemDblClick()->GetBoolValue());
    EXPECT_EQ(itemView.GetItemList()->GetKey(), KAM_String("ItemsItemList"));
    EXPECT_TRUE(KAM_ParameterListViewAccess(t.array).GetSelItems().IsEmpty());
}

// A silent write into one element of a UI array reaches that element of the model alone, found by
// its id when the two arrays' orders differ, and each array records just that id.
TEST(ParameterArray, AWriteThroughTheUiArrayTakesOneElementIntoTheModel) {
    const auto point = [](const KAM_ParameterArray& array, int index) {
        KAM_Point3d p(0, 0, 0);
        KAM_ParameterToolArrayAccess view{KAM_ParameterArray_ptr(const_cast<KAM_ParameterArray*>(&array))};
        KAM_ValueParameter_ptr(view.FindChild("TPosToolParListToolPosition", index))->GetPointValue(p);
        return p;
    };
    const auto write = [](const KAM_ParameterArrayUI_ptr& ui, int index, const KAM_Point3d& p) {
        KAM_ParameterToolArrayAccess view{KAM_ParameterArray_ptr(ui)};
        KAM_ValueParameter_ptr(view.FindChild("TPosToolParListToolPosition", index))->SetPointValue(p, false);
    };
    const struct {
        const char* name;
        bool removeFirstOfModel;  // the model loses its first element, the mirror keeps it
    } cases[] = {{"same order", false}, {"model shifted by one", true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ToolArray model({1, 2, 3, 4});
        KAM_ParameterArrayUI_ptr ui(model.array->CreateUIParameter(KAM_EventSubscriber_ptr()));
        TreeGuard guard(ui);
        ui->SyncData(*model.array);
        ui->DispatchModified();
        if (c.removeFirstOfModel) model.array->RemoveElement(0, false);
        model.root->DispatchModified();
        const int shift = c.removeFirstOfModel ? 1 : 0;

        write(ui, 2, KAM_Point3d(1, 2, 3));  // id 3
        EXPECT_EQ(point(*model.array, 2 - shift).z, 3.0);
        for (int i = 0; i < model.array->GetElementCount(); ++i)
            if (i != 2 - shift) EXPECT_EQ(point(*model.array, i).z, 0.0) << "model element " << i;
        EXPECT_EQ(ToIds(model.array->GetModifiedElements()), (Ids{3}));
        EXPECT_EQ(ToIds(ui->GetModifiedElements()), (Ids{3}));

        write(ui, 3, KAM_Point3d(0, 0, 4));  // id 4
        EXPECT_EQ(point(*model.array, 3 - shift).z, 4.0);
        EXPECT_EQ(point(*model.array, 2 - shift).z, 3.0);
        EXPECT_EQ(ToIds(model.array->GetModifiedElements()), (Ids{3, 4}));
        EXPECT_EQ(ToIds(ui->GetModifiedElements()), (Ids{3, 4}));
        EXPECT_EQ(ElementIds(*model.array), c.removeFirstOfModel ? (Ids{2, 3, 4}) : (Ids{1, 2, 3, 4}))
            << "a write adds and removes no element";
    }
}
