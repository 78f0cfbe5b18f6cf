// Arithmetic inside braces: + - * / ^, unary signs, parentheses, numbers with suffixes,
// parameter names and a few functions.
#include <algorithm>
#include <cctype>
#include <cmath>

#include "sim/netlist_internal.h"
#include "sim/number.h"

namespace korva::detail {
namespace {

constexpr int kMaxDepth = 100;

class ExprParser {
  public:
    ExprParser(const std::string& text, const Scope& scope, const Origin& at)
        : s_(text), scope_(scope), at_(at) {}

    double parse() {
        double v = expr(0);
        skip();
        if (pos_ < s_.size()) fail("unexpected '" + s_.substr(pos_) + "'");
        if (!std::isfinite(v)) fail("value is not finite");
        return v;
    }

  private:
    [[noreturn]] void fail(const std::string& what) {
        throw SimError{where(at_) + "bad expression {" + s_ + "}: " + what};
    }
    void skip() {
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t')) ++pos_;
    }
    bool eat(char c) {
        skip();
        if (pos_ < s_.size() && s_[pos_] == c) {
            ++pos_;
            return true;
        }
        return false;
    }
    double expr(int depth) {
        if (depth > kMaxDepth) fail("nested too deeply");
        double v = term(depth);
        for (;;) {
            if (eat('+')) {
                v += term(depth);
            } else if (eat('-')) {
                v -= term(depth);
            } else {
                return v;
            }
        }
    }
    double term(int depth) {
        double v = power(depth);
        for (;;) {
            skip();
            if (pos_ + 1 < s_.size() && s_[pos_] == '*' && s_[pos_ + 1] == '*') return v;
            if (eat('*')) {
                v *= power(depth);
            } else if (eat('/')) {
                double d = power(depth);
                if (d == 0.0) fail("division by zero");
                v /= d;
            } else {
                return v;
            }
        }
    }
    double power(int depth) {
        double base = unary(depth);
        skip();
        if (s_.compare(pos_, 2, "**") == 0) {
            pos_ += 2;
            return std::pow(base, power(depth + 1));
        }
        if (eat('^')) return std::pow(base, power(depth + 1));
        return base;
    }
    double unary(int depth) {
        if (depth > kMaxDepth) fail("nested too deeply");
        if (eat('-')) return -unary(depth + 1);
        if (eat('+')) return unary(depth + 1);
        return primary(depth);
    }
    double primary(int depth) {
        skip();
        if (eat('(')) {
            double v = expr(depth + 1);
            if (!eat(')')) fail("missing ')'");
            return v;
        }
        double v = 0.0;
        size_t used = 0;
        if (pos_ < s_.size() &&
            (std::isdigit(static_cast<unsigned char>(s_[pos_])) || s_[pos_] == '.') &&
            sim_read_number(std::string_view(s_).substr(pos_), &v, &used)) {
            pos_ += used;
            return v;
        }
        size_t b = pos_;
        while (pos_ < s_.size() && (std::isalnum(static_cast<unsigned char>(s_[pos_])) ||
                                    s_[pos_] == '_' || s_[pos_] == '.'))
            ++pos_;
        if (b == pos_)
            fail(pos_ < s_.size() ? "unexpected '" + s_.substr(pos_) + "'" : "missing value");
        std::string name = s_.substr(b, pos_ - b);
        if (eat('(')) return call(name, depth);
        const double* known = scope_.find(name);
        if (!known) throw SimError{where(at_) + "unknown parameter '" + name + "'"};
        return *known;
    }
    double call(const std::string& name, int depth) {
        std::vector<double> args;
        if (!eat(')')) {
            do {
                args.push_back(expr(depth + 1));
            } while (eat(','));
            if (!eat(')')) fail("missing ')'");
        }
        auto need = [&](size_t n) {
            if (args.size() != n) fail("'" + name + "' takes " + std::to_string(n) + " arguments");
        };
        if (name == "gauss" || name == "unif") return draw(name, args);
        if (name == "min" || name == "max" || name == "pow") {
            need(2);
            if (name == "min") return std::min(args[0], args[1]);
            if (name == "max") return std::max(args[0], args[1]);
            return std::pow(args[0], args[1]);
        }
        need(1);
        double a = args[0];
        if (name == "sqrt") return std::sqrt(a);
        if (name == "exp") return std::exp(a);
        if (name == "log" || name == "ln") return std::log(a);
        if (name == "log10") return std::log10(a);
        if (name == "abs") return std::fabs(a);
        if (name == "sin") return std::sin(a);
        if (name == "cos") return std::cos(a);
        if (name == "tan") return std::tan(a);
        if (name == "atan") return std::atan(a);
        fail("unknown function '" + name + "'");
    }

    // gauss(nominal, rel, sigmas): normal, rel of the nominal at sigmas standard deviations
    // (sigmas 1 when left out); unif(nominal, rel): uniform within rel of the nominal. Outside
    // an .mc run both give the nominal value.
    double draw(const std::string& name, const std::vector<double>& args) {
        size_t most = name == "gauss" ? 3 : 2;
        if (args.size() < 2 || args.size() > most)
            fail("'" + name + "' takes 2" + (most == 3 ? " or 3" : "") + " arguments");
        std::mt19937_64* rng = scope_.draws();
        if (!rng) return args[0];
        if (name == "unif") {
            return args[0] * (1 + args[1] * std::uniform_real_distribution<double>(-1, 1)(*rng));
        }
        double sigmas = args.size() == 3 ? args[2] : 1.0;
        if (!(sigmas > 0)) fail("'gauss' needs a positive sigma count");
        return args[0] * (1 + args[1] / sigmas * std::normal_distribution<double>(0, 1)(*rng));
    }

    std::string s_;
    const Scope& scope_;
    const Origin& at_;
    size_t pos_ = 0;
};

}  // namespace

double eval_braces(const std::string& text, const Scope& scope, const Origin& at) {
    std::string inner = text.size() >= 2 ? text.substr(1, text.size() - 2) : std::string();
    return ExprParser(inner, scope, at).parse();
}

}  // namespace korva::detail
