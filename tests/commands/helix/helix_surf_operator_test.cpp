// The Helix Surface operator's deviation label: fixed notation with six decimals, exponent notation
// above 1e12, and noise below 1e-10 shown as zero; the dialog's runtime class.
#include <gtest/gtest.h>

#include <string>

#include "commands/helix/helix_surf_dialog.h"
#include "commands/helix/helix_surf_operator.h"

namespace {

TEST(HelixSurfOperator, DeviationLabel) {
    const struct {
        double deviation;
        const wchar_t* label;
    } cases[] = {
        {5e-11, L"P: 0.000000"},
        {-5e-11, L"P: 0.000000"},
        {0.0, L"P: 0.000000"},
        {2e-10, L"P: 0.000000"},
        {0.0123456789, L"P: 0.012346"},
        {-3.5, L"P: -3.500000"},
        {1e12, L"P: 1000000000000.000000"},
        {2.5e12, L"P: 2.5e+12"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(std::wstring(KAM_HelixSurfOperator::DeviationLabel(c.deviation).c_str()), c.label) << c.deviation;
}

TEST(HelixSurfDialog, RuntimeClassIsItsOwnBelowTheDialog) {
    const CRuntimeClass* own = RUNTIME_CLASS(KAM_HelixSurfDialogWnd);
    ASSERT_NE(own, nullptr);
    EXPECT_STREQ(own->m_lpszClassName, "KAM_HelixSurfDialogWnd");
    EXPECT_NE(own, RUNTIME_CLASS(KAM_Dialog));
    EXPECT_TRUE(own->IsDerivedFrom(RUNTIME_CLASS(KAM_Dialog)));
    EXPECT_FALSE(RUNTIME_CLASS(KAM_Dialog)->IsDerivedFrom(own));
}

}  // namespace
