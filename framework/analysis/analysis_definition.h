// KAM_AnalysisDefinition: the persistent description of one analysis (base parameters, two input
// groups, serial number, result) and RequestAnalysisRedraw. The input-group algorithms are in
// analysis_definition_inputs.cpp.
#pragma once

#include <cstdint>

#include "analysis/geometry/analysis_result.h"
#include "core/object_array.h"
#include "core/serializable.h"
#include "core/string.h"
#include "core/wstring.h"
#include "document/model/doc_element.h"
#include "framework/commands/transaction.h"
#include "framework/parameters/parameter_list.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/base/point3d.h"

class KAM_AnalysisDefinition;
KAM_DECLARE_PTR(KAM_AnalysisDefinition);

// Base parameter keys.
inline constexpr const char* kAnalysisExternalName = "ExternalName";
inline constexpr const char* kAnalysisExternalNamePrefix = "ExternalNamePrefix";
inline constexpr const char* kAnalysisCommandId = "CommandDefcID";
inline constexpr const char* kAnalysisBitmapId = "BitMapRscIDP";
inline constexpr const char* kAnalysisToolPosition = "ToolPos";
inline constexpr const char* kAnalysisToolVisible = "ToolVis";
inline constexpr const char* kAnalysisVersion = "VersionIdent";
inline constexpr const char* kAnalysisClassIdent = "ClassIdent";
inline constexpr const char* kAnalysisCalculationNeeded = "CalculationNeeded";

// Where an input group finds its features.
enum KAM_AnalysisInputMode : int32_t {
    kInputNone = 0,
    kInputObjectList = 1,  // the object-list parameter of the group's key
    kInputReferences = 2,  // a transaction's reference objects
    kInputResults = 3,     // a transaction's results: what the running command made in that step
    kInputDocument = 4,    // every document object passing the type filter
    kInputPairs = 5,       // one feature from the i-th entries of the mode-2 and mode-1 lists
};

// One of the two input groups of a definition.
struct KAM_AnalysisInputGroup {
    static constexpr int32_t kAllKinds = -1;

    int32_t m_mode = kInputNone;
    KAM_String m_key;
    int32_t m_typeFilter = kAllKinds;
    bool m_updateFlag = true;
    KAM_FeatureList m_cache;
    bool m_cacheValid = false;
};

// Reference-counted; created with a count of 1. A tree of parameters it built is invalidated by
// Deactivate, which the destructor calls.
class KAM_AnalysisDefinition : public KAM_Serializable {
    KAM_DECLARE_KIND(KAM_AnalysisDefinition, "KAM_Serializable")

public:
    static constexpr int kStreamFailed = -3;             // Write and Read on a negative code of the list
    static constexpr int kNotSerializable = 2147483646;  // class id and version of the base
    static constexpr int kGroupCount = 2;

    // Construction: the next serial number, and a fresh UUID text as the result's name.
    KAM_AnalysisDefinition();
    ~KAM_AnalysisDefinition() override;
    KAM_AnalysisDefinition(const KAM_AnalysisDefinition&) = delete;
    KAM_AnalysisDefinition& operator=(const KAM_AnalysisDefinition&) = delete;

    // The process-wide serial counter: the number the next definition gets; the manager sets it
    // back to 0 when its list becomes empty.
    static int32_t GetNextSerialNumber();
    static void ResetSerialCounter();

    // Serialisation: the parameter list's bytes, 0 without a list, kStreamFailed.
    int Write(KAM_BinaryWriter& writer) const override;
    int Read(KAM_BinaryReader& reader) override;
    int GetClassId() const override { return kNotSerializable; }
    int GetVersion() const override { return kNotSerializable; }

    // The contract of every concrete definition
    virtual KAM_String GetActivityFlagKey() const = 0;
    virtual bool UpgradeVersion(int storedMajor, int storedMinor, int wantedMajor, int wantedMinor);
    virtual void InitInputGroups() {}
    virtual bool Calculate(int transactionMode) = 0;
    virtual bool CalculateIncremental(int transactionMode, const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos);
    virtual bool CalculateFromCommandList(bool clear, const KAM_Transaction_ptr& transaction);
    virtual void BuildParameterListUI() {}
    virtual bool NeedsRecalculation(const KAM_String& key);
    virtual void Deactivate();
    virtual void BuildParameterList(const KAM_ParameterList_ptr& source, const KAM_String& listName);
    virtual void CopyParameterValues(const KAM_ParameterList_ptr& target);
    virtual KAM_ParameterList_ptr CreateParameters(const KAM_ParameterList_ptr& parent, const KAM_String& listName,
                                                   bool lock) = 0;
    virtual void UpdateUI() {}
    virtual bool ResetToolPosition();
    virtual void AfterBuildParameterList() {}
    virtual void ApplySelectAllOption(int transactionMode);
    virtual bool HasInputs();
    virtual bool WriteData(const KAM_BaseUnknown_ptr& archive) = 0;
    virtual bool ReadData(const KAM_BaseUnknown_ptr& archive) = 0;
    virtual void GetResultFeatures(KAM_FeatureList& out);
    virtual void CollectInputFeatures(int mode, KAM_FeatureList& out, int typeFilter) = 0;
    virtual void GetGroupFeatures(int mode, const KAM_String& key, int listShared, const KAM_ParameterList_ptr& ownList,
                                  const KAM_Transaction_ptr& transaction, KAM_FeatureList& out, int typeFilter,
                                  bool updateFlag);

    // Parameter list
    KAM_ParameterList_ptr GetParameterList() const { return m_list; }
    // Takes a list that belongs to a command, marked as shared.
    void SetParameterList(const KAM_ParameterList_ptr& list);
    // A sub-list by key from the transaction's snapshot (own list when shared); empty without a
    // transaction or when the parameter found is no list.
    KAM_ParameterList_ptr GetSubList(const KAM_String& key, const KAM_Transaction_ptr& transaction) const;
    KAM_String MakeInstanceKey(const KAM_String& key) const;
    // Adds the base parameters; a key the list has among its direct children keeps its entry.
    void AddBaseParameters(const KAM_ParameterList_ptr& list);

    // Base parameters: defaults when the list or key is missing
    KAM_WString GetExternalName() const;
    bool SetExternalName(const KAM_WString& name);  // true when the name changed
    int GetCommandId() const;
    void SetCommandId(int id);
    int GetBitmapId() const;
    void SetBitmapId(int id);
    bool IsActive() const;
    void SetActive(bool active);
    bool IsCalculationNeeded() const;
    void SetCalculationNeeded(bool needed);
    bool IsToolVisible() const;
    void SetToolVisible(bool visible);
    void GetToolPosition(KAM_Point3d& position) const;  // unchanged unless exactly three coordinates
    void SetToolPosition(const KAM_Point3d& position);
    void GetVersion(int& major, int& minor) const;
    void SetVersion(int major, int minor);
    // True when the stored version is the wanted one or UpgradeVersion accepts (then stored).
    bool CheckVersion(int wantedMajor, int wantedMinor);

    // Input groups (index 0 or 1). Setting a group's mode to another mode resets its filter, update
    // flag and cache.
    void SetInputGroup(int group, int mode, const KAM_String& key);
    const KAM_AnalysisInputGroup& GetInputGroup(int group) const { return m_groups[group & 1]; }
    void SetInputGroupFilter(int group, int typeFilter) { m_groups[group & 1].m_typeFilter = typeFilter; }
    void SetInputGroupUpdateFlag(int group, bool update) { m_groups[group & 1].m_updateFlag = update; }
    void InvalidateInputCache(int group) { m_groups[group & 1].m_cacheValid = false; }
    void GetInputFeatures(int group, const KAM_ParameterList_ptr& list, KAM_FeatureList& out);
    void CollectGroupFeatures(int group, const KAM_Transaction_ptr& transaction, KAM_FeatureList& out);
    // Applies a batch of host edits to the groups; processed receives the records used.
    bool updateInput(const KAM_ObjectArray<KAM_FeatureModificationInfo>& infos,
                     KAM_ObjectArray<KAM_FeatureModificationInfo>& processed);
    void ClearObjectListReferenceIds();
    bool UpdateShownObjects(const KAM_FeatureList& features);
    bool ClearShownObjects();
    const KAM_FeatureList& GetShownObjects() const { return m_shownObjects; }

    // State
    int32_t GetSerialNumber() const { return m_serialNumber; }
    const KAM_String& GetInstanceString() const { return m_instanceString; }
    void SetInstanceString(const KAM_String& text) { m_instanceString = text; }
    int32_t GetRunId() const { return m_runId; }
    void SetRunId(int32_t runId) { m_runId = runId; }
    bool IsTemporary() const { return m_temporary; }
    void SetTemporary(bool temporary) { m_temporary = temporary; }
    bool IsEdited() const { return m_edited; }
    void SetEdited(bool edited) { m_edited = edited; }
    bool IsSelected() const { return m_selected; }
    void SetSelected(bool selected) { m_selected = selected; }
    bool IsTraceOn() const { return m_trace; }
    void SetTrace(bool on) { m_trace = on; }
    bool ShowsOnObjects() const { return m_showsOnObjects; }
    bool IsListShared() const { return m_listShared != 0; }
    KAM_AnalysisResult_ptr GetResult() { return KAM_AnalysisResult_ptr(&m_result); }
    KAM_AnalysisResult& Result() { return m_result; }

protected:
    void SetShowsOnObjects(bool on) { m_showsOnObjects = on; }
    // The value parameter of the key anywhere in the list; null without one.
    KAM_ValueParameter* FindValue(const char* key) const;

private:
    friend class KAM_AnalysisManager;  // a replacing definition takes the replaced one's number
    void SetSerialNumber(int32_t serialNumber) { m_serialNumber = serialNumber; }

    int32_t m_serialNumber;
    KAM_String m_instanceString;
    int32_t m_runId = -1;
    bool m_temporary = true;
    bool m_edited = false;
    bool m_selected = false;
    bool m_trace = false;
    bool m_showsOnObjects = false;
    int32_t m_listShared = 0;
    KAM_ParameterList_ptr m_list;
    bool m_ownsList = false;  // built here (BuildParameterList, Read), so invalidated here
    KAM_AnalysisInputGroup m_groups[kGroupCount];
    KAM_FeatureList m_shownObjects;
    KAM_AnalysisResult m_result;
};

using KAM_AnalysisDefinitionArray = KAM_ObjectArray<KAM_AnalysisDefinition_ptr>;
// The index of the same object or of a definition with the same serial number; -1 when none.
int FindAnalysisDefinition(const KAM_AnalysisDefinitionArray& array, const KAM_AnalysisDefinition* definition);

// Makes the analysis displays redraw: the all-names display event on the display options.
void RequestAnalysisRedraw();
