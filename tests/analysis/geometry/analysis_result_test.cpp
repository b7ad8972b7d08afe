// Analysis results: element ids from one counter across the element classes, identity by id, the
// change marks of labels, and element access at and past the ends.
#include "analysis/geometry/analysis_result.h"

#include <gtest/gtest.h>

TEST(AnalysisResult, ElementIdsComeFromOneCounterAndAreTheIdentity) {
    KAM_AnalysisResultLabel_ptr a = KAM_AnalysisResultLabel_ptr::Adopt(new KAM_AnalysisResultLabel);
    KAM_AnalysisResultGraphOnCurve_ptr g =
        KAM_AnalysisResultGraphOnCurve_ptr::Adopt(new KAM_AnalysisResultGraphOnCurve);
    KAM_AnalysisResultLabel_ptr b = KAM_AnalysisResultLabel_ptr::Adopt(new KAM_AnalysisResultLabel);
    EXPECT_GE(a->GetId(), 1);
    EXPECT_EQ(g->GetId(), a->GetId() + 1);
    EXPECT_EQ(b->GetId(), a->GetId() + 2);
    EXPECT_EQ(a->GetKind(), KAM_AnalysisResultElement::kKindLabel);
    EXPECT_EQ(g->GetKind(), KAM_AnalysisResultElement::kKindGraphOnCurve);
    EXPECT_TRUE(g->IsKindOf("KAM_AnalysisResultElement"));
    EXPECT_TRUE(g->HasBaseLine());
    EXPECT_FALSE(g->IsTeethOnly());

    // Equal contents are still two elements; the same element is the same by id alone.
    for (KAM_AnalysisResultLabel_ptr* p : {&a, &b}) {
        (*p)->SetPosition(ON_3dPoint(1, 2, 3));
        (*p)->SetText(L"Max 1.0000");
    }
    EXPECT_FALSE(a->IsSameElement(b.Get()));
    EXPECT_TRUE(a->IsNotSameElement(b.Get()));
    EXPECT_TRUE(a->IsSameElement(a.Get()));
    EXPECT_FALSE(a->IsSameElement(nullptr));
    EXPECT_FALSE(a->IsSameElement(g.Get()));
}

TEST(AnalysisResult, LabelChangesMarkTheStateUnlessCreatedOrUnchanged) {
    struct Case {
        const char* name;
        int32_t before;
        bool samePosition, sameText;
        int32_t after;
    };
    const Case cases[] = {
        {"created stays created", KAM_AnalysisResultElement::kStateCreated, false, false, 1},
        {"synchronised, new text", 4, true, false, 2},
        {"synchronised, new position", 4, false, true, 2},
        {"synchronised, own values", 4, true, true, 4},
        {"to remove, own values", 3, true, true, 3},
        {"to remove, new text", 3, true, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KAM_AnalysisResultLabel label;
        label.SetPosition(ON_3dPoint(1, 0, 0));
        label.SetText(L"Min 0.5000");
        label.SetState(c.before);
        label.SetPosition(c.samePosition ? ON_3dPoint(1, 0, 0) : ON_3dPoint(1, 0, 1e-12));
        label.SetText(c.sameText ? KAM_WString(L"Min 0.5000") : KAM_WString(L"Min 0.5001"));
        EXPECT_EQ(label.GetState(), c.after);
    }
}

TEST(AnalysisResult, ConstructionValuesAndElementAccess) {
    KAM_AnalysisResult result;
    EXPECT_EQ(result.GetState(), 0);
    EXPECT_TRUE(result.IsActive());
    EXPECT_EQ(result.GetScale(), 1.0);
    EXPECT_TRUE(result.GetName().IsEmpty());
    EXPECT_FALSE(result.GetFlag());
    EXPECT_EQ(result.Elements().GetCapacity(), 10);

    KAM_AnalysisResultLabel_ptr label = KAM_AnalysisResultLabel_ptr::Adopt(new KAM_AnalysisResultLabel);
    result.Elements().Append(label);
    result.Elements().Append(KAM_AnalysisResultElement_ptr::Adopt(new KAM_AnalysisResultGraphOnCurve));
    EXPECT_TRUE(result.GetElement(0)->IsSameElement(label.Get()));
    EXPECT_EQ(result.GetElement(1)->GetKind(), KAM_AnalysisResultElement::kKindGraphOnCurve);
    for (int index : {-1, 2, 1000}) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(result.GetElement(index));
    }
    // Emptying the array lets the elements go.
    result.Elements().Empty();
    EXPECT_EQ(label->RefCount(), 1);
}
