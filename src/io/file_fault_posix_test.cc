/*
 * Checks that EDQUOT, which the switch in ErrnoReason does not list, gets its German text through
 * SystemOnlyErrnoReason, with the umlaut converted from byte 94 to UTF-8.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "io/file_fault.h"

namespace folianto {
namespace {

TEST(FileFaultPosixTest, ErrorsOfPosixAloneReadInGerman) {
  EXPECT_EQ(std::string(MakeFileFaultFromErrno("Datei", "B-60.tex",
                                               "kann nicht geschrieben werden",
                                               EDQUOT)
                            .what()),
            "Folianto: Datei B-60.tex kann nicht geschrieben werden: das "
            "Speicherkontingent ist ersch\xC3\xB6pft");
}

}  // namespace
}  // namespace folianto
