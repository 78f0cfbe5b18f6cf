// For the few widget tests that run a real modal dialog: acts on the next modal widget as soon
// as it is up, and closes any modal widget still open after a time limit, so a test never
// waits for a user.
#pragma once

#include <functional>

class QWidget;

// Calls act with the next active modal widget once it appears (polled from the event loop).
// After limit_ms every modal widget still open is rejected, and the test is failed.
void on_next_modal(std::function<void(QWidget*)> act, int limit_ms = 5000);
