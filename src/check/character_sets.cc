#include "check/character_sets.h"

#include <cstdint>
#include <cstring>
#include <string>

#include "io/console.h"
#include "io/file_set.h"
#include "io/line_reader.h"
#include "tables/case_table.h"
#include "text/character_set.h"
#include "text/numbers.h"

namespace folianto {

namespace {

// The program's texts of the two reports, in code page 437.
constexpr std::string_view kUtf8In8Bit =
    "UTF-8-Zeichen, aber germcase.zvk ist nicht in UTF-8: ";
constexpr std::string_view kNotUtf8 = "kein g\x81ltiges UTF-8: ";

// The second bytes of the UTF-8 forms of ä ö ü ß Ä Ö Ü, behind C3.
constexpr std::string_view kSpecialSecondBytes = "\xA4\xB6\xBC\x9F\x84\x96\x9C";

}  // namespace

bool HoldsUtf8Special(std::string_view line) {
  const char* at = line.data();
  const char* const end = at + line.size();
  while ((at = static_cast<const char*>(std::memchr(at, '\xC3', end - at))) !=
         nullptr) {
    ++at;
    if (at < end && kSpecialSecondBytes.find(*at) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

void CheckCharacterSets(const FileSet& files, const CaseTable& cases,
                        Console& console) {
  const bool utf8 = cases.charset.utf8;
  for (const std::string& location : files.Inputs()) {
    // The case file and the auxiliary file, first in the list, are no data
    // in the data's character set.
    if (location == FileSet::kCaseFile || location == FileSet::kAuxFile) {
      continue;
    }
    // Reports name the file by its name in input/, as the program writes it.
    const std::string_view name =
        std::string_view(location).substr(location.rfind('/') + 1);
    // Every input passed the check before writing, so it opens; one that
    // went away since is a file fault here as anywhere else.
    LineReader reader = files.OpenForReading(location);
    std::string_view line;
    int64_t line_number = 0;
    while (reader.ReadLine(line)) {
      ++line_number;
      const bool offends = utf8 ? !IsValidUtf8(line) : HoldsUtf8Special(line);
      if (!offends) continue;
      console.ReportFault("     ?Zeichensatzfehler in " + std::string(name) +
                              " (Z." + LineNumberField(line_number) + "): " +
                              std::string(utf8 ? kNotUtf8 : kUtf8In8Bit),
                          line);
      break;
    }
  }
}

}  // namespace folianto
