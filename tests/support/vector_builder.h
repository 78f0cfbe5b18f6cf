// Vectors for tests: a name and values, with the type and permanence a test asks for, in no
// plot yet (vec_new or a plot's vector list places them).
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "vectors/vectors.h"

inline std::unique_ptr<Vector> real_vector(const std::string& name, std::vector<double> values,
                                           int type = 0, bool permanent = false) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->type = type;
    v->flags = static_cast<std::uint16_t>(FLAG_REAL | (permanent ? FLAG_PERMANENT : 0));
    v->real_data = std::move(values);
    return v;
}

inline std::unique_ptr<Vector> complex_vector(const std::string& name, std::vector<Complex> values,
                                              int type = 0, bool permanent = false) {
    auto v = std::make_unique<Vector>();
    v->name = name;
    v->type = type;
    v->flags = static_cast<std::uint16_t>(FLAG_COMPLEX | (permanent ? FLAG_PERMANENT : 0));
    v->complex_data = std::move(values);
    return v;
}
