// The options list: each row kind's user action with the notification code and row it sends the
// parent, greyed rows and a hidden list refusing, the edit's types and limits, the combo box filled
// when it opens, rows removed while they are notified, and rows released with the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/rhino/rhino_ui_options_list.h"

namespace {

using Note = CRhinoUiOptionsListCtrlNotification;

// The list's parent: records each notification as "code row-text".
class Parent : public CWnd {
public:
    std::vector<std::string> log;
    std::vector<WPARAM> ids;
    // Set: the handler deletes the row it is told of.
    bool delete_on_notice = false;

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == CRhinoUiOptionsListCtrl::m_custom_win_msg_id) {
            const auto* n = reinterpret_cast<const Note*>(lParam);
            std::string text;
            for (const wchar_t* c = n->m_item ? n->m_item->Text() : L""; *c; ++c) text += static_cast<char>(*c);
            log.push_back(std::to_string(n->m_code) + " " + text);
            ids.push_back(wParam);
            if (delete_on_notice) delete n->m_item;
            return 0;
        }
        return CWnd::WindowProc(message, wParam, lParam);
    }
};

class List : public CRhinoUiOptionsListCtrl {
public:
    std::vector<std::string> steps;
    std::vector<const wchar_t*> entries = {L"English", L"Deutsch"};
    void OnEndEditItem(CRhinoUiOptionsListCtrlEditBox&) override { steps.push_back("end edit"); }
    bool PopulateItemComboBox(CRhinoUiOptionsListCtrlComboBox& c) override {
        steps.push_back("populate");
        c.ResetContent();
        for (const wchar_t* e : entries) (void)c.AddString(e);
        return true;
    }
    void OnItemComboBoxSelChanged(CRhinoUiOptionsListCtrlComboBox&) override { steps.push_back("selection changed"); }
};

class OptionsListFixture : public ::testing::Test {
protected:
    OptionsListFixture() {
        EXPECT_TRUE(
            parent.CreateEx(0, nullptr, L"Options parent", WS_POPUP | WS_VISIBLE, 0, 0, 300, 400, nullptr, nullptr));
        list.SetIndentItems(true);
        list.SetBorders(0, 0, 0, 0);
        EXPECT_TRUE(list.CreateOptionsList(WS_VISIBLE, RECT{0, 0, 300, 400}, &parent, 77));
        list.ModifyListStyle(0, 2);
        header.SetText(L"Surfaces");
        header.SetFullRowItem(true);
        check.SetText(L"Spans");
        check.SetCheckText(L"Spans");
        check.SetIndentLevel(1);
        button.SetText(L"Select");
        edit.SetLabel(L"Scale: ");
        edit.SetEditType(CRhinoUiOptionsListCtrlEditBox::integer_edit);
        edit.SetIncludeSpinner(true);
        edit.SetMin(true, 1);
        edit.SetMax(true, 100);
        edit.SetAllowEmpty(false);
        edit.SetNumber(1);
        combo.SetLabel(L"Language");
        for (CRhinoUiOptionsListCtrlItem* i :
             std::vector<CRhinoUiOptionsListCtrlItem*>{&header, &check, &button, &edit, &combo})
            EXPECT_GE(list.AddItem(i), 0);
    }

    Parent parent;
    List list;
    CRhinoUiOptionsListCtrlStaticText header;
    CRhinoUiOptionsListCtrlCheckBox check;
    CRhinoUiOptionsListCtrlPushButton button;
    CRhinoUiOptionsListCtrlEditBox edit;
    CRhinoUiOptionsListCtrlComboBox combo;
};

TEST_F(OptionsListFixture, EachRowKindsActionNotifiesItsCodeAndRow) {
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.ListStyle(), 2u);
    EXPECT_EQ(edit.Index(), 3);
    EXPECT_STREQ(edit.Text(), L"1");
    struct Case {
        const char* what;
        std::function<bool()> act;
        bool accepted;
        std::vector<std::string> log;
    };
    const std::vector<Case> cases = {
        {"press", [&] { return list.PressButton(2); }, true, {"0 Select"}},
        {"check", [&] { return list.ToggleCheck(1); }, true, {"1 Spans"}},
        {"uncheck", [&] { return list.ToggleCheck(1); }, true, {"1 Spans"}},
        {"type 7", [&] { return list.EnterText(3, L"7"); }, true, {"6 7"}},
        {"type above the maximum", [&] { return list.EnterText(3, L"101"); }, false, {}},
        {"type below the minimum", [&] { return list.EnterText(3, L"0"); }, false, {}},
        {"type a real into an integer", [&] { return list.EnterText(3, L"2.5"); }, false, {}},
        {"type nothing where it is not allowed", [&] { return list.EnterText(3, L" "); }, false, {}},
        {"type a word", [&] { return list.EnterText(3, L"seven"); }, false, {}},
        {"choose", [&] { return list.ChooseEntry(4, L"Deutsch"); }, true, {"2 Deutsch"}},
        {"choose no entry", [&] { return list.ChooseEntry(4, L"deutsch"); }, false, {}},
        {"press a check box", [&] { return list.PressButton(1); }, false, {}},
        {"check a header", [&] { return list.ToggleCheck(0); }, false, {}},
        {"a row outside", [&] { return list.PressButton(5); }, false, {}},
        {"a negative row", [&] { return list.ToggleCheck(-1); }, false, {}},
    };
    for (const Case& c : cases) {
        parent.log.clear();
        EXPECT_EQ(c.act(), c.accepted) << c.what;
        EXPECT_EQ(parent.log, c.log) << c.what;
    }
    EXPECT_EQ(check.GetCheck(), 0);
    EXPECT_EQ(edit.IntValue(), 7);
    EXPECT_STREQ(edit.Text(), L"7");
    EXPECT_EQ(combo.GetCurSel(), 1);
    EXPECT_EQ(list.steps, (std::vector<std::string>{"end edit", "populate", "selection changed", "populate"}));
    for (WPARAM id : parent.ids) EXPECT_EQ(id, 77u);
}

TEST_F(OptionsListFixture, GreyedRowsAndAHiddenListRefuse) {
    check.SetEnabled(false, true);
    button.SetEnabled(false);
    EXPECT_FALSE(list.ToggleCheck(1));
    EXPECT_FALSE(list.PressButton(2));
    EXPECT_EQ(check.GetCheck(), 0);
    check.SetEnabled(true);
    EXPECT_TRUE(list.ToggleCheck(1));
    list.ShowWindow(SW_HIDE);
    EXPECT_FALSE(list.ToggleCheck(1));
    EXPECT_EQ(parent.log, std::vector<std::string>{"1 Spans"});
}

TEST_F(OptionsListFixture, RealEditsKeepTheirDecimalsAndLimits) {
    edit.SetEditType(CRhinoUiOptionsListCtrlEditBox::real_edit);
    edit.SetNumberOfDecimals(4);
    edit.SetNumber(1);
    EXPECT_STREQ(edit.Text(), L"1.0000");
    edit.SetNonZero(true);
    edit.SetMin(false, 0);
    edit.SetMax(false, 0);
    const std::vector<std::pair<const wchar_t*, bool>> typed = {
        {L"2.5", true},  {L"-3", true},    {L"0", false}, {L"1e400", false},
        {L"nan", false}, {L"1.5x", false}, {L"", false},
    };
    for (const auto& [text, ok] : typed) EXPECT_EQ(list.EnterText(3, text), ok) << static_cast<int>(ok);
    EXPECT_DOUBLE_EQ(edit.Number(), -3.0);
    EXPECT_STREQ(edit.Text(), L"-3.0000");
    // An empty input, once allowed, keeps the number.
    edit.SetAllowEmpty(true);
    EXPECT_TRUE(list.EnterText(3, L""));
    EXPECT_DOUBLE_EQ(edit.Number(), -3.0);
    // A text edit takes anything.
    edit.SetEditType(CRhinoUiOptionsListCtrlEditBox::text_edit);
    EXPECT_TRUE(list.EnterText(3, L"free text"));
    EXPECT_STREQ(edit.Text(), L"free text");
}

TEST_F(OptionsListFixture, AnEmptyComboBoxStaysClosed) {
    list.entries.clear();
    EXPECT_FALSE(list.ChooseEntry(4, L"English"));
    EXPECT_TRUE(parent.log.empty());
}

TEST_F(OptionsListFixture, ARowDeletedWhileNotifiedOrBeforeLeavesTheList) {
    auto* extra = new CRhinoUiOptionsListCtrlCheckBox;
    extra->SetText(L"Extra");
    EXPECT_EQ(list.AddItem(extra), 5);
    EXPECT_EQ(list.AddItem(extra), -1);  // in a list already
    parent.delete_on_notice = true;
    EXPECT_TRUE(list.ToggleCheck(5));
    EXPECT_EQ(list.GetItemCount(), 5);
    EXPECT_EQ(list.GetItem(5), nullptr);
    parent.delete_on_notice = false;
    // A row the caller deleted is gone from the list; acting on its old index is refused.
    auto* gone = new CRhinoUiOptionsListCtrlPushButton;
    EXPECT_EQ(list.InsertItem(0, gone), 0);
    EXPECT_EQ(header.Index(), 1);
    delete gone;
    EXPECT_EQ(header.Index(), 0);
    EXPECT_FALSE(list.PressButton(5));
}

TEST(OptionsList, RowsWithAutomaticDeletionGoWithTheList) {
    Parent parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, L"P", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
    CRhinoUiOptionsListCtrlCheckBox kept;
    {
        CRhinoUiOptionsListCtrl list;
        EXPECT_FALSE(list.CreateOptionsList(WS_VISIBLE, RECT{0, 0, 10, 10}, nullptr, 1));
        ASSERT_TRUE(list.CreateOptionsList(WS_VISIBLE, RECT{0, 0, 10, 10}, &parent, 1));
        EXPECT_EQ(CRhinoUiOptionsListCtrl::FromWindow(list.m_hWnd), &list);
        auto* owned = new CRhinoUiOptionsListCtrlStaticText;
        owned->SetAutoDelete(true);
        (void)list.AddItem(owned);  // LeakSanitizer sees it if the list keeps it
        (void)list.AddItem(&kept);
    }
    EXPECT_EQ(kept.OptionsList(), nullptr);
    EXPECT_EQ(kept.Index(), -1);
}

}  // namespace
