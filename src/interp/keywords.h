// Keyword sets: per class, the current set of names (plots, vectors, user functions, labels)
// that the parts owning those names keep up to date.
#pragma once

#include <string>
#include <string_view>
#include <vector>

struct Session;

// Keyword classes are numbered 1 to kKeywordClasses.
constexpr int kKeywordClasses = 31;
constexpr int kKeywordPlots = 8;
constexpr int kKeywordUserFunctions = 12;
constexpr int kKeywordVectors = 14;
constexpr int kKeywordLabels = 15;

// Keyword classes 1 to 31; another class writes "cp_addkword: Internal Error: bad class %d\n".
void cp_addkword(Session& s, int kclass, std::string_view word);
void kword_remove(Session& s, int kclass, std::string_view word);
// Makes set the class's current set and yields the previous one (empty for a bad class).
std::vector<std::string> kword_switch(Session& s, int kclass, std::vector<std::string> set);
