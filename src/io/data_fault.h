// A data fault as one value, and the sink that takes every data fault of a
// run: the console shows each as it comes (in the run's light red form), the
// check mode gathers them as PATH:LINE lines. The checks that find a fault
// form it once, whichever sink takes it.
#ifndef FOLIANTO_IO_DATA_FAULT_H_
#define FOLIANTO_IO_DATA_FAULT_H_

#include <cstdint>
#include <string>

namespace folianto {

// What was found, which decides the head of the report.
enum class FaultKind {
  kCharacterSet,  // a line not in the data's character set
  kLine,          // a spell line that cannot be cut, or of no known kind
  kPage,          // a priest page below the lowest page
  kFlag,          // a flag string that does not fit the name list
  kTable,         // a fault of the case file, a class definition, a template
};

struct DataFault {
  FaultKind kind;
  // The input as the file set names it ("input/b-29.zvk").
  std::string location;
  // The physical line, counted from 1; 0 for a fault of the whole file.
  int64_t line = 0;
  // The program text of the report (code page 437) and the data bytes
  // behind it. A page fault's data is the line from the blank that ends
  // its flag string.
  std::string text;
  std::string data;
};

// The run's console form of a fault without its data: "     ?" and the
// head of its kind, the file named by its name in input/ (B-29.zvk for a
// flag fault), the line number in its five-character field, ": " and the
// text.
std::string ConsoleFaultText(const DataFault& fault);

class DataFaultSink {
 public:
  virtual ~DataFaultSink() = default;
  // Takes one data fault; it counts for --strict.
  virtual void Report(const DataFault& fault) = 0;
};

}  // namespace folianto

#endif  // FOLIANTO_IO_DATA_FAULT_H_
