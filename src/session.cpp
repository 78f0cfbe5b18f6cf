#include "session.h"

Session::Session() { vec_state_init(*this); }

Session::~Session() = default;
