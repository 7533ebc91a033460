#pragma once

#include <functional>

class QPlainTextEdit;

// In the message field, Enter sends (the call) and Shift+Enter starts a new
// line (a paragraph break, not a soft one). Lives as long as the field.
void enterSubmits(QPlainTextEdit *field, std::function<void()> submit);
