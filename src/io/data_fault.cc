#include "io/data_fault.h"

#include <string_view>

#include "text/numbers.h"

namespace folianto {

std::string ConsoleFaultText(const DataFault& fault) {
  const std::string_view location = fault.location;
  const std::string name(location.substr(location.rfind('/') + 1));
  const std::string line_field =
      fault.line > 0 ? " (Z." + LineNumberField(fault.line) + ")" : "";
  std::string head = "     ?";
  switch (fault.kind) {
    case FaultKind::kCharacterSet:
      head += "Zeichensatzfehler in " + name + line_field;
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
      head += "Fehler in " + name + line_field;
      break;
  }
  return head + ": " + fault.text;
}

}  // namespace folianto
