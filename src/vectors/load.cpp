// Loading a rawfile into the database. Kept apart from the plot operations so that programs
// which never load files do not need the reader.
#include <algorithm>
#include <cstdio>

#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

void db_load_file(Session& s, const std::string& file_name) {
    std::vector<std::unique_ptr<Plot>> plots = raw_read(s, file_name);
    if (plots.empty()) {
        out_fprintf(s, stdout, "no data read.\n");
    } else {
        // The reader hands the plots over last first.
        std::reverse(plots.begin(), plots.end());
        for (std::unique_ptr<Plot>& p : plots) {
            Plot* registered = plot_register(s, std::move(p));
            if (registered) registered->written = 1;
        }
    }
    s.vec.plot_counter++;
}
