// Helpers for the expression tests: a session with one transient plot whose scale is "time",
// vectors added to it, and short ways to parse and evaluate a text.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "db_helpers.h"
#include "support/capture_sink.h"
#include "vectors/evaluate.h"
#include "vectors/parse.h"
#include "vectors/userfunc.h"

class ExprTest : public ::testing::Test {
  protected:
    void SetUp() override { plot_ = db_test::add_plot(s_, "tran", {"time"}); }

    Vector* add(const std::string& name, std::vector<double> values, Plot* plot = nullptr) {
        return db_test::add_vector(s_, name, plot ? plot : plot_, std::move(values));
    }
    Vector* add_complex(const std::string& name, std::vector<Complex> values) {
        auto v = std::make_unique<Vector>();
        v->name = name;
        v->flags = FLAG_COMPLEX | FLAG_PERMANENT;
        v->complex_data = std::move(values);
        v->plot = plot_;
        return vec_new(s_, std::move(v));
    }
    // Sets the transient plot's scale values.
    void set_time(std::vector<double> values) {
        Vector* time = plot_->scale;
        time->real_data = std::move(values);
    }
    // The first expression's result, or null.
    Vector* eval(const std::string& text, bool check = true) {
        ParseNodePtr roots = parse_expressions_text(s_, text, check);
        return roots ? ft_evaluate(s_, roots.get()) : nullptr;
    }
    // The same without naming the result after its text, so internal names show.
    Vector* eval_internal(const std::string& text) {
        ParseNodePtr roots = parse_expressions_text(s_, text, true);
        if (!roots) return nullptr;
        roots->has_text = false;
        return ft_evaluate(s_, roots.get());
    }
    static std::vector<double> reals(const Vector* v) {
        return std::vector<double>(v->real_data.begin(), v->real_data.begin() + v->length());
    }
    std::string reports() const { return t_.sink.reports(); }

    TestSession t_;
    Session& s_ = t_.session;
    Plot* plot_ = nullptr;
};
