// The shell's tables as linked into a program: the command table and its id lookup, the menu groups,
// the menu singleton before a plug-in is recorded, the help URL builder, the name tables of the
// commands and analyses, and the framework family template.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/locale.h"
#include "framework/commands/command_family.h"
#include "platform/windows/user/win_message_box.h"
#include "tests/support/command_run_doubles.h"
#include "ui/shell/definition.h"
#include "ui/shell/kam_cmds.h"
#include "ui/shell/rhino_command.h"
#include "ui/shell/shell_names.h"

namespace {

TEST(CommandTable, RowsFromThePlaceholderToTheEndRowWithUniqueIdsAndTheirScripts) {
    ASSERT_EQ(KAM_kCmdRowCount, 51);
    EXPECT_EQ(KAMCmds[0].id, KAM_CommandId::kNone);
    EXPECT_STREQ(KAMCmds[0].menuText, L"----- do not remove -----");
    EXPECT_STREQ(KAMCmds[0].script, L"");
    EXPECT_EQ(KAMCmds[50].id, KAM_CommandId::kNone);
    EXPECT_EQ(KAMCmds[50].menuText, nullptr);
    std::set<int> ids;
    for (int i = 1; i < 50; ++i) {
        const KAM_CmdRow& row = KAMCmds[i];
        const int id = KAM_IdNumber(row.id);
        EXPECT_TRUE(ids.insert(id).second) << id;
        EXPECT_EQ(FindKAMCmd(id), &row);
        const std::wstring script = row.script;
        if (id == 20 || id == 21 || id == 45)
            EXPECT_TRUE(script.empty()) << id;
        else if (id == 61)
            EXPECT_EQ(script, L"!TQSubmeshCreation");
        else
            EXPECT_EQ(script.rfind(L"! ", 0), 0u) << id;
    }
    EXPECT_EQ(FindKAMCmd(0), &KAMCmds[0]);  // the placeholder, not the end row
    for (int unknown : {-1, 1, 19, 31, 93, 999}) EXPECT_EQ(FindKAMCmd(unknown), nullptr) << unknown;
    EXPECT_STREQ(FindKAMCmd(47)->menuText, L"");
    EXPECT_STREQ(FindKAMCmd(47)->script, L"! _TQAnalysisBackground");
    EXPECT_STREQ(FindKAMCmd(59)->script, L"! TQWriteWebGL File");
}

TEST(CommandTable, MenuGroupsAnswerTheirProductCodesAndStartEmpty) {
    const struct {
        int id;
        bool found;
        const char* code;
    } cases[] = {{3, true, "MOD"}, {4, true, "WGL"}, {5, false, "kept"}, {0, false, "kept"}};
    for (const auto& c : cases) {
        KAM_String code("kept");
        EXPECT_EQ(FindMenuGroupCode(c.id, code), c.found) << c.id;
        EXPECT_STREQ(code.c_str(), c.code) << c.id;
    }
    ASSERT_EQ(KAM_StaticMenuGroups().size(), 2u);
    for (const KAM_MenuGroup& group : KAM_StaticMenuGroups()) EXPECT_TRUE(group.items.empty()) << group.id;
    EXPECT_STREQ(GetPlugInProductCode().c_str(), "MOD");
}

// A command whose help topic is fixed.
class TopicCommand : public KAM_CRhinoCommand {
public:
    ON_UUID CommandUUID() const override { return ON_UUID{}; }
    const wchar_t* EnglishCommandName() override { return L"TestTopic"; }
    void PrepareHelpUrl() override {
        ++prepared;
        (void)BuildHelpUrl(L"Topic.htm");
    }
    void SetUrl(const wchar_t* url) { m_helpUrl = url; }
    int prepared = 0;
};

int CountBoxes(const std::wstring& text, const std::wstring&, UINT, void* context) {
    static_cast<std::vector<std::wstring>*>(context)->push_back(text);
    return 0;
}

TEST(MenuDefinition, BeforeAPlugInIsRecordedNothingIsBuiltAndHelpUrlsStayAsTheyWere) {
    KAM_Definition_ptr definition;
    ASSERT_TRUE(definition);
    ASSERT_EQ(definition->GetPlugIn(), nullptr);
    EXPECT_FALSE(definition->BeginMenuGroup(3));
    EXPECT_EQ(definition->GetCurrentGroupId(), 0);
    EXPECT_TRUE(definition->GetGroups().empty());
    // Without a current group nothing is appended, and nothing is built.
    definition->AddMenuCommand(22);
    definition->AddMenuSeparator();
    definition->BeginSubmenu(L"S");
    definition->EndSubmenu();
    EXPECT_TRUE(definition->GetGroups().empty());
    EXPECT_EQ(definition->BuildMenu(), nullptr);
    EXPECT_STREQ(GetPlugInDisplayName().c_str(), L"");

    TopicCommand command;
    ON_wString url(L"kept");
    EXPECT_TRUE(command.ContextHelpURL(url));
    EXPECT_EQ(command.prepared, 1);
    EXPECT_STREQ(url.Array(), L"");  // still empty, and still an answer
    command.SetUrl(L"mk:@MSITStore:set.chm");
    EXPECT_TRUE(command.ContextHelpURL(url));
    EXPECT_EQ(command.prepared, 1);  // a set URL is not prepared again
    EXPECT_STREQ(url.Array(), L"mk:@MSITStore:set.chm");
    EXPECT_STREQ(command.BuildHelpUrl(L"Other.htm"), L"mk:@MSITStore:set.chm");
}

TEST(MenuDefinition, AnUnknownIdShowsTheProgrammingErrorOnceAndAppendsNothing) {
    std::vector<std::wstring> boxes;
    WinSetMessageBoxAnswerer(&CountBoxes, &boxes);
    KAM_Definition_ptr definition;
    definition->AddMenuCommand(999);
    WinSetMessageBoxAnswerer(nullptr, nullptr);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], L"Programmierfehler: Das Command mit ID 999 existiert nicht in KAMCmds[]!!!");
    EXPECT_TRUE(definition->GetGroups().empty());
}

TEST(ShellNames, AnalysisCreationTableAndTheCommandsNameLists) {
    const struct {
        const char* name;
        int id;  // 0: no entry
    } cases[] = {{"CreateSections", 67},   {"CreateShadedDeviation", 56}, {"CreateCurvature", 49},
                 {"CreateDraftAngle", 57}, {"CreateSection", 0},          {"", 0}};
    for (const auto& c : cases) {
        const KAM_AnalysisCreationEntry* entry = FindAnalysisCreationEntry(c.name);
        if (c.id == 0) {
            EXPECT_EQ(entry, nullptr) << c.name;
        } else {
            ASSERT_NE(entry, nullptr) << c.name;
            EXPECT_EQ(KAM_IdNumber(entry->id), c.id) << c.name;
            EXPECT_NE(FindKAMCmd(entry->id), nullptr) << c.name;  // ids of the command table
        }
    }
    EXPECT_EQ(FindAnalysisCreationEntry(nullptr), nullptr);
    EXPECT_STREQ(KAM_kCreateSymmetryNames[7], "KAM_CreateSymmetry_OPTIMEIZE_SYMMETRY_PLANE");
    EXPECT_STREQ(KAM_kAlignSymmetryPlaneNames[0], "KAMAlignSymmetryPlane");
    EXPECT_STREQ(KAM_kAlignSymmetryPlaneNames[12], "KAMAlignSymmetryPlane_DISPLAY_PHANTOMS");
    EXPECT_STREQ(KAM_kSurfaceAlignEdgeNames[3], "Edge4");
    EXPECT_STREQ(KAM_kFilletSurfaceFittingEdgeNames[1], "FittingEdge1");
    // The locale "fr" alone has no country.
    EXPECT_EQ(KAM_GetLocale(KAM_LocaleId::French).GetCountryIndex(), -1);
    EXPECT_STREQ(KAM_GetLocale(KAM_LocaleId::French).GetLanguageCode(), "fr");
}

// A family over the offset operator: its operator counts its parameter definitions, its dialog
// records what reached it.
int g_defined = 0;

class FamilyOperator : public command_fixture::OffsetOperator {
    KAM_DECLARE_KIND(FamilyOperator, "KAM_ModelingCmdOperatorBase", "KAM_CmdOperatorBase", "KAM_EventSubscriber")

public:
    void DefineParameters() override { ++g_defined; }  // the base defined them at construction
};

class FamilyControl : public command_fixture::OffsetRunControl {
public:
    FamilyControl(int runId, const KAM_CmdOperatorBase_ptr& op, const KAM_ParameterListUI_ptr& list)
        : OffsetRunControl(runId, op, list, command_fixture::OffsetRunSetup{}), runId(runId) {}
    int runId;
};

template <int Family>
struct FamilyDialog {
    static inline bool made = false;
    static inline std::vector<std::string> calls;
    static int Show(const KAM_ControlBase_ptr&) {
        made = true;
        calls.push_back("show");
        return 1;
    }
    static void Close(bool ok) {
        if (made) calls.push_back(ok ? "ok" : "cancel");
    }
};

class KAM_CurveFamilyCommand : public KAM_CommandFamily<FamilyOperator, FamilyControl, FamilyDialog<1>> {
    KAM_DECLARE_KIND(KAM_CurveFamilyCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};
class KAM_SurfaceFamilyCommand : public KAM_CommandFamily<FamilyOperator, FamilyControl, FamilyDialog<2>> {
    KAM_DECLARE_KIND(KAM_SurfaceFamilyCommand, "KAM_CommandBase", "KAM_EventSubscriber")
};

TEST(CommandFamily, KindsOperatorsControlsAndTheFamilysOwnDialog) {
    KAM_Ptr<KAM_CurveFamilyCommand> curve = KAM_Ptr<KAM_CurveFamilyCommand>::Adopt(new KAM_CurveFamilyCommand);
    KAM_Ptr<KAM_SurfaceFamilyCommand> surface = KAM_Ptr<KAM_SurfaceFamilyCommand>::Adopt(new KAM_SurfaceFamilyCommand);
    const struct {
        const char* name;
        bool kind;
    } kinds[] = {{"KAM_CurveFamilyCommand", true},   {"KAM_CurveFamily", false},    {"KAM_CurveFamilyCommandX", false},
                 {"KAM_CommandBase", true},          {"KAM_EventSubscriber", true}, {"KAM_BaseUnknown", true},
                 {"KAM_SurfaceFamilyCommand", false}};
    for (const auto& k : kinds) EXPECT_EQ(curve->IsKindOf(k.name), k.kind) << k.name;
    EXPECT_STREQ(curve->GetClassName(), "KAM_CurveFamilyCommand");
    EXPECT_STREQ(curve->GetHelpTopic().c_str(), L"KAM_CurveFamily.htm");

    g_defined = 0;
    KAM_CmdOperatorBase_ptr op = curve->CreateOperator();
    ASSERT_TRUE(op);
    EXPECT_EQ(g_defined, 1);
    EXPECT_EQ(op->RefCount(), 1);  // the result holds the only reference
    EXPECT_TRUE(op->GetParameterList());

    KAM_ControlBase_ptr control = curve->CreateControl(7, op, KAM_ParameterListUI_ptr());
    ASSERT_TRUE(control);
    EXPECT_EQ(control->RefCount(), 1);
    EXPECT_EQ(static_cast<FamilyControl*>(control.Get())->runId, 7);

    // Closing a family whose dialog was never shown does nothing; each family reaches its own.
    curve->CloseDialog(true);
    EXPECT_TRUE(FamilyDialog<1>::calls.empty());
    curve->ShowDialog(control);
    surface->ShowDialog(control);
    curve->CloseDialog(true);
    curve->CloseDialog(false);
    EXPECT_EQ(FamilyDialog<1>::calls, (std::vector<std::string>{"show", "ok", "cancel"}));
    EXPECT_EQ(FamilyDialog<2>::calls, (std::vector<std::string>{"show"}));
    control.Reset();
}

}  // namespace
