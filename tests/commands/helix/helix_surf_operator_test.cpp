// The Helix Surface operator's deviation label: fixed notation with six decimals, exponent notation
// above 1e12, and noise below 1e-10 shown as zero.
#include <gtest/gtest.h>

#include <string>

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

}  // namespace
