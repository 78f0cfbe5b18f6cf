// The output sink of the drawing benchmarks: reports go to stderr (a run that says anything
// shows it), boxes and listings nowhere, prompts get no answer.
#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>

#include "util/output.h"

namespace bench {

class StderrSink : public OutputSink {
  public:
    void report(OutKind, std::string_view text) override {
        std::fwrite(text.data(), 1, text.size(), stderr);
    }
    void message_box(std::string_view) override {}
    void show_listing(std::string_view, bool) override {}
    std::optional<std::string> prompt(std::string_view, std::string_view) override { return {}; }
};

}  // namespace bench
