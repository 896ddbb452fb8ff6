#pragma once
// A line edit's length limit in characters. QLineEdit's maxLength counts UTF-16 units: a
// name of 𠀀 (two units each) would keep half as many characters as it may, and a pair
// typed, pasted or committed by an input method at the limit would keep half of itself.
// The limit here counts characters and never keeps half of one, for typing, pasting,
// input methods and setText alike; the edit's maxLength stays at twice the limit, the
// most units so many characters take.

class QLineEdit;
class QWidget;

namespace charlimit {

// At most n characters in the edit (n <= 0: no limit of this kind). An edit's own
// validator (a search edit's refused characters) keeps working before the limit.
void setMaxChars(QLineEdit *edit, int n);
// The limit set by setMaxChars; 0 when there is none.
int maxChars(const QLineEdit *edit);

// Every line edit in root (root too) whose maxLength was set (in its .ui file) takes
// that many characters instead. Amount edits, which take digits only, are left alone.
void countCharacters(QWidget *root);

} // namespace charlimit
