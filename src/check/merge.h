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

// The line that StripKeys writes for `keyed_line`: its text behind the
// first "@", or the whole line when it holds none.
std::string_view StripKeys(std::string_view keyed_line);

// A chain of two-way merges in one pass over its inputs: the first two
// inputs merge into the first output, which merges with the third input
// into the second output, and so on; `outputs` has one file less than
// `inputs`, and at least one. Each merge takes the keyed lines of its two
// sides, each sorted by merge key, and is stable: on equal keys every line
// of the earlier side comes before the lines of the later one, and each
// line is written once, unchanged. Every output holds exactly what the
// merge of the output before it and the next input gives, whatever the
// order of the inputs, but no output is read back. When `stripped` is not
// empty, the lines of the last output are also written there, each as
// StripKeys gives it. Only the pending line of each input is held in
// memory.
void MergeFiles(const FileSet& files, const std::vector<std::string>& inputs,
                const std::vector<std::string>& outputs,
                std::string_view stripped);

// The merge chain: folds the unrouted wizard and priest files, the wizard
// levels 1 to 9 and the priest levels 1 to 8, in this order, one by one into
// temp/merge01.zvk to temp/merge18.zvk, and strips the keys of the last one
// into the sorted list temp/sorted.zvk, all in one MergeFiles. Lines with equal
// name keys keep the order in which their work files enter the chain. Every
// work file must exist; the checker passes create all of them.
void RunMergeChain(const FileSet& files);

}  // namespace folianto

#endif  // FOLIANTO_CHECK_MERGE_H_
