// The German reasons of the errors that only POSIX systems have.
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "io/file_fault.h"

namespace folianto {
namespace {

TEST(FileFaultPosixTest, QuotaExceededReadsInGerman) {
  const FileFault fault = MakeFileFaultFromErrno(
      "Datei", "B-60.tex", "kann nicht geschrieben werden", EDQUOT);
  EXPECT_EQ(std::string(fault.what()),
            "Folianto: Datei B-60.tex kann nicht geschrieben werden: das "
            "Speicherkontingent ist ersch\xC3\xB6pft");
}

}  // namespace
}  // namespace folianto
