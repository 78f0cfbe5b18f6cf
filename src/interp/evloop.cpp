// The dispatcher: the evaluation loop every command line enters through, the command reader,
// the command runner with its argument prompts and script fallback, the condition test of the
// control structures, and `version`. The table it dispatches through is the program's
// (src/commands.cpp).
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <new>
#include <stdexcept>
#include <string>
#include <vector>

#include "interp/control.h"
#include "interp/glob.h"
#include "interp/history.h"
#include "interp/interp.h"
#include "interp/startup.h"
#include "interp/variables.h"
#include "session.h"
#include "util/output.h"
#include "vectors/evaluate.h"
#include "vectors/parse.h"
#include "vectors/value_file.h"
#include "vectors/vectors.h"

namespace {

// True when the word is exactly text, with no character of it quoted.
bool plain_word_is(const Word& w, std::string_view text) {
    if (w.null || w.text != text) return false;
    for (std::size_t i = 0; i < w.size(); i++)
        if (w.is_quoted(i)) return false;
    return true;
}

// Marks the words that are expressions, so they are not matched against file names: the
// arguments of the commands whose table row says so, and those of the "name = expr" form.
std::vector<bool> expression_words(const WordList& words) {
    std::vector<bool> marks(words.size(), false);
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t stop = start;
        while (stop < words.size() && !plain_word_is(words[stop], ";")) stop++;
        if (stop > start) {
            const Command* command = cp_find_command(words[start].text);
            std::size_t from = 0;
            if (command && command->expr_args_from > 0)
                from = start + static_cast<std::size_t>(command->expr_args_from);
            else if ((!command || !command->handler) && stop - start > 1 &&
                     words[start + 1].text == "=")
                from = start + 1;
            for (std::size_t i = from ? from : stop; i < stop; i++) marks[i] = true;
        }
        start = stop + 1;
    }
    return marks;
}

// Asks for the missing arguments and runs the command on the answer, which is one word that
// goes through the substitutions a command line gets.
void ask_and_run(Session& s, const WordList& args, const Command& command, const char* question) {
    if (!args.empty()) return;
    std::string answer = out_prompt(s, question);
    WordList words;
    if (!answer.empty()) words.emplace_back(answer);
    if (!cp_expandvars(s, words)) return;
    cp_expandbackquotes(s, words);
    cp_expandglob(s, words, std::vector<bool>(words.size(), command.expr_args_from == 1));
    if (!words.empty() && words[0].null) return;
    wlist_unquote(words);
    command.handler(s, words);
}

// The user's variable of that name, if any, so that a script run as a command can put back
// the caller's argc and argv.
std::optional<Variable> saved_variable(Session& s, std::string_view name) {
    if (const Variable* v = cp_findvar(s, name)) return *v;
    return std::nullopt;
}

void restore_variable(Session& s, std::string_view name, const std::optional<Variable>& saved) {
    if (saved)
        cp_vset(s, name, *saved);
    else
        cp_remvar(s, name);
}

// True when name opens, on the script search path, as a regular file: a directory or a
// device (a terminal, /dev/zero) is never taken for a script.
bool script_exists(Session& s, const std::string& name) {
    std::FILE* f = path_open(s, name, "r");
    if (!f) return false;
    struct stat st;
    bool regular = fstat(fileno(f), &st) == 0 && S_ISREG(st.st_mode);
    std::fclose(f);
    return regular;
}

// Runs the script named by the command word with argc and argv set from the arguments; false
// when there is no such script.
bool run_script(Session& s, const WordList& command) {
    const std::string& name = command[0].text;
    if (!script_exists(s, name)) return false;
    cp_source_args(s, name, WordList(command.begin() + 1, command.end()));
    return true;
}

// Commands that the table does not carry out: a script of that name, then the "=" form of
// let, then the messages. Yields true when the command is done; a korva-only command goes on
// to the argument count checks.
bool run_without_handler(Session& s, const Command* command, WordList& words) {
    if (run_script(s, words)) return true;
    if (words.size() > 1 && words[1].text == "=") {
        if (const Command* let = cp_find_command("let"); let && let->handler)
            let->handler(s, words);
        return true;
    }
    const std::string& name = words[0].text;
    if (!command) {
        if (s.var.unixcom) {
            out_system(s, wlist_join(words));
            return true;
        }
        out_errorf(s, s.cp.err_stream, "%s: no such command available in %s\n", name.c_str(),
                   s.cp.program_name.c_str());
        out_command_failed(s);
        return true;
    }
    out_errorf(s, s.cp.err_stream, "%s: command available only in korva\n", name.c_str());
    out_command_failed(s);
    return false;
}

// Runs one ;-free command: its words, the command word first.
void run_command(Session& s, WordList& words) {
    wlist_unquote(words);
    const Command* command = cp_find_command(words[0].text);
    if ((!command || !command->handler) && run_without_handler(s, command, words)) return;
    WordList args(std::make_move_iterator(words.begin() + 1), std::make_move_iterator(words.end()));
    int count = static_cast<int>(args.size());
    if (command->takes_string) {
        WordList joined;
        joined.push_back(wlist_join_word(args));
        if (command->handler) command->handler(s, joined);
    } else if (count < command->min_args) {
        if (command->prompt_fn)
            command->prompt_fn(s, args, *command);
        else
            out_errorf(s, s.cp.err_stream, "%s: too few args.\n", command->name);
    } else if (count > command->max_args) {
        out_errorf(s, s.cp.err_stream, "%s: too many args.\n", command->name);
    } else if (command->handler) {
        command->handler(s, args);
    }
}

// run_command where memory that cannot be had fails the command instead of the program. The
// commands check the memory available before allocations sized by the data; this catches what
// the system refuses all the same (an address-space limit), leaving what is loaded as it was.
void run_one(Session& s, WordList& words) {
    const std::string name = words.empty() ? std::string() : words[0].text;
    s.vec.changes++;
    try {
        run_command(s, words);
    } catch (const std::bad_alloc&) {
        out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s\n", name.c_str());
    } catch (const std::length_error&) {
        out_errorf(s, s.cp.err_stream, "Error: not enough memory for %s\n", name.c_str());
    }
}

}  // namespace

void cp_source_args(Session& s, const std::string& file_name, const WordList& args) {
    std::optional<Variable> old_argc = saved_variable(s, "argc");
    std::optional<Variable> old_argv = saved_variable(s, "argv");
    std::vector<Variable> words;
    for (const Word& w : args) words.push_back(Variable::make_string(w.text));
    cp_vset(s, "argc", Variable::make_number(static_cast<int>(args.size())));
    cp_vset(s, "argv", Variable::make_list(std::move(words)));
    cp_source(s, file_name);
    restore_variable(s, "argc", old_argc);
    restore_variable(s, "argv", old_argv);
}

void cp_prompt_vector(Session& s, const WordList& args, const Command& command) {
    ask_and_run(s, args, command, "which vector?");
}

void cp_prompt_variable(Session& s, const WordList& args, const Command& command) {
    ask_and_run(s, args, command, "which variable?");
}

void cp_prompt_nothing(Session&, const WordList&, const Command&) {}

const Command* cp_find_command(std::string_view name) {
    for (const Command* c = cp_coms; c->name; c++)
        if (name == c->name) return c;
    return nullptr;
}

bool cp_stopping(const Session& s) {
    if (s.out.sink) s.out.sink->poll();
    return s.cp.interrupt.load() || s.cp.abandon_scripts;
}

bool cp_at_outermost(const Session& s) { return s.cp.level == 0 && s.cp.run_depth == 0; }

void cp_end_line(Session& s) {
    if (s.cp.interrupt.exchange(false)) out_errorf(s, s.cp.err_stream, "Interrupted\n");
    s.cp.abandon_scripts = false;
}

int cp_evloop(Session& s, std::string_view line) {
    CpOutermostScope outermost(s);
    // The interactive flag stays as the caller set it: a script's "#" lines are comments, a
    // typed line's "#" is an ordinary character.
    std::optional<WordList> words = cp_readcommand(s, line);
    if (!words) return 0;
    if (words->empty() || (*words)[0].null || (*words)[0].empty()) return 1;
    for (const Word& w : *words) {
        if (w.null) {
            out_errorf(s, s.cp.err_stream, "cp_evloop: Internal Error: NULL word pointer\n");
            return 0;
        }
    }
    cp_place_line(s, std::move(*words));
    if (cp_at_top_level(s)) cp_run_toplevel(s);
    return 1;
}

std::optional<WordList> cp_readcommand(Session& s, std::string_view line) {
    s.cp.alt_prompt = cp_nesting_prompt(s);
    std::optional<WordList> words = cp_lexline(s, line);
    if (!words || words->empty() || (*words)[0].null) return words;
    bool expanded = cp_expandhistory(s, *words);
    if (words->empty() || (*words)[0].null) return words;
    if (expanded) out_plain_stdout(s, wlist_join(*words) + "\n");
    // The line is entered only for the alias pass, whose texts may refer to its words, and
    // taken off again: lines given as strings do not stay in the history.
    bool entered = !(*words)[0].empty();
    if (entered) history_add(s, s.hist.event_counter - 1, *words);
    cp_expandalias(s, *words);
    if (entered) history_drop_newest(s);
    return words;
}

void cp_runcommand(Session& s, WordList words) {
    vec_gc(s);
    vec_release_files(s);
    if (!cp_expandvars(s, words)) return;
    cp_expandbackquotes(s, words);
    cp_expandglob(s, words, expression_words(words));
    if (words.empty() || words[0].null) return;
    std::size_t start = 0;
    while (start < words.size()) {
        std::size_t stop = start;
        while (stop < words.size() && !plain_word_is(words[stop], ";")) stop++;
        if (stop > start) {
            WordList command(std::make_move_iterator(words.begin() + static_cast<long>(start)),
                             std::make_move_iterator(words.begin() + static_cast<long>(stop)));
            run_one(s, command);
            vec_report_files(s);
            if (s.cp.quit_done || cp_stopping(s)) return;  // nothing runs after quit
        }
        start = stop + 1;
    }
}

bool cp_condition_true(Session& s, const WordList& condition) {
    WordList words = wlist_copy(condition);
    if (!cp_expandvars(s, words)) return false;
    cp_expandbackquotes(s, words);
    wlist_unquote(words);
    ParseNodePtr roots = parse_expressions(s, words, true);
    if (!roots) return false;
    std::vector<const Vector*> results;
    for (const ParseNode* r = roots.get(); r; r = r->next.get()) {
        Vector* v = ft_evaluate(s, r);
        if (!v) return false;
        for (; v; v = v->list_next) results.push_back(v);
    }
    for (const Vector* v : results) {
        const std::size_t n = static_cast<std::size_t>(v->length());
        for (std::size_t i = 0; i < n; ++i) {
            if (v->is_real() ? v->real_data[i] != 0.0
                             : v->complex_data[i].re != 0.0 || v->complex_data[i].im != 0.0)
                return true;
        }
    }
    return false;
}

void cmd_version(Session& s, const WordList& args) {
    if (args.empty()) {
        out_fprintf(s, s.cp.out_stream, "Program: %s, version: %s\n", s.cp.program_name.c_str(),
                    kIdentity.version);
        return;
    }
    if (wlist_join(args) != kIdentity.version)
        out_errorf(s, s.cp.err_stream, "Note: rawfile is version %s (current version is %s)\n",
                   args[0].text.c_str(), kIdentity.version);
}
