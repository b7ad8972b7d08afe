// Tests of UuidToText and UuidFromText: field order, letter case, refusals and exact length.
#include "core/uuid_text.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const UUID kKnown = {0x12345678u, 0x9ABCu, 0xDEF0u, {0x0F, 0xED, 0xCB, 0xA9, 0x87, 0x65, 0x43, 0x21}};

TEST(UuidText, FieldsPrintInWindowsOrderInLowerCase) {
    char text[37];
    ASSERT_TRUE(UuidToText(kKnown, text));
    EXPECT_STREQ(text, "12345678-9abc-def0-0fed-cba987654321");
}

TEST(UuidText, CreatedUuidsRoundTripInEitherCase) {
    for (int i = 0; i < 50; ++i) {
        UUID uuid;
        ASSERT_EQ(UuidCreate(&uuid), RPC_S_OK);
        char text[37];
        ASSERT_TRUE(UuidToText(uuid, text));
        UUID back{};
        ASSERT_TRUE(UuidFromText(back, text));
        EXPECT_EQ(back, uuid);
        std::string upper(text);
        for (char& c : upper) c = char(std::toupper(static_cast<unsigned char>(c)));
        UUID fromUpper{};
        ASSERT_TRUE(UuidFromText(fromUpper, upper.c_str()));
        EXPECT_EQ(fromUpper, uuid);
    }
}

TEST(UuidText, RefusesWhatIsNoUuidText) {
    struct Case {
        const char* name;
        std::string text;
    };
    std::string withNul = "12345678-9abc-def0-0fed-cba987654321";
    withNul[20] = '\0';
    const Case cases[] = {
        {"NUL before the end", withNul},
        {"short", "12345678-9abc-def0-0fed-cba98765432"},
        {"hyphen moved", "1234567-89abc-def0-0fed-cba987654321"},
        {"non-hex digit", "12345678-9abc-def0-0fed-cba98765432g"},
        {"braces", "{2345678-9abc-def0-0fed-cba98765432}"},
        {"sign", "+2345678-9abc-def0-0fed-cba987654321"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UUID uuid = kKnown;
        std::string padded = c.text;
        padded.resize(40, '\0');  // the reader looks at 36 characters only
        EXPECT_FALSE(UuidFromText(uuid, padded.data()));
        EXPECT_EQ(uuid, kKnown) << "a refused text leaves the UUID alone";
    }
}

TEST(UuidText, ReadsExactlyThirtySixCharacters) {
    // Bytes after the 36th are the next field of a stream, not part of the text.
    const char text[] = "12345678-9abc-def0-0fed-cba987654321XYZ";
    UUID uuid{};
    ASSERT_TRUE(UuidFromText(uuid, text));
    EXPECT_EQ(uuid, kKnown);
}

}  // namespace
