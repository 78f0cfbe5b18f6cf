// Loading a rawfile into the database. Kept apart from the plot operations so that programs
// which never load files do not need the reader.
#include <algorithm>
#include <cstdio>
#include <new>

#include "rawfile/rawfile.h"
#include "session.h"
#include "util/output.h"
#include "vectors/vectors.h"

std::vector<std::unique_ptr<Plot>> db_read_file(Session& s, const std::string& file_name) {
    try {
        return raw_read(s, file_name);
    } catch (const std::bad_alloc&) {
        // What the reader made of the file is gone with it; the database is as it was.
        out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s\n", file_name.c_str());
        return {};
    }
}

void db_enter_plots(Session& s, const std::string& file_name,
                    std::vector<std::unique_ptr<Plot>> plots) {
    s.vec.changes++;
    if (plots.empty()) {
        out_fprintf(s, stdout, "no data read.\n");
    } else {
        // The reader hands the plots over last first.
        std::reverse(plots.begin(), plots.end());
        int index = 0;
        for (std::unique_ptr<Plot>& p : plots) {
            p->source_file = file_name;
            p->source_index = index++;
            Plot* registered = plot_register(s, std::move(p));
            if (registered) registered->written = 1;
        }
    }
    s.vec.plot_counter++;
}

void db_load_file(Session& s, const std::string& file_name) {
    db_enter_plots(s, file_name, db_read_file(s, file_name));
}
