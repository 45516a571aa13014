// The small text helpers: which bytes make a text ASCII, and ASCII whole as
// a C string. Both read eight bytes at a time, so every case is tried with
// its telling byte at each place of a text longer than two words.
#include "afx/win32/text_p.h"

#include <gtest/gtest.h>

#include <string>

using afx::internal::IsAscii;
using afx::internal::IsAsciiWithoutZero;

TEST(TextHelpers, TellAsciiAndZeroBytesWhereverTheyAre)
{
    struct Case {
        const char* what;
        char byte; // put into a text of 'a's
        bool ascii;
        bool asciiWithoutZero;
    };
    const Case cases[] = {
        {"a letter", 'z', true, true},
        {"the lowest byte but zero", '\x01', true, true},
        {"the highest ASCII byte", '\x7F', true, true},
        {"a zero byte", '\0', true, false},
        {"the lowest byte above ASCII", '\x80', false, false},
        {"the highest byte", '\xFF', false, false},
    };
    for (const Case& c : cases) {
        for (size_t at = 0; at < 19; ++at) {
            SCOPED_TRACE(testing::Message() << c.what << " at " << at);
            std::string text(19, 'a');
            text[at] = c.byte;
            EXPECT_EQ(IsAscii(text), c.ascii);
            EXPECT_EQ(IsAsciiWithoutZero(text), c.asciiWithoutZero);
            // The byte past the end of a view is not the view's.
            EXPECT_TRUE(IsAscii(std::string_view(text).substr(0, at)));
            EXPECT_TRUE(IsAsciiWithoutZero(std::string_view(text).substr(0, at)));
        }
    }
    EXPECT_TRUE(IsAscii(std::string_view()));
    EXPECT_TRUE(IsAsciiWithoutZero(std::string_view()));
}
