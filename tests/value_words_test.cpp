// The words the codings and the character sets are named by.
#include "codes/value_words.h"

#include <gtest/gtest.h>

namespace {

// "unicode" names a coding and a character set alike; a word names nothing in another case or
// of the other kind.
TEST(ValueWords, EachWordNamesItsValueOfItsKindOnly) {
  EXPECT_EQ(valueNamed<DeviceCoding>("sjis"), DeviceCoding::ShiftJis);
  EXPECT_EQ(valueNamed<DeviceCoding>("unicode"), DeviceCoding::Unicode);
  EXPECT_EQ(valueNamed<Charset>("jis"), Charset::JisX0208);
  EXPECT_EQ(valueNamed<Charset>("unicode"), Charset::Unicode);
  EXPECT_EQ(valueNamed<Charset>("single"), Charset::SingleByte);
  for (const char* word : {"jis", "single", "SJIS", "", "utf8"}) EXPECT_FALSE(valueNamed<DeviceCoding>(word)) << word;
  for (const char* word : {"sjis", "Unicode", "", "jis "}) EXPECT_FALSE(valueNamed<Charset>(word)) << word;
}

TEST(ValueWords, AListIsShownAsTheHelpAndTheMessagesShowIt) {
  EXPECT_EQ(wordList(CHARSET_WORDS, "|", "|"), "jis|unicode|single");
  EXPECT_EQ(wordList(CHARSET_WORDS, ", ", " or "), "jis, unicode or single");
  EXPECT_EQ(wordList(CODING_WORDS, ", ", " or "), "sjis or unicode");
  EXPECT_EQ(wordList({}, ", ", " or "), "");
}

}  // namespace
