/*
 * Tries three sources in order; an empty nesting prompt lets the "prompt" variable, then the fixed
 * text, decide.
 */
#include "interp/control.h"
#include "interp/interp.h"
#include "interp/variables.h"
#include "session.h"

std::string cp_prompt_text(Session& s) {
    std::string prompt = cp_nesting_prompt(s);
    if (!prompt.empty()) return prompt;
    if (cp_getvar(s, "prompt", VAR_STRING, &prompt)) return prompt;
    return "-> ";
}
