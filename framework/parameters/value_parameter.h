// KAM_ValueParameter: the leaf of the parameter tree, one typed value whose setters tell a change
// from an equal value; its stream record and dump line.
#pragma once

#include <memory>

#include "core/array.h"
#include "core/object_array.h"
#include "core/wstring.h"
#include "framework/parameters/parameter_base.h"
#include "kernel/base/plane.h"
#include "kernel/base/point3d.h"

class KAM_RhinoSettingsImpl;
class KAM_ValueParameter;
KAM_DECLARE_PTR(KAM_ValueParameter);

// A setter is called on a parameter of the storage type it works on; on any other it does nothing.
class KAM_ValueParameter : public KAM_ParameterBase {
    KAM_DECLARE_KIND(KAM_ValueParameter, "KAM_ParameterBase", "KAM_EventSubscriber")

public:
    // True for the type codes a value parameter holds (1 to 13, 20 to 24).
    static bool IsValueType(int typeCode);

    // Construction: the storage type and default value of the type code; the capacity is the initial
    // capacity of list values. A code that is no value type holds nothing (its records fail).
    KAM_ValueParameter(int typeCode, const KAM_EventSubscriber_ptr& father, const KAM_String& key, int persist,
                       int capacity = 10);
    ~KAM_ValueParameter() override;

    // Overrides of the node's operations
    void CopyData(KAM_ParameterBase& other, bool notify) override;
    void SyncData(KAM_ParameterBase& other) override;
    // Header and value: the bytes, kHeaderFailed or kValueFailed.
    static constexpr int kValueFailed = -2;
    int Write(KAM_BinaryWriter& writer) const override;
    // The value after the header, by this parameter's own storage type: the bytes, or kReadFailed.
    static constexpr int kReadFailed = -1;
    int Read(KAM_BinaryReader& reader) override;
    KAM_ParameterBase_ptr Clone() override;
    KAM_ParameterBase_ptr CreateUIParameter(const KAM_EventSubscriber_ptr& father) override;
    void CopyFrom(KAM_ParameterBase_ptr other) override;
    void Dump(int level, int bits) const override;

    // The value from a settings file, without notification (a missing key keeps it), or into it, by
    // its storage type's rule; nothing for a bool list, which the file does not keep.
    void ReadSetting(KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file);
    void WriteSetting(KAM_RhinoSettingsImpl& store, const wchar_t* key, const wchar_t* file) const;

    // Setters: an equal value changes nothing; a different one is stored and SetModified(notify).
    virtual void SetBoolValue(bool value, bool notify);
    virtual void ToggleBoolValue(bool notify);  // always marks
    virtual void SetIntValue(int value, bool notify);
    virtual void SetLongValue(int value, bool notify);
    virtual void SetDoubleValue(double value, bool notify);  // a NaN is never equal: always a change
    virtual void SetIntListValue(const KAM_Array<int>& values, bool notify);
    virtual void SetBoolListValue(const KAM_Array<bool>& values, bool notify);
    virtual void SetDoubleListValue(const KAM_Array<double>& values, bool notify);
    virtual void SetStringValue(const char* text, bool notify);  // a null text sets "" and always marks
    virtual void SetWStringValue(const wchar_t* text, bool notify);
    virtual void SetStringListValue(const KAM_ObjectArray<KAM_String>& values, bool notify);
    virtual void SetWStringListValue(const KAM_ObjectArray<KAM_WString>& values, bool notify);
    virtual void SetPointValue(const KAM_Point3d& point, bool notify);
    virtual void SetPointListValue(const KAM_Array<KAM_Point3d>& points, bool notify);
    virtual void SetPlaneValue(const KAM_Plane& plane, bool notify);
    virtual void SetPlaneListValue(const KAM_Array<KAM_Plane>& planes, bool notify);
    virtual void SetVectorValue(const KAM_Point3d& vector, bool notify);
    virtual void SetVectorListValue(const KAM_Array<KAM_Point3d>& vectors, bool notify);
    // Cuts or pads (0, "", false) the list value to n entries (doubles for storage type 8), without
    // marking; false, and nothing changes, for a negative n or a value that is no list.
    virtual bool SetListSize(int n);
    // Element setters: false, and nothing changes, for an index outside the list or a value that is
    // no list of that kind; true otherwise, whether the entry changed or not.
    virtual bool SetIntListElement(int value, int index, bool notify);
    virtual bool SetBoolListElement(bool value, int index, bool notify);
    virtual bool SetDoubleListElement(double value, int index, bool notify);
    virtual bool SetStringListElement(const char* text, int index, bool notify);
    virtual bool SetWStringListElement(const wchar_t* text, int index, bool notify);
    // Removes an entry and marks without comparing; false for an index outside the list.
    virtual bool RemoveListElement(int index, bool notify);
    // Back to 0, 0.0, "" or an empty list through the setters; bools and bool lists are left alone.
    virtual void ResetValue(bool notify);

    // Getters, no notification; a getter of another storage type answers the default.
    int GetIntValue() const { return m_int; }
    int GetLongValue() const { return m_int; }
    bool GetBoolValue() const { return m_bool; }
    double GetDoubleValue() const { return m_double; }
    const KAM_String& GetStringValue() const { return m_string; }
    const KAM_WString& GetWStringValue() const { return m_wstring; }
    const KAM_Array<int>& GetIntListValue() const;
    const KAM_Array<bool>& GetBoolListValue() const;
    const KAM_Array<double>& GetDoubleListValue() const;
    const KAM_ObjectArray<KAM_String>& GetStringListValue() const;
    const KAM_ObjectArray<KAM_WString>& GetWStringListValue() const;
    // The point (or vector) when exactly 3 doubles are held; otherwise point is left unchanged.
    void GetPointValue(KAM_Point3d& point) const;
    // False unless 12 doubles rebuild a valid plane whose normal is exactly the stored one.
    bool GetPlaneValue(KAM_Plane& plane) const;
    // The points when the count of doubles is a multiple of 3; otherwise false and points emptied.
    bool GetPointListValue(KAM_Array<KAM_Point3d>& points) const;
    // Entries of the list value (doubles for storage type 8); 0 for a value that is no list.
    int GetListCount() const;

private:
    // What each storage type does to reset, copy, sync, write, read, dump and keep its value: one row per
    // storage type in value_parameter.cpp; null for a storage type that holds nothing.
    struct Storage;
    static const Storage* StorageOf(int storageType);

    // Stores and marks when the value differs (the list rule: count and every entry).
    template <class List>
    void SetList(std::unique_ptr<List>& stored, const List& values, bool notify, int storageType);
    bool HoldsList() const;

    int m_int = 0;
    bool m_bool = false;
    double m_double = 0.0;
    KAM_String m_string;
    KAM_WString m_wstring;
    // Only the list of the storage type exists.
    std::unique_ptr<KAM_Array<int>> m_ints;
    std::unique_ptr<KAM_Array<bool>> m_bools;
    std::unique_ptr<KAM_Array<double>> m_doubles;
    std::unique_ptr<KAM_ObjectArray<KAM_String>> m_strings;
    std::unique_ptr<KAM_ObjectArray<KAM_WString>> m_wstrings;
};
