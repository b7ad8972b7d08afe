// The feature-kind table: the displayable and parameter class of every kind, and what becomes of a
// given parameter of each class for each kind (kept, converted with the fields the two classes share,
// or refused).
#include <gtest/gtest.h>

#include <string>

#include "display/displayables/feature_display.h"
#include "document/model/doc_element.h"

namespace {

using Drawing = KAM_FeatureDrawing;
using Class = KAM_DisplayParameterClass;

KAM_DisplayParameter_ptr Make(Class c) {
    switch (c) {
        case Class::kPoint: return KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterPoint);
        case Class::kPolyline: return KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterPolyline);
        case Class::kCurve: return KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterCurve);
        case Class::kMesh: return KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterMesh);
        case Class::kSurface: return KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterSurface);
        case Class::kBrep: return KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterBrep);
        case Class::kNone: break;
    }
    return KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterLine);
}

const Class kClasses[] = {Class::kPoint, Class::kPolyline, Class::kCurve, Class::kMesh, Class::kSurface, Class::kBrep};

TEST(FeatureDisplay, EveryKindHasItsDisplayableAndTheClassesItTakes) {
    const struct {
        int kind;
        Drawing drawing;
        Class takes;
        Class converts;
    } cases[] = {
        {KAM_FeatureObj::kFeatureNone, Drawing::kNone, Class::kNone, Class::kNone},
        {KAM_FeatureObj::kFeaturePoint, Drawing::kPoint, Class::kPoint, Class::kNone},
        {KAM_FeatureObj::kFeatureCurve, Drawing::kCurve, Class::kCurve, Class::kPolyline},
        {KAM_FeatureObj::kFeaturePolylineCurve, Drawing::kPolyline, Class::kPolyline, Class::kCurve},
        {KAM_FeatureObj::kFeatureEdge, Drawing::kEdge, Class::kPolyline, Class::kCurve},
        {KAM_FeatureObj::kFeatureMesh, Drawing::kMesh, Class::kMesh, Class::kNone},
        {KAM_FeatureObj::kFeatureSurface, Drawing::kSurface, Class::kSurface, Class::kBrep},
        {KAM_FeatureObj::kFeaturePolysurface, Drawing::kBrep, Class::kBrep, Class::kSurface},
        {8, Drawing::kNone, Class::kNone, Class::kNone},
        {-1, Drawing::kNone, Class::kNone, Class::kNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("kind " + std::to_string(c.kind));
        const KAM_FeatureDisplay& entry = KAM_FeatureDisplayOf(c.kind);
        EXPECT_EQ(entry.drawing, c.drawing);
        EXPECT_EQ(entry.parameter, c.takes);
        EXPECT_EQ(entry.convertible, c.converts);
        // Every class given: the own class is kept as it is, the convertible one comes back as a new
        // parameter of the own class, any other is refused.
        for (Class given : kClasses) {
            SCOPED_TRACE("given class " + std::to_string(static_cast<int>(given)));
            const KAM_DisplayParameter_ptr p = Make(given);
            ASSERT_EQ(KAM_DisplayParameterClassOf(p.Get()), given);
            const KAM_DisplayParameter_ptr out = KAM_DisplayParameterForKind(c.kind, p);
            if (given == c.takes) {
                EXPECT_EQ(out.Get(), p.Get());
            } else if (given == c.converts) {
                ASSERT_TRUE(out);
                EXPECT_NE(out.Get(), p.Get());
                EXPECT_EQ(KAM_DisplayParameterClassOf(out.Get()), c.takes);
            } else {
                EXPECT_FALSE(out);
            }
        }
        EXPECT_FALSE(KAM_DisplayParameterForKind(c.kind, KAM_DisplayParameter_ptr()));
        EXPECT_FALSE(KAM_DisplayParameterForKind(c.kind, Make(Class::kNone))) << "a line parameter draws no feature";
    }
}

TEST(FeatureDisplay, ABrepEdgeParameterCountsAsACurveOne) {
    const auto edge = KAM_DisplayParameter_ptr::Adopt(new KAM_DisplayParameterBrepEdge);
    EXPECT_EQ(KAM_DisplayParameterClassOf(edge.Get()), Class::kCurve);
    EXPECT_EQ(KAM_DisplayParameterForKind(KAM_FeatureObj::kFeatureCurve, edge).Get(), edge.Get());
    EXPECT_TRUE(KAM_KindCast<KAM_DisplayParameterPolyline>(
        KAM_DisplayParameterForKind(KAM_FeatureObj::kFeatureEdge, edge).Get()));
}

// The fields a conversion carries over: base flags and masks, the colour, and between surface and
// brep the shading (its mask cut to the channel bits); what the source class lacks keeps the target's
// default or the value the conversion states.
TEST(FeatureDisplay, AConversionCarriesTheSharedFields) {
    auto base = [](KAM_DisplayParameter& p) {
        p.m_flags = KAM_DisplayParameter::kLabelFlag;
        p.m_geometryMask = kForegroundChannel;
        p.m_labelMask = 0x7;
    };
    auto expectBase = [](const KAM_DisplayParameter& p) {
        EXPECT_EQ(p.m_flags, KAM_DisplayParameter::kLabelFlag);
        EXPECT_EQ(p.m_geometryMask, kForegroundChannel);
        EXPECT_EQ(p.m_labelMask, 0x7);
    };
    {
        auto* polyline = new KAM_DisplayParameterPolyline;
        base(*polyline);
        polyline->m_color = 0x123456;
        polyline->m_width = 9;
        const auto out =
            KAM_DisplayParameterForKind(KAM_FeatureObj::kFeatureCurve, KAM_DisplayParameter_ptr::Adopt(polyline));
        const auto* curve = KAM_KindCast<KAM_DisplayParameterCurve>(out.Get());
        ASSERT_TRUE(curve);
        expectBase(*curve);
        EXPECT_EQ(curve->m_color, 0x123456);
        EXPECT_EQ(curve->m_width, KAM_DisplayParameterCurve().m_width) << "the width is not carried";
        EXPECT_FALSE(curve->m_showControlPoints);
        EXPECT_FALSE(curve->m_showEndPoints);
    }
    for (int kind : {KAM_FeatureObj::kFeaturePolylineCurve, KAM_FeatureObj::kFeatureEdge}) {
        auto* curve = new KAM_DisplayParameterCurve;
        base(*curve);
        curve->m_color = 0x654321;
        const auto out = KAM_DisplayParameterForKind(kind, KAM_DisplayParameter_ptr::Adopt(curve));
        const auto* polyline = KAM_KindCast<KAM_DisplayParameterPolyline>(out.Get());
        ASSERT_TRUE(polyline);
        expectBase(*polyline);
        EXPECT_EQ(polyline->m_color, 0x654321);
    }
    {
        auto* brep = new KAM_DisplayParameterBrep;
        base(*brep);
        brep->m_color = 0x00AA00;
        brep->m_shaded = true;
        brep->m_shadingMask = 0x7FFFF;
        const auto out =
            KAM_DisplayParameterForKind(KAM_FeatureObj::kFeatureSurface, KAM_DisplayParameter_ptr::Adopt(brep));
        const auto* surface = KAM_KindCast<KAM_DisplayParameterSurface>(out.Get());
        ASSERT_TRUE(surface);
        expectBase(*surface);
        EXPECT_EQ(surface->m_borderColor, 0x00AA00);
        EXPECT_TRUE(surface->m_shaded);
        EXPECT_EQ(surface->m_shadingMask, 0x7FFFF & kChannelMaskBits);
    }
    {
        auto* surface = new KAM_DisplayParameterSurface;
        base(*surface);
        surface->m_borderColor = 0x0000BB;
        surface->m_shaded = false;
        surface->m_shadingMask = 0xFFFFF;
        const auto out =
            KAM_DisplayParameterForKind(KAM_FeatureObj::kFeaturePolysurface, KAM_DisplayParameter_ptr::Adopt(surface));
        const auto* brep = KAM_KindCast<KAM_DisplayParameterBrep>(out.Get());
        ASSERT_TRUE(brep);
        expectBase(*brep);
        EXPECT_EQ(brep->m_color, 0x0000BB);
        EXPECT_FALSE(brep->m_shaded);
        EXPECT_EQ(brep->m_shadingMask, 0xFFFFF & kChannelMaskBits);
    }
}

}  // namespace
