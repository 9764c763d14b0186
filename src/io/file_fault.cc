/*
 * Forms the texts of file faults. Most makers convert their program texts from code page 437 to
 * UTF-8 and pass them to PathFault, which puts the prefix and the shown path in front and decides
 * whether the fault names a file apart. An errno value first goes through ErrnoReason, whose text
 * is still code page 437 and is converted before it joins a message. The makers return the fault
 * and leave the throw to the caller.
 */
#include "io/file_fault.h"

#include <cerrno>
#include <cstring>

#include "io/console.h"
#include "text/code_page.h"

namespace folianto {

namespace {

// "Folianto: " + what + " " + path + rest, the path shown as the console
// shows paths and `rest` in UTF-8; a fault of a file names it apart.
FileFault PathFault(std::string_view what, std::string_view path,
                    const std::string& rest, int64_t line) {
  std::string message = "Folianto: ";
  if (!what.empty()) {
    message += Cp437ToUtf8(what);
    message += ' ';
  }
  const std::string shown = ShownPath(path);
  message += shown;
  message += rest;
  // Compared by content, so a literal "Datei" from a caller counts as kFile too. For any other
  // `what` the fault keeps an empty file() and line() 1, whatever `line` was passed.
  if (what != kFile) return FileFault(message);
  // Just one separator is cut: " ist zu lang" gives "ist zu lang", and ": zu lang" gives "zu
  // lang". A text that starts with neither stays whole.
  std::string_view detail = rest;
  if (detail.starts_with(": ")) {
    detail.remove_prefix(2);
  } else if (detail.starts_with(" ")) {
    detail.remove_prefix(1);
  }
  return FileFault(message, shown, std::string(detail), line);
}

}  // namespace

FileFault MakePathFault(std::string_view what, std::string_view path,
                        std::string_view text) {
  return PathFault(what, path, Cp437ToUtf8(text), 1);
}

FileFault MakeLineFault(std::string_view path, int64_t line,
                        std::string_view text) {
  std::string rest = ": ";
  rest += Cp437ToUtf8(text);
  return PathFault(kFile, path, rest, line);
}

FileFault MakeFileFault(std::string_view what, std::string_view path,
                        std::string_view failure, std::string_view reason) {
  std::string rest(1, ' ');
  rest += Cp437ToUtf8(failure);
  rest += ": ";
  // Appended as it is: `reason` is UTF-8 already, and a second conversion would garble its
  // umlauts.
  rest += reason;
  return PathFault(what, path, rest, 1);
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
  // kChangedDuringRun has no leading blank, so it is added here; PathFault puts nothing between
  // path and text.
  return MakePathFault(kFile, path, " " + std::string(kChangedDuringRun));
}

FileFault ReadOnlyFault(std::string_view path) {
  return MakePathFault(kFile, path, " ist schreibgesch\x81tzt");
}

FileFault InUseFault(std::string_view path) {
  return MakePathFault(kFile, path,
                       " wird gerade von einem anderen Programm benutzt");
}

FileFault TemporaryFault(std::string_view folder, int error_number) {
  if (error_number == ENOMEM) return FileFault(kOutOfMemoryMessage);
  // The text " " only sets the path off from what follows. Since more text is added, a new fault
  // is made from the finished message, and it names no file apart.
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
      // Asked only after the shared cases, so a system's own text cannot override one of those
      // above.
      if (const std::string_view reason = SystemOnlyErrnoReason(error_number);
          !reason.empty()) {
        return std::string(reason);
      }
      // Callers convert this text from code page 437 as well, which leaves plain ASCII unchanged.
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
