// KAM_SelectionParameter: the UI mirror of an operator's object list that the selector fills by
// picking in the views; KAM_SelectionInfo, what the selector asks for; KAM_SelectionFeedback, how the
// picked objects are highlighted through display objects in a display-object container.
#pragma once

#include "core/array.h"
#include "core/wstring.h"
#include "display/displayables/display_object.h"
#include "display/displayables/display_parameter.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_list.h"
#include "framework/parameters/value_parameter.h"
#include "kernel/base/point3d.h"

class KAM_SelectionParameter;
class KAM_SelectionInfo;
class KAM_SelectionFeedback;
KAM_DECLARE_PTR(KAM_SelectionParameter);
KAM_DECLARE_PTR(KAM_SelectionInfo);
KAM_DECLARE_PTR(KAM_SelectionFeedback);

// A plain record written by the commands and read by the selectors.
class KAM_SelectionInfo : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SelectionInfo)

public:
    // Kinds of selection.
    static constexpr int kPickObjects = 0;
    static constexpr int kPickPoints = 1;
    static constexpr int kPickStroke = 2;

    KAM_SelectionInfo();

    // Appends the host object-type code unless it is there.
    void AddGeometryFilter(int code);
    // Appends the attribute filter bits unless they are there.
    void AddAttributeFilter(int code);
    // Whether the geometry filter takes a feature of kind featureKindMinusOne + 1 (1 point ... 7 polysurface).
    bool AcceptsKind(int featureKindMinusOne) const;

    KAM_WString m_prompt;
    int m_kind = kPickObjects;
    int m_minimumCount = 1;
    int m_maximumCount = 0;  // 0: no limit
    bool m_showPreview = false;
    bool m_rubberBand = false;
    int m_previewColor = 0;
    bool m_smoothing = false;
    bool m_fixedStart = false;
    KAM_Point3d m_fixedStartPoint{0.0, 0.0, 0.0};
    bool m_notifyOnPick = false;
    bool m_distinctFromOthers = false;
    bool m_allowBlockGeometry = false;
    bool m_acceptPolysurfaces = true;
    bool m_acceptExtrusions = false;
    bool m_nurbsOnly = false;
    bool m_singleFaceOnly = false;
    bool m_allowTemporaryResults = true;
    KAM_Array<int> m_geometryFilter;   // host object-type codes, each once
    KAM_Array<int> m_attributeFilter;  // each code once
};

// The highlighting of a selection parameter's features. Mode 1 hides the selected host objects;
// any other mode draws display objects named "SelectionFeedback" + the owner's key (and, for the
// candidates a command shows during a selection, "TmpObjSelectionFeedback" + the key).
class KAM_SelectionFeedback : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_SelectionFeedback)

public:
    static constexpr int kHideHostObjects = 1;

    // The owner is not counted: the parameter owns its feedback and detaches itself when it lets go.
    explicit KAM_SelectionFeedback(KAM_SelectionParameter* owner);
    // ReleaseAll.
    ~KAM_SelectionFeedback() override;

    // Replaces the display objects of the selection (or hides the host objects in mode 1) and
    // publishes a display event for the name when anything changed. False when not shown, without a
    // container, or when the owner has no features.
    bool Show(bool redraw);
    // Takes the feedback off the screen; the shown flag stays as it is.
    bool Hide(bool force);
    // Only while shown and for a new mode; leaving mode 1 shows the hidden host objects again.
    void SetMode(int mode);
    void ShowTemporary(const KAM_FeatureList& features, bool highlight);
    void RemoveTemporary(const KAM_BaseUnknown_ptr& object);
    void ClearTemporary();
    // The feedback's release (Release itself is the reference count's): drops the owner, the hidden
    // features (without showing them) and the display parameter; empties, invalidates and releases the
    // container. A caller in mode 1 hides the feedback first.
    void ReleaseAll();

    // The display parameter of a feedback display object for a feature kind; empty for a kind
    // without one.
    KAM_DisplayParameter_ptr MakeDisplayParameter(int featureKind, bool temporary, bool highlight) const;

    // Names of the display objects of an owner key.
    static KAM_String SelectionName(const KAM_String& key);
    static KAM_String TemporaryName(const KAM_String& key);

    // Queries and settings
    KAM_SelectionParameter_ptr GetOwner() const;
    void DetachOwner() { m_owner = nullptr; }
    bool IsShown() const { return m_shown; }
    void SetShown(bool shown) { m_shown = shown; }
    bool GetSkipMeshes() const { return m_skipMeshes; }
    void SetSkipMeshes(bool skip) { m_skipMeshes = skip; }
    int GetMode() const { return m_mode; }
    bool IsTemporaryShown() const { return m_temporaryShown; }
    const KAM_FeatureList& GetHiddenFeatures() const { return m_hiddenFeatures; }
    const KAM_DisplayParameter_ptr& GetDisplayParameter() const { return m_displayParameter; }
    void SetDisplayParameter(const KAM_DisplayParameter_ptr& parameter) { m_displayParameter = parameter; }
    const KAM_DisplayObjectContainer_ptr& GetContainer() const { return m_container; }
    void SetContainer(const KAM_DisplayObjectContainer_ptr& container) { m_container = container; }

private:
    void ShowHiddenFeatures();
    void PublishName(const KAM_String& name, bool redraw) const;
    KAM_String OwnerKey() const;

    KAM_SelectionParameter* m_owner;
    KAM_String m_ownerKey;  // kept so that Hide and the temporaries work after the owner let go
    bool m_shown = false;
    bool m_skipMeshes = true;
    int m_mode = 0;
    bool m_temporaryShown = false;
    KAM_FeatureList m_hiddenFeatures{10};
    KAM_DisplayParameter_ptr m_displayParameter;
    KAM_DisplayObjectContainer_ptr m_container;
};

// An object list of a command's UI list that mirrors one object list of the operator's list: every
// change of its features goes at once to the model list.
class KAM_SelectionParameter : public KAM_ObjListParameter {
    KAM_DECLARE_KIND(KAM_SelectionParameter, "KAM_ObjListParameter", "KAM_ParameterBase", "KAM_EventSubscriber")

public:
    static constexpr double kDefaultChainAngle = 0.017453292519943295;  // 1 degree
    static constexpr double kMaximumChainAngle = 0.08726646259971647;   // 5 degrees
    static constexpr int kChainAutoComplete = 4;

    // The model list's key, persist flag 0; takes the model list's features and removed references.
    KAM_SelectionParameter(const KAM_EventSubscriber_ptr& father, const KAM_ObjListParameter_ptr& modelList);
    ~KAM_SelectionParameter() override;

    // Overrides of the object list's operations
    // A new selection parameter over the same model list with this one's data; empty without a model list.
    KAM_ParameterBase_ptr Clone() override;
    void Invalidate() override;
    // The model list takes this parameter's features and removed references first (its change event
    // goes out at once), then this parameter marks (and notifies).
    void SetModified(bool notify) override;
    // The object list's Clear; then, when marked or notify, the feedback's Show(true).
    void Clear(bool notify) override;

    // Selection info and feedback
    KAM_SelectionInfo_ptr GetSelectionInfo() const { return m_info; }
    KAM_SelectionFeedback_ptr GetSelectionFeedback() const { return m_feedback; }
    // Detaches and drops the feedback (the selector has called its ReleaseAll before).
    void ReleaseFeedback();
    // SetHighlight: nothing without a feedback or when its shown flag already equals show.
    void SetHighlight(bool show, bool includeMeshes);
    // The feedback's Show(redraw); false without a feedback.
    bool UpdateFeedback(bool redraw);
    // While the feedback is shown, the host document's selection becomes the listed features.
    void UpdateDocumentSelection();
    void AddSubObjectFilter(int code);

    // The model list
    KAM_ObjListParameter_ptr GetModelList() const { return m_modelList; }
    // True when a listed feature refers to the same host object; false for an empty feature.
    bool ContainsHostObject(const KAM_FeatureObj_ptr& feature) const;

    // Pairing and projection base
    bool IsReferenceSelection() const { return m_referenceSelection; }
    void SetReferenceSelection(bool on) { m_referenceSelection = on; }
    bool UsesGlobalProjectionBase() const { return m_useProjectionBase; }
    // When the value changes: stores it, Clear(false), registers with the projection base or leaves it.
    void SetUseGlobalProjectionBase(bool use);
    KAM_ObjListParameter_ptr GetExclusionList() const { return m_exclusionList; }
    void SetExclusionList(const KAM_ObjListParameter_ptr& list) { m_exclusionList = list; }

    // The bool that shows that this selection runs
    // Finds the value parameter of the key (recursive), keeps it and sets it to false with notification.
    void BindStartParameter(const KAM_ParameterList_ptr& list, const KAM_String& key);
    KAM_ValueParameter_ptr GetStartParameter() const { return m_startParameter; }
    void ReleaseStartParameter() { m_startParameter = KAM_ValueParameter_ptr(); }

    // Chain completion
    // Chain mode 4 set, room for another feature, and the "ChainSelection" option on.
    bool CanAutoComplete() const;
    void SetChainSelection(const KAM_SelectionParameter_ptr& partner, int modeFlags, double searchDistance,
                           double gapTolerance, double angle);
    void SetChainTolerances(double gapTolerance, double angle);
    KAM_SelectionParameter_ptr GetChainPartner() const { return m_chainPartner; }
    void ReleaseChainPartner() { m_chainPartner = KAM_SelectionParameter_ptr(); }
    double GetChainSearchDistance() const { return m_chainSearchDistance; }
    double GetChainGapTolerance() const { return m_chainGapTolerance; }
    double GetChainAngleTolerance() const { return m_chainAngleTolerance; }
    int GetChainModeFlags() const { return m_chainModeFlags; }
    bool AreChainTolerancesSet() const { return m_chainTolerancesSet; }

    // The last pick, written by the host selector
    bool GetPickPoint(KAM_Point3d& point) const;
    void SetPickPoint(const KAM_Point3d& point);
    bool GetPickDirection(KAM_Point3d& direction) const;
    void SetPickDirection(const KAM_Point3d& direction);
    void ClearPick();

    // Point-picking constraints
    KAM_ObjListParameter_ptr GetConstraintList() const { return m_constraintList; }
    void SetConstraintList(const KAM_ObjListParameter_ptr& list) { m_constraintList = list; }
    const KAM_FeatureList& GetConstraintFeatures() const { return m_constraintFeatures; }
    void SetConstraintFeatures(const KAM_FeatureList& features);

private:
    KAM_SelectionInfo_ptr m_info;
    KAM_ObjListParameter_ptr m_modelList;
    KAM_SelectionFeedback_ptr m_feedback;
    bool m_referenceSelection = false;
    bool m_useProjectionBase = false;
    KAM_ObjListParameter_ptr m_exclusionList;
    KAM_ValueParameter_ptr m_startParameter;
    KAM_SelectionParameter_ptr m_chainPartner;
    double m_chainSearchDistance = 1.0;
    double m_chainGapTolerance = 1.0;
    double m_chainAngleTolerance = kDefaultChainAngle;
    int m_chainModeFlags = 0;
    bool m_chainTolerancesSet = false;
    bool m_pickPointValid = false;
    KAM_Point3d m_pickPoint{0.0, 0.0, 0.0};
    bool m_pickDirectionValid = false;
    KAM_Point3d m_pickDirection{0.0, 0.0, 0.0};
    KAM_ObjListParameter_ptr m_constraintList;
    KAM_FeatureList m_constraintFeatures{10};
};
