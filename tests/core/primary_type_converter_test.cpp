// Tests of the byte-order converters and the number encoders of the binary stream.
#include "core/primary_type_converter.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(PrimaryTypeConverter, SizeCheckPassesOnThisHost) {
    EXPECT_TRUE(InitPrimaryTypeConverter());
    EXPECT_TRUE(IsPrimaryTypeCheckPassed());
    KAM_PrimaryTypeConverter& c = GetPrimaryTypeConverter();
    EXPECT_EQ(c.SizeOfLong(), 4) << "the binary format takes long as 32 bits, as Windows does";
    EXPECT_EQ(c.SizeOfInt64(), 8);
    const double d = -1.5;
    EXPECT_EQ(c.ConvertDouble(&d), d) << "little-endian host: numbers pass unchanged";
}

TEST(PrimaryTypeConverter, SwappingReversesBytesAndUndoesItself) {
    KAM_SwappingPrimaryTypeConverter swap;
    const int32_t i = 0x01020304;
    EXPECT_EQ(swap.ConvertInt(&i), 0x04030201);
    const int16_t s = 0x0102;
    EXPECT_EQ(swap.ConvertShort(&s), 0x0201);
    const int64_t l = 0x0102030405060708;
    EXPECT_EQ(swap.ConvertInt64(&l), 0x0807060504030201);
    const double values[] = {1.0, -2.5e-300, 3.141592653589793};
    for (double v : values) {
        const double once = swap.ConvertDouble(&v);
        const double twice = swap.ConvertDouble(&once);
        EXPECT_EQ(std::memcmp(&twice, &v, 8), 0);
        unsigned char a[8], b[8];
        std::memcpy(a, &v, 8);
        std::memcpy(b, &once, 8);
        for (int k = 0; k < 8; ++k) EXPECT_EQ(a[k], b[7 - k]);
    }
}

TEST(PrimaryTypeConverter, EncodersRoundTripAndCheckPadding) {
    const int32_t values[] = {0, 1, -1, -2, INT32_MAX, INT32_MIN, 0x7F00FF01};
    for (int32_t v : values) {
        SCOPED_TRACE(v);
        unsigned char buffer[8];
        int32_t back = 0;
        ASSERT_EQ(EncodeInt(v, buffer), 4);
        EXPECT_EQ(DecodeInt(buffer, back), 4);
        EXPECT_EQ(back, v);
        ASSERT_EQ(EncodeLong(v, buffer), 8);
        for (int k = 4; k < 8; ++k) EXPECT_EQ(buffer[k], 0);
        EXPECT_EQ(DecodeLong(buffer, back), 8);
        EXPECT_EQ(back, v);
        for (int k = 4; k < 8; ++k) {
            unsigned char bad[8];
            std::memcpy(bad, buffer, 8);
            bad[k] = 0xFF;
            EXPECT_EQ(DecodeLong(bad, back), KAM_BadPadding);
        }
        uint32_t u = 0;
        EncodeUInt(uint32_t(v), buffer);
        EXPECT_EQ(DecodeUInt(buffer, u), 4);
        EXPECT_EQ(u, uint32_t(v));
    }
}

}  // namespace
