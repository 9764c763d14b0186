#include "io/wide_path.h"

#include <gtest/gtest.h>

#include <string>

namespace folianto {
namespace {

TEST(WidePathTest, Utf8AndUtf16RoundTrip) {
  struct Case {
    std::string utf8;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"", u""},
      {"input/b-29.zvk", u"input/b-29.zvk"},
      {"Kr\xC3\xA4"
       "fte",
       u"Kr\u00E4fte"},                     // two bytes
      {"\xE2\x82\xAC", u"\u20AC"},          // three bytes
      {"\xF0\x9F\x93\x9A", u"\U0001F4DA"},  // a surrogate pair
      {"\xEF\xBF\xBF", u"\uFFFF"},
      {"\xF4\x8F\xBF\xBF", u"\U0010FFFF"},  // the last one
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.utf8), c.utf16) << c.utf8;
    EXPECT_EQ(Utf16ToUtf8(c.utf16), c.utf8) << c.utf8;
  }
}

TEST(WidePathTest, BytesThatAreNoUtf8StandForTheirOwnCharacter) {
  // 8-bit bytes of the data: each keeps a character of its own, so two
  // different names never become one.
  struct Case {
    std::string bytes;
    std::u16string utf16;
  };
  const Case cases[] = {
      {"MCLS\x8E.htm", u"MCLS\u008E.htm"},  // code page 437 Ä
      {"MCLS\xC4.htm", u"MCLS\u00C4.htm"},  // ISO-8859-1 Ä
      {"\xC3", u"\u00C3"},                  // a sequence cut short
      {"\xC3(", u"\u00C3("},
      {"\xC0\xAF", u"\u00C0\u00AF"},            // not the shortest form of "/"
      {"\xED\xA0\x80", u"\u00ED\u00A0\u0080"},  // a surrogate in UTF-8
      {"\xF4\x90\x80\x80", u"\u00F4\u0090\u0080\u0080"},  // past U+10FFFF
      {"\xFF", u"\u00FF"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Utf8ToUtf16(c.bytes), c.utf16);
  }
}

TEST(WidePathTest, LoneSurrogatesBecomeTheReplacementCharacter) {
  EXPECT_EQ(Utf16ToUtf8(u"a\xD800"
                        u"b"),
            "a\xEF\xBF\xBD"
            "b");
  EXPECT_EQ(Utf16ToUtf8(u"\xDC00"), "\xEF\xBF\xBD");
  EXPECT_EQ(Utf16ToUtf8(u"x\xD83D"), "x\xEF\xBF\xBD");  // at the end
}

TEST(WidePathTest, LongPathForm) {
  struct Case {
    std::u16string full;
    std::u16string long_form;
  };
  const Case cases[] = {
      {u"C:\\comp\\input\\b-29.zvk", u"\\\\?\\C:\\comp\\input\\b-29.zvk"},
      {u"z:\\", u"\\\\?\\z:\\"},
      {u"\\\\server\\share\\comp\\B-60.tex",
       u"\\\\?\\UNC\\server\\share\\comp\\B-60.tex"},
      // Already in a long or device form: as it is.
      {u"\\\\?\\C:\\comp", u"\\\\?\\C:\\comp"},
      {u"\\\\?\\UNC\\server\\share", u"\\\\?\\UNC\\server\\share"},
      {u"\\\\.\\pipe\\x", u"\\\\.\\pipe\\x"},
      // Not absolute: as it is.
      {u"comp\\input", u"comp\\input"},
      {u"C:comp", u"C:comp"},
      {u"1:\\comp", u"1:\\comp"},
      {u"", u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(LongPathForm(c.full), c.long_form) << Utf16ToUtf8(c.full);
  }
}

TEST(WidePathTest, LongPathsKeepEveryCharacter) {
  // Far past 260 characters, with umlauts, as a deep compendium has them.
  std::u16string full = u"C:";
  for (int i = 0; i < 40; ++i) full += u"\\Verzeichnis-\u00E4\u00F6\u00FC";
  full += u"\\input\\b-29.zvk";
  ASSERT_GT(full.size(), 600u);
  const std::u16string long_form = LongPathForm(full);
  EXPECT_EQ(long_form, u"\\\\?\\" + full);
  EXPECT_EQ(Utf8ToUtf16(Utf16ToUtf8(long_form)), long_form);
}

TEST(WidePathTest, SlashesBecomeBackslashes) {
  EXPECT_EQ(WithBackslashes(u"C:/comp/input\\b-29.zvk"),
            u"C:\\comp\\input\\b-29.zvk");
  EXPECT_EQ(WithBackslashes(u"//server/share"), u"\\\\server\\share");
}

}  // namespace
}  // namespace folianto
