#include "io/host_name.h"

#include <gtest/gtest.h>

#include <string>

#include "io/platform.h"

namespace folianto {
namespace {

DataCharacters Latin1() {
  DataCharacters characters;
  characters.specials = {"\xE4", "\xF6", "\xFC", "\xDF",
                         "\xC4", "\xD6", "\xDC"};
  return characters;
}

DataCharacters CodePage437() {
  DataCharacters characters;
  characters.specials = {"\x84", "\x94", "\x81", "\xE1",
                         "\x8E", "\x99", "\x9A"};
  return characters;
}

DataCharacters Utf8() {
  DataCharacters characters;
  characters.specials = {"\xC3\xA4", "\xC3\xB6", "\xC3\xBC", "\xC3\x9F",
                         "\xC3\x84", "\xC3\x96", "\xC3\x9C"};
  characters.utf8 = true;
  return characters;
}

TEST(HostNameTest, EightBitDataBecomesItsCharacters) {
  struct Case {
    DataCharacters characters;
    std::string bytes;
    std::string utf8;
  };
  const Case cases[] = {
      {Latin1(), "MA", "MA"},
      {Latin1(), "\xC4\xE4\xDF", "\xC3\x84\xC3\xA4\xC3\x9F"},
      {Latin1(), "\x8E", "\xC2\x8E"},  // a C1 control in ISO-8859-1
      {CodePage437(), "\x8E\x84\xE1", "\xC3\x84\xC3\xA4\xC3\x9F"},
      {CodePage437(), "\xC4", "\xE2\x94\x80"},  // a box line in code page 437
  };
  for (const Case& c : cases) {
    EXPECT_EQ(EightBitDataToUtf8(c.bytes, c.characters), c.utf8);
  }
}

TEST(HostNameTest, CodesThatNameOneFileHaveOneKey) {
  // POSIX names are bytes: only ASCII letter case is folded (a file system
  // that ignores case folds at least that). Windows folds the case of
  // every letter, in the data's character set.
  struct Case {
    DataCharacters characters;
    std::string a;
    std::string b;
    bool one_file_on_posix;
    bool one_file_on_windows;
  };
  const Case cases[] = {
      {Latin1(), "MA", "ma", true, true},
      {Latin1(), "MA", "MB", false, false},
      {Latin1(), "\xC4", "\xE4", false, true},        // Ä, ä
      {CodePage437(), "\x8E", "\x84", false, true},   // Ä, ä
      {CodePage437(), "\xC4", "\xE4", false, false},  // ─, Σ
      {Utf8(), "\xC3\x84", "\xC3\xA4", false, true},
      {Utf8(), "\xC3\x84", "\xC3\x84", true, true},
  };
  for (const Case& c : cases) {
    const bool one_file =
        HostNameKey(c.a, c.characters) == HostNameKey(c.b, c.characters);
    EXPECT_EQ(one_file,
              kWindowsHost ? c.one_file_on_windows : c.one_file_on_posix)
        << c.a << " " << c.b;
  }
}

TEST(HostNameTest, NamesFromDataAreBytesOnPosixAndCharactersOnWindows) {
  const std::string name = HostNameOfData("\x8E", CodePage437());
  EXPECT_EQ(name, kWindowsHost ? "\xC3\x84" : "\x8E");
  EXPECT_EQ(HostNameOfData("\xC3\x84", Utf8()), "\xC3\x84");
}

}  // namespace
}  // namespace folianto
