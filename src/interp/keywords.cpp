// Keyword sets: one current set of names per class, kept up to date by the parts that own the
// names (plots, vectors, user functions, labels).
#include "interp/keywords.h"

#include <algorithm>
#include <utility>

#include "session.h"
#include "util/output.h"

namespace {

bool valid_class(Session& s, int kclass) {
    if (kclass >= 1 && kclass <= kKeywordClasses) return true;
    out_errorf(s, s.cp.err_stream, "cp_addkword: Internal Error: bad class %d\n", kclass);
    return false;
}

}  // namespace

void cp_addkword(Session& s, int kclass, std::string_view word) {
    if (!valid_class(s, kclass)) return;
    const std::size_t k = static_cast<std::size_t>(kclass);
    std::vector<std::string>& set = s.hist.keywords[k];
    std::unordered_set<std::string>& index = s.hist.keyword_index[k];
    // Sets that the index has not followed (filled by the tests directly) are indexed anew.
    if (index.size() != set.size()) index = std::unordered_set<std::string>(set.begin(), set.end());
    if (index.insert(std::string(word)).second) set.emplace_back(word);
}

void kword_remove(Session& s, int kclass, std::string_view word) {
    if (!valid_class(s, kclass)) return;
    const std::size_t k = static_cast<std::size_t>(kclass);
    std::vector<std::string>& set = s.hist.keywords[k];
    set.erase(std::remove(set.begin(), set.end(), word), set.end());
    s.hist.keyword_index[k].erase(std::string(word));
}

std::vector<std::string> kword_switch(Session& s, int kclass, std::vector<std::string> set) {
    if (!valid_class(s, kclass)) return {};
    const std::size_t k = static_cast<std::size_t>(kclass);
    s.hist.keyword_index[k] = std::unordered_set<std::string>(set.begin(), set.end());
    return std::exchange(s.hist.keywords[k], std::move(set));
}
