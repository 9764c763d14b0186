/*
 * Turns the argument list into options or one German usage error in a single pass from left to
 * right, and holds the help text. An argument matches as a whole or by its "--name=" prefix, and
 * the first fault met ends the pass. A repeated root or color overwrites the earlier one. After a
 * fault the options hold whatever was read before it, so a caller has to look at the error first.
 */
#include "driver/command_line.h"

#include <optional>
#include <string_view>

namespace folianto {

namespace {

// The value of --color; nullopt for a value that it does not know.
std::optional<ColorChoice> ColorOf(std::string_view value) {
  // The match is exact and case-sensitive: "Never" and the empty value of "--color=" both end in
  // nullopt.
  if (value == "auto") return ColorChoice::kAuto;
  if (value == "always") return ColorChoice::kAlways;
  if (value == "never") return ColorChoice::kNever;
  return std::nullopt;
}

}  // namespace

ParsedCommandLine ParseCommandLine(const std::vector<std::string>& args) {
  ParsedCommandLine parsed;
  CommandLine& options = parsed.options;
  std::string quiet_as_given;  // -q or --quiet, for the usage error
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    if (arg == "-C" || arg == "--root") {
      if (i + 1 >= args.size()) {
        parsed.error = "Folianto: " + arg + " verlangt ein Verzeichnis";
        return parsed;
      }
      // The next argument is taken whatever it looks like, and ++i keeps the loop from reading it
      // again: "-C --strict" makes "--strict" the root and leaves strict off.
      options.root = args[++i];
    } else if (arg.rfind("--root=", 0) == 0) {
      // 7 is the length of "--root=". A bare "--root=" gives an empty root, which the test at the
      // end of the loop body refuses.
      options.root = arg.substr(7);
    } else if (arg == "--color" || arg.rfind("--color=", 0) == 0) {
      std::string value;
      if (arg == "--color") {
        if (i + 1 >= args.size()) {
          parsed.error =
              "Folianto: --color verlangt einen Wert: auto, always oder never";
          return parsed;
        }
        value = args[++i];
      } else {
        value = arg.substr(8);
      }
      const std::optional<ColorChoice> color = ColorOf(value);
      if (!color.has_value()) {
        parsed.error =
            "Folianto: unbekannter Wert \"" + value +
            "\" f\x81r --color (erlaubt sind auto, always und never)";
        return parsed;
      }
      options.color = *color;
    } else if (arg == "--strict") {
      options.strict = true;
    } else if (arg == "-q" || arg == "--quiet") {
      options.quiet = true;
      quiet_as_given = arg;
    } else if (arg == "--check" || arg == "--sort") {
      const Mode mode = arg == "--check" ? Mode::kCheck : Mode::kSort;
      // kRun here means that neither option came yet, so "--check --check" passes and only two
      // different modes clash.
      if (options.mode != Mode::kRun && options.mode != mode) {
        // The literal is split after \xE1 because a hex escape takes in every hex digit that
        // follows, and the "e" of "en" is one.
        parsed.error =
            "Folianto: --check und --sort schlie\xE1" "en einander aus";
        return parsed;
      }
      options.mode = mode;
    } else if (arg == "-h" || arg == "--help") {
      // The pass goes on after this, so "--help extra" is still a usage error.
      options.help = true;
    } else if (arg == "--version") {
      options.version = true;
    } else {
      parsed.error = "Folianto: unbekanntes Argument \"" + arg +
                     "\" (folianto --help zeigt den Aufruf)";
      return parsed;
    }
    // The root starts as ".", so it is empty only when an argument made it so. Tested after each
    // argument, the fault stands even if a later "-C dir" follows.
    if (options.root.empty()) {
      parsed.error = "Folianto: das Verzeichnis darf nicht leer sein";
      return parsed;
    }
  }
  // Sorting prints its moves, which are its result, not a run's screen.
  if (options.quiet && options.mode == Mode::kSort) {
    // Mode and quiet are final only after the loop, so both orders are caught here. With "-q
    // --quiet --sort" the message names --quiet, the last spelling given.
    parsed.error = "Folianto: " + quiet_as_given +
                   " und --sort schlie\xE1" "en einander aus";
  }
  return parsed;
}

std::string HelpText() {
  return "Aufruf: folianto [-C VERZEICHNIS] [--check | --sort] [-q|--quiet]\n"
         "                [--color=auto|always|never] [--strict] [-h|--help] "
         "[--version]\n"
         "\n"
         "Folianto pr\x81" "ft die Indexquelle input/b-29.zvk eines "
         "Kompendiums und schreibt das\n"
         "alphabetische Zauberverzeichnis B-60.tex, den nach Schulen "
         "sortierten Index B-29.tex\n"
         "und die HTML-Seiten der Klassen, Schulen und Zyklen in html/.\n"
         "\n"
         "  -C, --root VERZEICHNIS  Wurzel des Kompendiums (Vorgabe: das "
         "aktuelle Verzeichnis)\n"
         "  --check                 nur pr\x81" "fen: jeden Fehler der Eingaben "
         "als DATEI:ZEILE: melden,\n"
         "                          nichts schreiben (Exitstatus 3 bei "
         "Fehlern)\n"
         "  --sort                  die Zeilen von input/b-29.zvk, die "
         "au\xE1" "er der Reihe stehen,\n"
         "                          an ihren Platz verschieben\n"
         "  -q, --quiet             beim Lauf nur die Fehler zeigen (ohne "
         "Titel, Fortschritt\n"
         "                          und Farben); die Ausgaben bleiben "
         "dieselben\n"
         "  --color=WANN            Farben und Cursor: auto (Vorgabe), "
         "always oder never\n"
         "  --strict                Exitstatus 3, wenn Datenfehler gemeldet "
         "wurden\n"
         "  -h, --help              diese Hilfe zeigen\n"
         "  --version               die Version zeigen\n"
         "\n"
         "Exitstatus: 0 Lauf beendet (auch mit Datenfehlern), 1 Dateifehler, "
         "2 Aufruffehler,\n"
         "3 Datenfehler unter --strict oder --check, 128+n abgebrochen durch "
         "das Signal n.\n"
         "Umgebung: NO_COLOR schaltet die Farben ab; SOURCE_DATE_EPOCH legt "
         "das Datum der\n"
         "HTML-Seiten fest.\n";
}

}  // namespace folianto
