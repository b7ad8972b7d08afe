// The kinds of geometry a document holds, told apart in one place for the document's own object
// making and the headless host's adds and replacements; internal to the host, not of the SDK.
#pragma once

#include "platform/opennurbs/on_brep.h"
#include "platform/opennurbs/on_curve.h"
#include "platform/opennurbs/on_extrusion.h"
#include "platform/opennurbs/on_mesh.h"
#include "platform/opennurbs/on_point_geometry.h"
#include "platform/opennurbs/on_surface.h"
#include "platform/opennurbs/on_text_dot.h"

// Answers visit(typed) with the geometry cast to the first of ON_Point, ON_Curve, ON_Extrusion,
// ON_Surface, ON_Brep, ON_Mesh and ON_TextDot it is (an extrusion is a surface too, so it is asked first), or
// none for a kind the document cannot hold.
template <class Result, class Visit>
Result VisitDocumentGeometry(const ON_Geometry& geometry, Result none, Visit&& visit) {
    if (const ON_Point* p = ON_Point::Cast(&geometry)) return visit(*p);
    if (const ON_Curve* c = ON_Curve::Cast(&geometry)) return visit(*c);
    if (const ON_Extrusion* e = ON_Extrusion::Cast(&geometry)) return visit(*e);
    if (const ON_Surface* s = ON_Surface::Cast(&geometry)) return visit(*s);
    if (const ON_Brep* b = ON_Brep::Cast(&geometry)) return visit(*b);
    if (const ON_Mesh* m = ON_Mesh::Cast(&geometry)) return visit(*m);
    if (const ON_TextDot* d = ON_TextDot::Cast(&geometry)) return visit(*d);
    return none;
}
