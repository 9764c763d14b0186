/*
 * Pins the wording of file faults as a user reads it. A table sends errno values through
 * MakeFileFaultFromErrno, both translated ones and two that keep the C library's text, and a
 * second test covers faults met when a file is replaced. Texts go in as code page 437 and are
 * compared as UTF-8, so the conversion is tested along with the words.
 */
#include "io/file_fault.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

namespace folianto {
namespace {

TEST(FileFaultTest, SystemErrorsReadInGerman) {
  const struct {
    int error_number;
    const char* reason;  // UTF-8, as the message shows it
  } cases[] = {
      {ENOENT, "Datei oder Verzeichnis nicht vorhanden"},
      {EACCES, "keine Berechtigung"},
      {EPERM, "keine Berechtigung"},
      {EISDIR, "dort steht ein Verzeichnis, keine Datei"},
      {ENOTDIR, "ein Teil des Pfades ist kein Verzeichnis"},
      {ENOSPC, "kein Platz mehr auf dem Datentr\xC3\xA4ger"},
      {EROFS,
       "der Ordner liegt auf einem schreibgesch\xC3\xBCtzten "
       "Datentr\xC3\xA4ger"},
      {EMFILE, "zu viele offene Dateien"},
      {ENFILE, "zu viele offene Dateien im System"},
      {EFBIG, "die Datei ist zu gro\xC3\x9F"},
      {ELOOP, "zu viele symbolische Verkn\xC3\xBCpfungen hintereinander"},
      {ENAMETOOLONG, "der Name ist zu lang"},
      {EIO, "Ein-/Ausgabefehler des Datentr\xC3\xA4gers"},
      {EBUSY, "die Datei wird gerade benutzt"},
      {ETXTBSY, "die Datei wird gerade benutzt"},
      // Errors a run does not expect keep the system's own text.
      {EXDEV, std::strerror(EXDEV)},
      {EINVAL, std::strerror(EINVAL)},
  };
  for (const auto& c : cases) {
    // All rows share one expectation, so the trace tells which errno value failed.
    SCOPED_TRACE(c.error_number);
    // The literal is split after \x94 because a hex escape swallows every hex digit that follows,
    // and the "f" of "ffnet" is one.
    const FileFault fault = MakeFileFaultFromErrno("Datei", "input/b-29.zvk",
                                                   "kann nicht ge\x94"
                                                   "ffnet werden",
                                                   c.error_number);
    EXPECT_EQ(std::string(fault.what()),
              std::string("Folianto: Datei input/b-29.zvk kann nicht ge\xC3\xB6"
                          "ffnet werden: ") +
                  c.reason);
  }
}

TEST(FileFaultTest, FaultsOfAReplaceNameTheFile) {
  // The backslash must come through unchanged, while byte 81 of the text becomes C3 BC.
  EXPECT_STREQ(ReadOnlyFault("html\\MCLSMA.htm").what(),
               "Folianto: Datei html\\MCLSMA.htm ist schreibgesch\xC3\xBCtzt");
  EXPECT_STREQ(InUseFault("B-60.tex").what(),
               "Folianto: Datei B-60.tex wird gerade von einem anderen "
               "Programm benutzt");
}

}  // namespace
}  // namespace folianto
