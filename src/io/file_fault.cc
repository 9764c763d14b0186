#include "io/file_fault.h"

#include <cerrno>
#include <cstring>

#include "io/console.h"
#include "text/code_page.h"

namespace folianto {

FileFault MakePathFault(std::string_view what, std::string_view path,
                        std::string_view text) {
  std::string message = "Folianto: ";
  if (!what.empty()) {
    message += Cp437ToUtf8(what);
    message += ' ';
  }
  message += ShownPath(path);
  message += Cp437ToUtf8(text);
  return FileFault(message);
}

FileFault MakeFileFault(std::string_view what, std::string_view path,
                        std::string_view failure, std::string_view reason) {
  std::string message = MakePathFault(what, path, " ").what();
  message += Cp437ToUtf8(failure);
  message += ": ";
  message += reason;
  return FileFault(message);
}

FileFault SymbolicLinkFault(std::string_view path) {
  return MakePathFault(kFile, path,
                       " ist ein symbolischer Verweis; Folianto ersetzt keine "
                       "Verweise (den Verweis entfernen oder umgekehrt auf "
                       "diese Datei verweisen)");
}

FileFault NotARegularFileFault(std::string_view path) {
  return MakePathFault(kFile, path, " ist keine gew\x94hnliche Datei");
}

FileFault ChangedDuringRunFault(std::string_view path) {
  return MakePathFault(kFile, path, " " + std::string(kChangedDuringRun));
}

FileFault TemporaryFault(std::string_view folder, int error_number) {
  if (error_number == ENOMEM) return FileFault(kOutOfMemoryMessage);
  std::string message = MakePathFault("im Ordner", folder, " ").what();
  message += Cp437ToUtf8("kann keine tempor\x84re Datei angelegt werden: ");
  message += Cp437ToUtf8(ErrnoReason(error_number));
  return FileFault(message);
}

std::string ErrnoReason(int error_number) {
  // The system errors that a user of the program meets, in the program's
  // own words; any other keeps the C library's text. The program never sets
  // a locale, so that text is the English one ("Invalid argument").
  switch (error_number) {
    case ENOENT:
      return "Datei oder Verzeichnis nicht vorhanden";
    case EACCES:
    case EPERM:
      return "keine Berechtigung";
    case EISDIR:
      return "dort steht ein Verzeichnis, keine Datei";
    case ENOTDIR:
      return "ein Teil des Pfades ist kein Verzeichnis";
    case ENOSPC:
      return "kein Platz mehr auf dem Datentr\x84ger";
    case EDQUOT:
      return "das Speicherkontingent ist ersch\x94pft";
    case EROFS:
      return "der Ordner liegt auf einem schreibgesch\x81tzten Datentr\x84ger";
    case EMFILE:
      return "zu viele offene Dateien";
    case ENFILE:
      return "zu viele offene Dateien im System";
    case EFBIG:
      return "die Datei ist zu gro\xE1";
    case ELOOP:
      return "zu viele symbolische Verkn\x81pfungen hintereinander";
    case ENAMETOOLONG:
      return "der Name ist zu lang";
    case EIO:
      return "Ein-/Ausgabefehler des Datentr\x84gers";
    case EBUSY:
    case ETXTBSY:
      return "die Datei wird gerade benutzt";
    default:
      return std::strerror(error_number);
  }
}

FileFault MakeFileFaultFromErrno(std::string_view what, std::string_view path,
                                 std::string_view failure, int error_number) {
  if (error_number == ENOMEM) return FileFault(kOutOfMemoryMessage);
  return MakeFileFault(what, path, failure,
                       Cp437ToUtf8(ErrnoReason(error_number)));
}

}  // namespace folianto
