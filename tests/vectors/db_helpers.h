// Small builders for tests of the vector database: vectors with given values and plots
// registered as the rawfile reader would hand them over.
#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "session.h"
#include "support/vector_builder.h"
#include "vectors/vectors.h"

namespace db_test {

// The kit's builder, permanent unless asked otherwise: the database's own vectors are.
inline std::unique_ptr<Vector> real_vector(const std::string& name, std::vector<double> values,
                                           bool permanent = true) {
    return ::real_vector(name, std::move(values), 0, permanent);
}

// Places a permanent real vector into plot (the current plot when null).
inline Vector* add_vector(Session& s, const std::string& name, Plot* plot = nullptr,
                          std::vector<double> values = {1.0, 2.0}) {
    auto v = real_vector(name, std::move(values));
    v->plot = plot;
    return vec_new(s, std::move(v));
}

// A plot with permanent vectors of these names (the first is its scale), registered.
inline Plot* add_plot(Session& s, const std::string& analysis,
                      std::initializer_list<const char*> names) {
    auto p = std::make_unique<Plot>();
    p->title = "test run";
    p->date = "today";
    p->analysis_name = analysis;
    for (const char* name : names) {
        auto v = real_vector(name, {0.0, 1.0});
        v->plot = p.get();
        if (!p->scale) p->scale = v.get();
        p->vectors.push_back(std::move(v));
    }
    return plot_register(s, std::move(p));
}

// The names of a result list as "plot.name" texts, in list order; a list that runs on past
// 1000 entries (a cycle) ends in "...".
inline std::vector<std::string> list_names(const Vector* list) {
    std::vector<std::string> names;
    for (const Vector* v = list; v; v = v->list_next) {
        if (names.size() == 1000) {
            names.push_back("...");
            break;
        }
        names.push_back((v->plot ? v->plot->short_name : std::string("?")) + "." + v->name);
    }
    return names;
}

}  // namespace db_test
