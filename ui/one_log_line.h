#pragma once

#include <QString>

// A text as one line of the log shows it. Every line the program writes is printable text, but a
// line may hold what the peer sent (a nickname, a message, a file name), and a peer's text must not
// make a line of its own nor change how the line reads: control characters show as their control
// pictures (CR as "␍", LF as "␊", NUL as "␀", DEL as "␡"), and the characters that break a line,
// turn its direction or hide between others (C1 controls, line and paragraph separators, format
// characters) as "�".
QString AsOneLogLine(const QString& text);
