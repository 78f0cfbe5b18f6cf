// Binary sections of regular files left where they lie: the section is checked in the file
// (sizes, byte order, plausibility) and each of its vectors is made from it when its values are
// first read, in parallel over the section.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "rawfile/raw_data.h"

struct Session;

enum class RawUnmadeOrder { Little, Big, BigGuessed };

// Takes the section at the cursor this way when it suits (a regular file, every column of the
// section's full length in plain doubles, at least s.vec.unmade_min_bytes): every column's
// vector is then unmade, the cursor stands after the section and *order tells how its values
// are read. named_order gives 'l' or 'b' where the option or the plot names the order, else 0;
// it is asked once the section suits. False leaves everything as it was, for the ordinary
// reader.
bool raw_read_unmade(Session& s, RawInput& in, std::vector<RawColumn>& columns,
                     const std::string& path, const std::function<char()>& named_order,
                     RawUnmadeOrder* order);
