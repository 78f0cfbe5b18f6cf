// Start-up, the environment settings and command scripts.
#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include "util/wordlist.h"

struct Session;

void cp_startup(Session& s);
void cp_source(Session& s, const std::string& file_name);
// Opens the file, searching the sourcepath directories; null when it cannot be opened.
std::FILE* path_open(Session& s, const std::string& name, const char* mode);
void cp_quit(Session& s);
void report_sim_error(Session& s, int code, std::string_view place);
void internal_error(Session& s, std::string_view text);
void external_error(Session& s, std::string_view text);
