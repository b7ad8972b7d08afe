// The shared special values of the binary format: the unset value and the bad count.
#pragma once

constexpr int KAM_UnsetSerialValue = 2147483646;  // unset ids, versions, lengths and checksums
constexpr int KAM_BadCount = -2147483646;         // an array whose count cannot be written or read
