// State of the expression engine: user-defined functions and expression options.
#pragma once

struct ExprState {};
