// The check of mixed character sets over whole runs of the example: every
// data file it reads, in its order, with each special character in 8-bit
// data, each kind of invalid sequence in UTF-8 data, and the lines beside
// them that must not be reported.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/run_folianto.h"
#include "tests/support/test_files.h"

namespace folianto {
namespace {

// The files the check reads, in its order, and a line that each may hold
// anywhere without changing the run (a comment, a class name).
struct CheckedFile {
  const char* name;
  const char* before;
  const char* after;
};
constexpr CheckedFile kCheckedFiles[] = {
    {"b-29.zvk", "; Notiz ", ""},
    {"classnam.zvk", "XX  Notiz", ""},
    {"header.zvk", "<!-- Notiz ", " -->"},
    {"footer.zvk", "<!-- Notiz ", " -->"},
    {"bea02.rx", "/* Notiz ", " */"},
    {"bea03.rx", "/* Notiz ", " */"},
    {"Mindex2.zvk", "<!-- Notiz ", " -->"},
    {"Pindex2.zvk", "<!-- Notiz ", " -->"},
    {"Aindex2.zvk", "<!-- Notiz ", " -->"},  // read when it is there
};

constexpr const char* kUtf8In8Bit =
    "UTF-8-Zeichen, aber germcase.zvk ist nicht in UTF-8: ";
constexpr const char* kNotUtf8 = "kein g\xC3\xBCltiges UTF-8: ";

std::string LineNumberField(size_t number) {
  std::string digits = std::to_string(number);
  return std::string(digits.size() < 5 ? 5 - digits.size() : 0, ' ') + digits;
}

// An ISO-8859-1 line as the console shows it: its C1 controls 0x80 to 0x9F
// as hex codes, every other byte as its letter (the example's data holds
// no control byte).
std::string Latin1AsShown(const std::string& line) {
  std::string shown;
  for (char c : line) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x80 && byte <= 0x9F) {
      static constexpr char kDigits[] = "0123456789ABCDEF";
      shown += {'<', kDigits[byte >> 4], kDigits[byte & 15], '>'};
    } else {
      shown += testing::Latin1ToUtf8(std::string(1, c));
    }
  }
  return shown;
}

// The example compendium, in UTF-8 when `utf8`.
std::string MakeRoot(const testing::ScopedTempDir& dir, bool utf8) {
  const std::string root = dir / "compendium";
  testing::CopyCompendium(testing::SourceDir() + "/examples/compendium", root);
  if (utf8) testing::ConvertTreeToUtf8(root + "/input");
  return root;
}

// Appends `lines` to input file `name`; returns the number of the first.
size_t Append(const std::string& root, const std::string& name,
              const std::vector<std::string>& lines) {
  const std::string path = root + "/input/" + name;
  std::string text = testing::ReadFile(path);
  if (!text.empty() && text.back() != '\n') text += "\r\n";
  size_t number = 1;
  for (char c : text) number += c == '\n';
  testing::WriteFile(path, text + testing::CrLf(lines));
  return number;
}

std::string Report(const CheckedFile& file, size_t line_number,
                   const char* reason, const std::string& shown) {
  return std::string("     ?Zeichensatzfehler in ") + file.name + " (Z." +
         LineNumberField(line_number) + "): " + reason + shown;
}

// 8-bit data: each of the seven characters, in every file, is reported at
// its first line (the second line that holds it is not); the run completes
// as without them and counts one fault per file for --strict. The report
// shows the line's bytes as ISO-8859-1, so the second byte of a UTF-8
// "\xC3\x84" (0x84, a C1 control there) as its hex code: "\xC3\x83<84>".
TEST(MixedCharacterSetRunTest, EverySpecialCharacterInEveryFile) {
  const char* const kSecondBytes[] = {"\xA4", "\xB6", "\xBC", "\x9F",
                                      "\x84", "\x96", "\x9C"};
  for (const char* second : kSecondBytes) {
    const std::string special = std::string("\xC3") + second;
    SCOPED_TRACE(::testing::PrintToString(special));
    testing::ScopedTempDir dir;
    const std::string root = MakeRoot(dir, false);
    std::vector<std::string> expected;
    for (const CheckedFile& file : kCheckedFiles) {
      const std::string line = file.before + ("x" + special + "y") + file.after;
      const std::string again = file.before + special + file.after;
      const size_t number = Append(root, file.name, {"", line, "", again});
      expected.push_back(
          Report(file, number + 1, kUtf8In8Bit, Latin1AsShown(line)));
    }
    const testing::RunResult result = testing::RunFolianto(root);
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(testing::CharacterSetReports(result.out), expected);
    EXPECT_EQ(testing::RunFolianto(root, {"--strict"}).status, 3);
  }
}

// The one report that the hex codes change, in full: a UTF-8 "\xC3\x84hren" in
// the ISO-8859-1 index source.
TEST(MixedCharacterSetRunTest, Utf8LetterInIso88591ShowsItsControlByteAsHex) {
  testing::ScopedTempDir dir;
  const std::string root = MakeRoot(dir, false);
  const size_t number = Append(root, "b-29.zvk", {"; \xC3\x84hren"});
  const testing::RunResult result = testing::RunFolianto(root);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(
      testing::CharacterSetReports(result.out),
      std::vector<std::string>{
          "     ?Zeichensatzfehler in b-29.zvk (Z." + LineNumberField(number) +
          "): UTF-8-Zeichen, aber germcase.zvk ist nicht in UTF-8: ; "
          "\xC3\x83<84>hren"});
}

// Lines that come close but hold none of the seven: other letters behind
// C3, another lead byte, a second byte alone, a C3 that ends its line and
// a special character's second byte that begins the next one.
TEST(MixedCharacterSetRunTest, NearMissesAreNotReported) {
  const std::string near_misses[] = {
      "\xC3\xA5", "\xC3\xA3",         "\xC3\xBD", "\xC3\x9E", "\xC3\x83",
      "\xC3\x85", "\xC3\x97",         "\xC3\x9B", "\xC3\x9D", "\xC2\xA4",
      "\xC4\xB6", "\xE4\xF6\xFC\xDF", "\xA4\x9F", "x\xC3"};
  testing::ScopedTempDir dir;
  const std::string root = MakeRoot(dir, false);
  for (const CheckedFile& file : kCheckedFiles) {
    std::vector<std::string> lines;
    for (const std::string& bytes : near_misses) {
      lines.push_back(file.before + bytes + file.after);
    }
    lines.push_back(std::string(file.before) + "\xC3");
    lines.push_back(std::string("\xA4") + file.before + file.after);
    Append(root, file.name, lines);
  }
  const testing::RunResult result = testing::RunFolianto(root, {"--strict"});
  EXPECT_EQ(result.status, 0) << result.out;
  EXPECT_EQ(testing::CharacterSetReports(result.out), std::vector<std::string>{});
}

// UTF-8 data: a different invalid sequence in each file is reported at its
// first line, shown with its stray bytes as hex; lines with valid sequences
// at the edges of every range are not.
TEST(MixedCharacterSetRunTest, InvalidUtf8InEveryFile) {
  const struct {
    std::string bytes;
    std::string shown;
  } kInvalid[] = {
      {"\xC1\xBF", "<C1><BF>"},                  // overlong
      {"\xE0\x9F\xBF", "<E0><9F><BF>"},          // overlong
      {"\xED\xA0\x80", "<ED><A0><80>"},          // a surrogate
      {"\xF0\x8F\xBF\xBF", "<F0><8F><BF><BF>"},  // overlong
      {"\xF4\x90\x80\x80", "<F4><90><80><80>"},  // beyond U+10FFFF
      {"\xF5\x80", "<F5><80>"},
      {"\xBF", "<BF>"},          // a continuation byte alone
      {"\xE2\x82", "<E2><82>"},  // cut short
      {"\xF8\x88\x80\x80\x80", "<F8><88><80><80><80>"},
  };
  static_assert(std::size(kInvalid) == std::size(kCheckedFiles));
  const std::string valid_edges =
      "\xC2\x80\xDF\xBF\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"
      "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF\xC3\xA4";
  testing::ScopedTempDir dir;
  const std::string root = MakeRoot(dir, true);
  std::vector<std::string> expected;
  for (size_t i = 0; i < std::size(kCheckedFiles); ++i) {
    const CheckedFile& file = kCheckedFiles[i];
    const std::string valid = file.before + valid_edges + file.after;
    const std::string line = file.before + kInvalid[i].bytes + file.after;
    const size_t number = Append(root, file.name, {valid, line, line + "2"});
    expected.push_back(Report(file, number + 1, kNotUtf8,
                              file.before + kInvalid[i].shown + file.after));
  }
  const testing::RunResult result = testing::RunFolianto(root);
  EXPECT_EQ(result.status, 0) << result.err;
  EXPECT_EQ(testing::CharacterSetReports(result.out), expected);
  EXPECT_EQ(testing::RunFolianto(root, {"--strict"}).status, 3);
}

}  // namespace
}  // namespace folianto
