// Result commit: adds command results to the host document, replaces those of an earlier commit in
// place, deletes surplus ones, and hands back wrappers of what ends up in the document, optionally
// inside one named undo record.
#pragma once

#include "document/wrappers/rhino_object.h"
#include "kernel/base/geometry.h"

using KAM_GeometryList = KAM_ObjectArray<KAM_Geometry_ptr>;

// The new host object, or null.
CRhinoObject* AddRhinoObjectToDocument(const KAM_Rhino_Object_ptr& wrapper, const ON_3dmObjectAttributes* attributes,
                                       bool select);
// A component wrapper (edge, face, block part) is never deleted: false.
bool DeleteRhinoObjectFromDocument(const KAM_Rhino_Object_ptr& wrapper);
void AddResultFeaturesToDocument(const KAM_FeatureList& results, KAM_FeatureList& out,
                                 const KAM_Rhino_Object_ptr& reference, bool select, const wchar_t* undoName,
                                 bool begin, bool end);
void ReplaceResultFeaturesInDocument(KAM_FeatureList& old, const KAM_FeatureList& results, KAM_FeatureList& out,
                                     bool select, const wchar_t* undoName, bool begin, bool end);
// A new geometry that no replacement rule covers for its old object, or whose conversion or
// replacement fails, is added as a new object; the old object stays as it was.
void ReplaceResultGeometriesInDocument(KAM_FeatureList& old, const KAM_GeometryList& results, KAM_FeatureList& out,
                                       bool select, const wchar_t* undoName, bool begin, bool end);
