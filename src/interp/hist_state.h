// State of history and alias substitution and of the keyword sets.
#pragma once

struct HistState {};
