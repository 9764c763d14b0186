// Writes a well-formed synthetic compendium for benchmarks:
//   folianto_generate [--umlauts] [--alpha-index] [--misplace K] ROOT SPELLS
//                     [SCHOOLS [SPHERES [CLASSES]]]
// ROOT gets input/, temp/ and html/. The index source holds SPELLS spell
// lines, half wizard and bard spells, half priest spells, sorted by level
// and name as the checker demands, every priest page at least 212, and every
// source marker; SCHOOLS wizard schools (one of them "Bannballaden"),
// SPHERES priest spheres and CLASSES classes of each kind. The same
// arguments always give the same bytes. With --umlauts the spell names,
// school, sphere and class names hold the German special characters
// (ISO-8859-1, as the case file says); names still sort by their numbers.
// With --alpha-index input/ also gets Aindex2.zvk, the template of the
// alphabetical index page.
// With --misplace K, K spell lines chosen at random are then moved to
// places chosen at random, for the editor's --check and --sort.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A small deterministic generator, so that compendia are reproducible.
struct Random {
  uint64_t state;
  uint32_t Next() {
    state = state * 6364136223846793005ULL + 1442695040888963407ULL;
    return static_cast<uint32_t>(state >> 33);
  }
  uint32_t Below(uint32_t n) { return Next() % n; }
};

// Syllables of three letters with distinct, ascending initials: names built
// from them sort like the sequence of their syllable numbers.
const char* const kSyllables[] = {"bal", "dor", "fen", "gar", "hel", "kor", "lum",
                                  "mor", "nax", "orn", "pel", "quo", "ras", "sil",
                                  "tor", "umb", "vex", "wyr", "xan", "zul"};
// The same with special characters (ISO-8859-1), which the sort key folds
// to the letters above: the order of names stays the same.
const char* const kUmlautSyllables[] = {
    "b\xE4l", "d\xF6r", "fen", "g\xE4r", "hel", "k\xF6r", "l\xFCm",
    "mor",    "n\xE4x", "orn", "pel",    "quo", "r\xE4s", "si\xDF",
    "t\xF6r", "\xFCmb", "vex", "wyr",    "xan", "zul"};
constexpr uint64_t kSyllableCount = 20;

bool umlauts = false;

std::string Name(uint64_t number, int syllables) {
  std::string name;
  for (int i = syllables - 1; i >= 0; --i) {
    uint64_t digit = number;
    for (int j = 0; j < i; ++j) digit /= kSyllableCount;
    // The table is chosen first: g++ 12 with -fsanitize=undefined at -O0
    // drops the divisions above when a conditional is subscripted here.
    const char* const* syllable_table = umlauts ? kUmlautSyllables : kSyllables;
    name += syllable_table[digit % kSyllableCount];
  }
  // a to z and the ISO-8859-1 small letters from 0xE0 on: 0x20 lower is
  // the capital.
  name[0] = static_cast<char>(name[0] - 0x20);
  return name;
}

std::string Reference(Random& random) {
  static const char* const kMarkers[] = {"a", "b", "m", "r", "v", "(HdZ)"};
  uint32_t choice = random.Below(20);
  if (choice < 12) return std::to_string(212 + random.Below(700));
  if (choice < 14) return "t" + std::to_string(100 + random.Below(300)).substr(0, 3);
  return std::string(kMarkers[random.Below(6)]) + std::to_string(1 + random.Below(300));
}

std::string Flags(Random& random, int count, int forced) {
  std::string flags(count, '.');
  int wanted = 1 + static_cast<int>(random.Below(3));
  for (int i = 0; i < wanted; ++i) flags[random.Below(count)] = '-';
  if (forced >= 0) flags[forced] = '-';
  return flags;
}

void Write(const std::string& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
  if (!out) {
    std::cerr << "cannot write " << path << "\n";
    std::exit(1);
  }
}

std::string Mask(Random& random, int count, bool wizard) {
  static const char kWizard[] = "##SB5..#3";
  static const char kPriest[] = "##B4..#2";
  std::string mask;
  for (int i = 0; i < count; ++i) {
    mask += wizard ? kWizard[random.Below(9)] : kPriest[random.Below(8)];
  }
  return mask;
}

// A school, sphere or class name: plain, or with special characters.
std::string Named(const char* plain, const char* with_umlauts, int number) {
  return (umlauts ? with_umlauts : plain) + std::to_string(number);
}

}  // namespace

// Moves `count` spell lines of the index source at `path` to other places,
// the same ones for the same file and count.
void Misplace(const std::string& path, uint64_t count) {
  std::ifstream in(path, std::ios::binary);
  std::vector<std::string> lines;
  std::string line;
  while (std::getline(in, line)) lines.push_back(line);  // CR stays
  std::vector<size_t> spell;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (lines[i].size() > 1 && lines[i][1] >= '1' && lines[i][1] <= '9') {
      spell.push_back(i);
    }
  }
  Random random{4711};
  std::vector<bool> taken(lines.size(), false);
  std::vector<std::string> moved;
  for (uint64_t i = 0; i < count && moved.size() < spell.size(); ++i) {
    size_t at = spell[random.Below(static_cast<uint32_t>(spell.size()))];
    while (taken[at]) at = spell[random.Below(static_cast<uint32_t>(spell.size()))];
    taken[at] = true;
    moved.push_back(lines[at]);
  }
  std::vector<std::string> kept;
  for (size_t i = 0; i < lines.size(); ++i) {
    if (!taken[i]) kept.push_back(std::move(lines[i]));
  }
  // Each moved line goes in front of a kept line chosen at random.
  std::vector<std::vector<std::string>> in_front(kept.size() + 1);
  for (std::string& line_moved : moved) {
    in_front[random.Below(static_cast<uint32_t>(kept.size() + 1))].push_back(
        std::move(line_moved));
  }
  std::string text;
  for (size_t i = 0; i <= kept.size(); ++i) {
    for (const std::string& m : in_front[i]) text.append(m).append("\n");
    if (i < kept.size()) text.append(kept[i]).append("\n");
  }
  Write(path, text);
}

int main(int argc, char** argv) {
  bool alpha_index = false;
  uint64_t misplaced = 0;
  for (; argc > 1 && std::strncmp(argv[1], "--", 2) == 0; --argc, ++argv) {
    if (std::strcmp(argv[1], "--umlauts") == 0) {
      umlauts = true;
    } else if (std::strcmp(argv[1], "--alpha-index") == 0) {
      alpha_index = true;
    } else if (std::strcmp(argv[1], "--misplace") == 0 && argc > 2) {
      misplaced = std::strtoull(argv[2], nullptr, 10);
      --argc;
      ++argv;
    } else {
      argc = 0;  // an unknown option: the usage
      break;
    }
  }
  if (argc < 3) {
    std::cerr << "usage: folianto_generate [--umlauts] [--alpha-index] "
                 "[--misplace K] ROOT "
                 "SPELLS [SCHOOLS [SPHERES [CLASSES]]]\n";
    return 2;
  }
  const std::string root = argv[1];
  const uint64_t spells = std::strtoull(argv[2], nullptr, 10);
  const int schools = argc > 3 ? std::atoi(argv[3]) : 40;
  const int spheres = argc > 4 ? std::atoi(argv[4]) : 40;
  const int classes = argc > 5 ? std::atoi(argv[5]) : 30;
  for (const char* folder : {"", "/input", "/temp", "/html"}) {
    std::error_code error;
    std::filesystem::create_directory(root + folder, error);
    if (error) {
      std::cerr << "cannot create " << root << folder << ": " << error.message()
                << "\n";
      return 1;
    }
  }
  Random random{12345};
  const int bard_school = schools / 2;

  // The index source is written as it is generated: it may be large.
  std::ofstream source(root + "/input/b-29.zvk", std::ios::binary | std::ios::trunc);
  for (int i = 0; i < spheres; ++i) {
    source << " % S" << i << ' '
           << Named("Zyklus", i % 2 == 0 ? "Zyklus der K\xE4lte " : "\xC4ther ",
                    i + 1)
           << " ***\r\n";
  }
  for (int i = 0; i < schools; ++i) {
    source << " : M" << i << ' '
           << (i == bard_school ? std::string("Bannballaden")
               : i % 3 == 0     ? Named("Schule",
                                        "\xDC"
                                            "bungsschule ",
                                        i + 1)
               : i % 3 == 1     ? Named("Schule", "H\xF6here Schule ", i + 1)
                                : Named("Schule",
                                        "Schule der Gr\xF6\xDF"
                                            "e ",
                                        i + 1))
           << " ***\r\n";
  }
  const uint64_t per_kind = spells / 2;
  for (int kind = 0; kind < 2; ++kind) {
    const bool priest = kind == 1;
    const uint64_t count = priest ? spells - per_kind : per_kind;
    const uint64_t per_level = (count + 8) / 9;
    int syllables = 1;
    for (uint64_t room = kSyllableCount; room < per_level; room *= kSyllableCount) {
      ++syllables;
    }
    uint64_t written = 0;
    for (int level = 1; level <= 9 && written < count; ++level) {
      for (uint64_t n = 0; n < per_level && written < count; ++n, ++written) {
        std::string name = Name(n, syllables);
        if (random.Below(50) == 0) name += " <K>";
        char letter = priest ? 'P' : 'M';
        int forced = -1;
        if (!priest && random.Below(10) == 0) {
          letter = 'N';
          forced = bard_school;
        }
        source << ' ' << level << ' ' << letter
               << Flags(random, priest ? spheres : schools, forced) << ' ' << name << '@'
               << Reference(random) << "\r\n";
      }
    }
  }
  source.close();
  if (!source) {
    std::cerr << "cannot write the index source\n";
    return 1;
  }

  Write(root + "/input/germcase.zvk", "\xE4\xF6\xFC\xDF\xC4\xD6\xDC\r\naousAOU\r\n");
  std::string class_names, wizard_defs, priest_defs, aux;
  for (int i = 0; i < classes; ++i) {
    const std::string number = std::to_string(i + 10);
    const std::string wizard_code = std::string("W").append(number);
    const std::string priest_code = std::string("P").append(number);
    class_names += wizard_code + " " +
                   Named("Magierklasse ", "Zauberk\xFCnstler ", i + 1) + "\r\n";
    class_names += priest_code + " " +
                   Named("Priesterklasse ", "Priesterin der \xC4hren ", i + 1) +
                   "\r\n";
    wizard_defs += "call t!!\"*" + wizard_code + "\",1,2,3,4,5," +
                   Mask(random, schools, true) + "(Klasse)\r\n";
    priest_defs += "call t!!\"*" + priest_code + "\",1,2,3,4,5," +
                   Mask(random, spheres, false) + "[Klasse]\r\n";
  }
  for (int label = 100; label < 400; ++label) {
    const std::string number = std::to_string(label);
    aux.append("\\newlabel{ZS").append(number).append("}{{1.").append(number);
    aux.append("}{").append(std::to_string(label + 50)).append("}}\r\n");
  }
  Write(root + "/input/classnam.zvk", class_names);
  Write(root + "/input/bea02.rx", wizard_defs);
  Write(root + "/input/bea03.rx", priest_defs);
  Write(root + "/input/a-00.aux", aux);
  Write(root + "/input/header.zvk",
        "<HTML><HEAD><TITLE>&TITLE.</TITLE></HEAD>\r\n<BODY><H2>&TITLE.</H2>\r\n");
  Write(root + "/input/footer.zvk", "<P>Stand: &DATE.</P>\r\n</BODY></HTML>\r\n");
  const std::string index_template =
      "<HTML><BODY><SELECT onchange=\"location.href=this.value\">\r\n"
      "&DSNAME.\r\n</SELECT></BODY></HTML>\r\n";
  Write(root + "/input/Mindex2.zvk", index_template);
  Write(root + "/input/Pindex2.zvk", index_template);
  if (alpha_index) {
    Write(root + "/input/Aindex2.zvk",
          "<HTML><HEAD><TITLE>Alle Zauber</TITLE></HEAD>\r\n"
          "<BODY><H2>Alle Zauber</H2>\r\n&DSNAME.\r\n</BODY></HTML>\r\n");
  }
  if (misplaced > 0) Misplace(root + "/input/b-29.zvk", misplaced);
  return 0;
}
