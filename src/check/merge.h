// The keyed merge: the per-level work files of both checker passes joined
// into one list of all spells in order of the name key, and the keys
// stripped from it.
#ifndef FOLIANTO_CHECK_MERGE_H_
#define FOLIANTO_CHECK_MERGE_H_

#include <string>
#include <string_view>
#include <vector>

namespace folianto {

class FileSet;

// The merge key of a keyed line: its text before the first "@", or the whole
// line when it holds none.
std::string_view MergeKey(std::string_view keyed_line);

// Merges the keyed lines of the files `first` and `second`, each sorted by
// merge key, into the new file `output`. The merge is stable: on equal keys
// every line of `first` comes before the lines of `second`. Each input line
// is written once, unchanged. Only the two pending lines are held in memory.
void MergeFiles(const FileSet& files, std::string_view first,
                std::string_view second, std::string_view output);

// A chain of two-way merges in one pass over its inputs: the first two
// inputs merge into the first output, which merges with the third input
// into the second output, and so on; `outputs` has one file less than
// `inputs`. Every output holds exactly what MergeFiles would write from the
// output before it and the next input, whatever the order of the inputs,
// but no output is read back. When `stripped` is not empty, the last
// output is also written there with StripKeys' cut. Only the pending line
// of each input is held in memory.
void MergeChain(const FileSet& files, const std::vector<std::string>& inputs,
                const std::vector<std::string>& outputs,
                std::string_view stripped);

// Writes every line of `input` to the new file `output` without the text up
// to and including its first "@"; a line without "@" is written whole.
void StripKeys(const FileSet& files, std::string_view input,
               std::string_view output);

// The merge chain: folds the unrouted wizard and priest files, the wizard
// levels 1 to 9 and the priest levels 1 to 8, in this order, one by one into
// temp/merge01.zvk to temp/merge18.zvk, and strips the keys of the last one
// into the sorted list temp/sorted.zvk, all in one MergeChain. Lines with equal
// name keys keep the order in which their work files enter the chain. Every
// work file must exist; the checker passes create all of them.
void RunMergeChain(const FileSet& files);

}  // namespace folianto

#endif  // FOLIANTO_CHECK_MERGE_H_
