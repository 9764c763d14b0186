/*
 * Builds the console line for one data fault: a head chosen by the fault's kind, the line number
 * if there is one, and the text, with the data bytes left out.
 */
#include "io/data_fault.h"

#include <string_view>

#include "text/numbers.h"

namespace folianto {

std::string ConsoleFaultText(const DataFault& fault) {
  const std::string_view location = fault.location;
  // Without a slash rfind gives npos, and npos + 1 wraps to 0, so the whole location is the name.
  const std::string name(location.substr(location.rfind('/') + 1));
  std::string line_field;
  if (fault.line > 0) {
    line_field.append(" (Z.").append(LineNumberField(fault.line)).append(")");
  }
  std::string head = "     ?";
  switch (fault.kind) {
    case FaultKind::kCharacterSet:
      head.append("Zeichensatzfehler in ").append(name).append(line_field);
      break;
    case FaultKind::kLine:
      head += "Zeilenfehler" + line_field;
      break;
    case FaultKind::kPage:
      head += "Seitenzahlfehler" + line_field;
      break;
    case FaultKind::kFlag:
      // The report names the index source as the per-school index spells it.
      head += "Flagfehler in B-29.zvk" + line_field;
      break;
    case FaultKind::kTable:
      head.append("Fehler in ").append(name).append(line_field);
      break;
  }
  return head + ": " + fault.text;
}

}  // namespace folianto
