// Parameter lists that the stream tests, the stream fuzz target and its seeds, and the benchmarks share,
// and list values written as their entries.
#pragma once

#include <initializer_list>
#include <sstream>
#include <string>

#include "framework/parameters/par_factory.h"

namespace parameter_fixture {

// A list value of its entries.
template <class T>
KAM_Array<T> ListOf(std::initializer_list<T> entries) {
    KAM_Array<T> list(0);
    for (const T& e : entries) list.Append(e);
    return list;
}
inline KAM_ObjectArray<KAM_String> TextsOf(std::initializer_list<const char*> entries) {
    KAM_ObjectArray<KAM_String> list;
    for (const char* e : entries) list.Append(KAM_String(e));
    return list;
}
inline KAM_ObjectArray<KAM_WString> TextsOf(std::initializer_list<const wchar_t*> entries) {
    KAM_ObjectArray<KAM_WString> list;
    for (const wchar_t* e : entries) list.Append(KAM_WString(e));
    return list;
}

// A persistent list holding every storage type, a nested list, an object list and a parameter array
// (never written) and a parameter that is not persistent. filled: values other than the defaults.
inline KAM_ParameterList_ptr EveryStorageList(bool filled) {
    using F = KAM_ParFactory;
    KAM_ParameterList_ptr root = F::CreateRootParameterList("Every", 1);
    const auto v = [](const KAM_ParameterBase_ptr& p) { return KAM_ValueParameter_ptr(p); };
    KAM_ValueParameter_ptr i = v(F::CreateIntParameter(root, "int", filled ? -7 : 0, 1));
    KAM_ValueParameter_ptr b = v(F::CreateBoolParameter(root, "bool", filled, 1));
    KAM_ValueParameter_ptr d = v(F::CreateDoubleParameter(root, "double", filled ? 0.1 : 0.0, 1));
    KAM_ValueParameter_ptr a = v(F::CreateAngleParameter(root, "angle", filled ? 3.0 : 0.0));
    KAM_ValueParameter_ptr s = v(F::CreateStringParameter(root, "string", filled ? "narrow text" : ""));
    KAM_ValueParameter_ptr w = v(F::CreateWStringParameter(root, "wstring", filled ? L"wide \u00e9\u00ff" : L"", 1));
    KAM_ValueParameter_ptr il = v(F::CreateIntListParameter(root, "ints", 1, 10));
    KAM_ValueParameter_ptr dl = v(F::CreateDoubleListParameter(root, "doubles", 1, 10));
    KAM_ValueParameter_ptr sl = v(F::CreateValueParameter(root, "strings", ParTypeStringListValue, 1, 10));
    KAM_ValueParameter_ptr wl = v(F::CreateWStringListParameter(root, "wstrings", 1, 10));
    KAM_ValueParameter_ptr pt = v(F::CreatePointParameter(root, "point", 1));
    KAM_ValueParameter_ptr ve = v(F::CreateVectorParameter(root, "vector", 1));
    KAM_ValueParameter_ptr pl = v(F::CreatePlaneParameter(root, "plane", 1));
    KAM_ValueParameter_ptr lo = v(F::CreateLongParameter(root, "long", filled ? -1 : 0));
    KAM_ValueParameter_ptr pls = v(F::CreateValueParameter(root, "points", ParTypePointList, 1, 10));
    KAM_ValueParameter_ptr vls = v(F::CreateValueParameter(root, "vectors", ParTypeVectorList, 1, 10));
    KAM_ValueParameter_ptr pll = v(F::CreatePlaneListParameter(root, "planes"));
    KAM_ValueParameter_ptr bl = v(F::CreateValueParameter(root, "bools", ParTypeBoolListValue, 1, 10));
    KAM_ParameterList_ptr nested = F::CreateParameterList(root, "nested", 1);
    KAM_ValueParameter_ptr ni = v(F::CreateIntParameter(nested, "inner", filled ? 42 : 0, 1));
    F::CreateObjListParameter(root, "objects", 1);
    F::CreatePointToolArrayParameter(root, "tools");
    KAM_ValueParameter_ptr transient = v(F::CreateIntParameter(root, "transient", filled ? 5 : 0, 0));
    if (filled) {
        KAM_Array<int> ints;
        ints.Append(1);
        ints.Append(-2);
        il->SetIntListValue(ints, false);
        KAM_Array<double> doubles;
        doubles.Append(1e-300);
        doubles.Append(-0.0);
        doubles.Append(2.0);
        dl->SetDoubleListValue(doubles, false);
        KAM_ObjectArray<KAM_String> strings;
        strings.Append("one");
        strings.Append("");
        sl->SetStringListValue(strings, false);
        KAM_ObjectArray<KAM_WString> wstrings;
        wstrings.Append(L"\u00c4");
        wl->SetWStringListValue(wstrings, false);
        pt->SetPointValue(KAM_Point3d(1, 2, 3), false);
        ve->SetVectorValue(KAM_Point3d(0, 0, -1), false);
        KAM_Plane plane;
        plane.origin = KAM_Point3d(0, 0, 5);
        pl->SetPlaneValue(plane, false);
        KAM_Array<KAM_Point3d> points;
        points.Append(KAM_Point3d(4, 5, 6));
        points.Append(KAM_Point3d(7, 8, 9));
        pls->SetPointListValue(points, false);
        vls->SetVectorListValue(points, false);
        KAM_Array<KAM_Plane> planes;
        planes.Append(plane);
        pll->SetPlaneListValue(planes, false);
        KAM_Array<bool> bools;
        bools.Append(true);
        bools.Append(false);
        bl->SetBoolListValue(bools, false);
    }
    root->ResetModifiedFlags();
    return root;
}

// The record bytes a list writes.
inline std::string Record(const KAM_ParameterBase& parameter) {
    std::ostringstream out;
    KAM_BinaryWriter writer(out);
    (void)parameter.Write(writer);
    return out.str();
}

}  // namespace parameter_fixture
