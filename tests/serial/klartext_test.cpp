#include "serial/klartext.hpp"

#include <gtest/gtest.h>

namespace varo::serial {
namespace {

TEST(Klartext, ControlCharactersGetTheirBracketedNames) {
    EXPECT_EQ(klartext(std::string("\x02"
                                   "A\r\n\0\x7f",
                                   6)),
              "[STX]A[CR][LF][ 0][PAD2]");
    EXPECT_EQ(klartext("\x03\x05\x06\x11\x12\x15\x16\x1c"),
              "[ETX][ENQ][ACK][DC1][DC2][NAK][SYNC][SYN1]");
    EXPECT_EQ(klartext("\x04\x1b\x1f\x01"), "[ 4][27][31][ 1]");
    EXPECT_EQ(klartext("Z 9~\x80\xe4\xff"), "Z 9~\x80\xe4\xff");
    EXPECT_EQ(klartext(""), "");
}

TEST(Cxor, IsTheExclusiveOrOfAllCharacters) {
    EXPECT_EQ(cxor("ABC"), '\x40');
    EXPECT_EQ(cxor(""), '\0');
    EXPECT_EQ(cxor("\xff\x0f"), '\xf0');
}

} // namespace
} // namespace varo::serial
