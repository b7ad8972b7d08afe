#pragma once

// Placeholder until the point records land; compared by exact equality.
inline constexpr double KAM_UNSET_VALUE = 1.23432101234321e308;
