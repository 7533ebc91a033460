#pragma once

class QLabel;

// Keeps a label's text at the leading edge of its layout direction (the right
// edge in a right-to-left layout), whatever the script of the text: a plain
// text label otherwise aligns by the direction of its own text, so a Latin
// text would sit at the left of a right-to-left row. Labels aligned otherwise
// (centred, trailing) are left as they are; the vertical alignment is kept.
void alignToLeadingEdge(QLabel *label);
