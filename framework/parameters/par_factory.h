// KAM_ParFactory: typed creators that make a parameter and add it to its father in one call, and the
// builders of the compound lists (item list, colour bar, custom list, point, vector and plane tools).
#pragma once

#include "core/array.h"
#include "framework/parameters/obj_list_parameter.h"
#include "framework/parameters/parameter_array.h"
#include "framework/parameters/parameter_table.h"
#include "framework/parameters/parameter_ui.h"

class KAM_ParFactory;
KAM_DECLARE_PTR(KAM_ParFactory);

// Every creator constructs the parameter with the father as its father and adds it unless the father
// is empty, locked or has a direct child of that key already; the parameter is returned in every case.
// An initial value is set afterwards without notification, so a value other than the type's default
// leaves the parameter and its father chain flagged, without an event. The creators use nothing of
// the instance; one instance lives for the process.
class KAM_ParFactory : public KAM_BaseUnknown {
    KAM_DECLARE_KIND(KAM_ParFactory)

public:
    static KAM_ParFactory_ptr Instance();

    // Lists and arrays
    static KAM_ParameterList_ptr CreateParameterList(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                     int persist);
    static KAM_ParameterList_ptr CreateRootParameterList(const KAM_String& key, int persist);
    static KAM_ParameterListUI_ptr CreateParameterListUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key);
    static KAM_ParameterArray_ptr CreateParameterArray(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                       const KAM_ParameterBase_ptr& templateList);

    // Value parameters; CreateValueParameter answers empty for a code that is no value type.
    static KAM_ParameterBase_ptr CreateValueParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                      int typeCode, int persist, int capacity);
    static KAM_ParameterBase_ptr CreateIntParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                    int value, int persist);
    static KAM_ParameterBase_ptr CreateLongParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                     int value);
    static KAM_ParameterBase_ptr CreateBoolParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                     bool value, int persist);
    static KAM_ParameterBase_ptr CreateDoubleParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                       double value, int persist);
    static KAM_ParameterBase_ptr CreateAngleParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                      double value);
    static KAM_ParameterBase_ptr CreateStringParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                       const char* text);
    static KAM_ParameterBase_ptr CreateWStringParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                        const wchar_t* text, int persist);
    static KAM_ParameterBase_ptr CreateBoolListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key);
    static KAM_ParameterBase_ptr CreateIntListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                        int persist, int capacity);
    static KAM_ParameterBase_ptr CreateDoubleListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                           int persist, int capacity);
    static KAM_ParameterBase_ptr CreatePointParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                      int persist);
    static KAM_ParameterBase_ptr CreatePointListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key);
    static KAM_ParameterBase_ptr CreatePlaneParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                      int persist);
    static KAM_ParameterBase_ptr CreatePlaneListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key);
    static KAM_ParameterBase_ptr CreateVectorParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                       int persist);
    static KAM_ParameterBase_ptr CreateVectorListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key);
    static KAM_ParameterBase_ptr CreateStringListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key);
    static KAM_ParameterBase_ptr CreateWStringListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                            int persist, int capacity);
    static KAM_ParameterBase_ptr CreateObjListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                        int persist);

    // From a parameter table: each row's parameter (both of a sided row) with its default and
    // persistence, in the rows' order; nothing for an empty or locked father. CreateParameter makes the row's parameter
    // under the key given (one of the row's keys) and answers empty for a type it cannot make.
    static void CreateParameters(const KAM_ParameterList_ptr& father, KAM_ParameterTable rows);
    static KAM_ParameterBase_ptr CreateParameter(const KAM_ParameterList_ptr& father, const KAM_ParameterRow& row,
                                                 const KAM_String& key);
    // UI-only parameters of a table (int, bool, double and angle rows), with their defaults.
    static void CreateParametersUI(const KAM_ParameterListUI_ptr& father, KAM_ParameterTable rows);

    // UI-only parameters (no model, persist 0), added to the UI list unless it is locked.
    static KAM_ParameterBase_ptr CreateValueParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key,
                                                        int typeCode);
    static KAM_ParameterBase_ptr CreateIntParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key,
                                                      int value);
    static KAM_ParameterBase_ptr CreateBoolParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key,
                                                       bool value);
    static KAM_ParameterBase_ptr CreateDoubleParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key,
                                                         double value);
    // With a UI range, published at once.
    static KAM_ParameterBase_ptr CreateIntParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key,
                                                      int value, const KAM_ParameterRange& range);
    static KAM_ParameterBase_ptr CreateDoubleParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key,
                                                         double value, const KAM_ParameterRange& range);
    static KAM_ParameterBase_ptr CreateWStringParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key,
                                                          const wchar_t* text);
    static KAM_ParameterBase_ptr CreateDoubleListParameterUI(const KAM_ParameterListUI_ptr& father,
                                                             const KAM_String& key);
    static KAM_ParameterBase_ptr CreatePointParameterUI(const KAM_ParameterListUI_ptr& father, const KAM_String& key);
    static KAM_ParameterBase_ptr CreateWStringListParameterUI(const KAM_ParameterListUI_ptr& father,
                                                              const KAM_String& key);

    // Compound lists; K below is the key given, and K+"Suffix" the key followed by the suffix.
    static KAM_ParameterList_ptr CreateItemListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key);
    static KAM_ParameterList_ptr CreateColorBarParameter(const KAM_ParameterList_ptr& father, const KAM_String& key);
    static KAM_ParameterListUI_ptr CreateColorBarParameterUI(const KAM_ParameterListUI_ptr& father,
                                                             const KAM_String& key);
    // One column parameter K+"ColumnIds"+i per column of type 1, 3, 5 or 6; other types get none.
    static KAM_ParameterList_ptr CreateCustomListParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                           const KAM_Array<int>& columnTypes);
    static KAM_ParameterList_ptr CreatePointToolParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                          int persist);
    static KAM_ParameterArray_ptr CreatePointToolArrayParameter(const KAM_ParameterList_ptr& father,
                                                                const KAM_String& key);
    static KAM_ParameterList_ptr CreateVectorToolParameter(const KAM_ParameterList_ptr& father, const KAM_String& key,
                                                           int persist);
    static KAM_ParameterArray_ptr CreateVectorToolArrayParameter(const KAM_ParameterList_ptr& father,
                                                                 const KAM_String& key);
    static KAM_ParameterList_ptr CreatePlaneToolParameter(const KAM_ParameterList_ptr& father, const KAM_String& key);
    // "ItemId" (int 0) and "ItemSelectionFlag" with the seven UiTool parameters of a tool list.
    static void AddItemIdParameter(const KAM_ParameterList_ptr& toolList, int persist);
    static void AddUiToolParameters(const KAM_ParameterList_ptr& toolList, int persist);

private:
    KAM_ParFactory() = default;
};
