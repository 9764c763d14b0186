#include "html/admission_index.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace folianto {
namespace {

TEST(AdmissionIndexTest, MaskRules) {
  struct Case {
    std::string line, mask;
    char limit;
    bool listed, special;
  };
  const Case cases[] = {
      {" 9 M-- Name@1", "#", '4', true, false},
      {" 9 M-- Name@1", "S", '4', true, true},
      // Only "-" in the flag string counts.
      {" 1 M.- Name@1", "#.", '4', false, false},
      {" 1 M+- Name@1", "#.", '4', false, false},
      {" 1 MS- Name@1", "S.", '4', false, false},
      // "B" up to the limit of the page's kind.
      {" 4 M- Name@1", "B", '4', true, false},
      {" 5 M- Name@1", "B", '4', false, false},
      {" 3 P- Name@1", "B", '3', true, false},
      {" 4 P- Name@1", "B", '3', false, false},
      // A digit admits levels up to itself.
      {" 1 M- Name@1", "5", '4', true, false},
      {" 5 M- Name@1", "5", '4', true, false},
      {" 6 M- Name@1", "5", '4', false, false},
      {" 1 M- Name@1", "1", '4', true, false},
      {" 2 M- Name@1", "1", '4', false, false},
      {" 9 M- Name@1", "9", '4', true, false},
      // No other character admits.
      {" 1 M- Name@1", ".", '4', false, false},
      {" 1 M- Name@1", "0", '4', false, false},
      {" 1 M- Name@1", "x", '4', false, false},
      {" 1 M- Name@1", "s", '4', false, false},
      {" 1 M- Name@1", "", '4', false, false},
      // The first admitting position decides; a "-" that does not admit
      // does not end the scan.
      {" 2 M-- Name@1", "#S", '4', true, false},
      {" 2 M-- Name@1", "S#", '4', true, true},
      {" 3 M-- Name@1", "1S", '4', true, true},
      {" 3 M.- Name@1", "#S", '4', true, true},
      // A mask longer than the flag string reads the blank and the name.
      {" 1 M- Zau-ber@1", ".....#", '4', true, false},
      {" 1 M- Zau-ber@1", "..#", '4', false, false},
      {" 1 M- Zau-ber@1", ".#", '4', false, false},
      // And beyond the end of the line nothing admits.
      {" 1 M-", "..#", '4', false, false},
      {" 1", "#", '4', false, false},
      // Levels compare as unsigned bytes.
      {" \xB2 M- Name@1", "B", '4', false, false},
      {" \xB2 M- Name@1", "#", '4', true, false},
      // Positions beyond the 64th count like the others.
      {" 2 M" + std::string(64, '.') + "-- Name@1", std::string(64, '#') + ".S",
       '4', true, true},
      {" 2 M" + std::string(64, '.') + "-- Name@1", std::string(65, '.') + "1",
       '4', false, false},
      {" 2 M-" + std::string(70, '.') + " Name@1", "." + std::string(69, '#'),
       '4', false, false},
  };
  for (const Case& c : cases) {
    const SparseMask mask = SparseMaskOf(c.mask);
    AdmissionIndex index({&mask}, c.limit);
    std::vector<Admitter> listing;
    index.Admit(c.line, CharacterSet{}, listing);
    ASSERT_LE(listing.size(), 1u) << c.line << " / " << c.mask;
    EXPECT_EQ(!listing.empty(), c.listed) << c.line << " / " << c.mask;
    EXPECT_EQ(!listing.empty() && listing[0].special, c.special)
        << c.line << " / " << c.mask;
  }
}

// Many pages in one index: each page that admits a line lists it once,
// through its first admitting position, in the order of those positions;
// a page without a mask (one the pass does not write) lists nothing, and
// every line is listed afresh.
TEST(AdmissionIndexTest, EachPageOnceInTheOrderOfItsPositions) {
  const SparseMask masks[] = {SparseMaskOf(".S#"), SparseMaskOf("#S."),
                              SparseMaskOf("..1"), SparseMaskOf("###")};
  AdmissionIndex index({&masks[0], &masks[1], &masks[2], nullptr}, '4');
  std::vector<Admitter> listing;
  auto listed = [&](const std::string& line) {
    index.Admit(line, CharacterSet{}, listing);
    std::vector<std::pair<uint32_t, bool>> pages;
    pages.reserve(listing.size());
    for (const Admitter& admitter : listing) {
      pages.emplace_back(admitter.page, admitter.special);
    }
    return pages;
  };
  using Listed = std::vector<std::pair<uint32_t, bool>>;
  EXPECT_EQ(listed(" 1 M--- Eins@1"),
            (Listed{{1, false}, {0, true}, {2, false}}));
  EXPECT_EQ(listed(" 2 M.-- Zwei@1"), (Listed{{0, true}, {1, true}}));
  EXPECT_EQ(listed(" 2 M..- Drei@1"), (Listed{{0, false}}));
  EXPECT_EQ(listed(" 1 M... Vier@1"), Listed{});
  EXPECT_EQ(listed(" 1 M--- Eins@1"),
            (Listed{{1, false}, {0, true}, {2, false}}));
}

}  // namespace
}  // namespace folianto
