#pragma once
// Text inside the data files is single-byte Windows-1252, whatever the system.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <optional>

// Whether Windows-1252 has a byte for this character.
bool IsAnsiChar(char32_t ch);

// The Windows-1252 bytes of the text; nullopt when a character has none.
std::optional<QByteArray> ToAnsi(const QString& text);

// Windows-1252 bytes as text. The five bytes that the code page leaves
// undefined stand for the control characters of the same number, both ways.
QString FromAnsi(QByteArrayView bytes);
